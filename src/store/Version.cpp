/*
 * Holds the fixed list of older format versions that Version::isOlder checks against.
 */
#include "store/Version.h"

namespace kestrova {

const QStringList& Version::older() {
    // Thirty entries, oldest first; the current version is not among them, so isOlder(current())
    // is false.
    static const QStringList versions = {
        QStringLiteral("v1.0.0"), QStringLiteral("v1.0.1"), QStringLiteral("v1.0.2"),
        QStringLiteral("v1.0.3"), QStringLiteral("v1.0.4"), QStringLiteral("v1.0.5"),
        QStringLiteral("v2.0.0"), QStringLiteral("v2.0.1"), QStringLiteral("v2.1.0"),
        QStringLiteral("v2.2.0"), QStringLiteral("v2.3.0"), QStringLiteral("v2.4.0"),
        QStringLiteral("v2.4.1"), QStringLiteral("v2.4.2"), QStringLiteral("v2.5.0"),
        QStringLiteral("v2.5.1"), QStringLiteral("v2.5.2"), QStringLiteral("v2.5.3"),
        QStringLiteral("v2.5.4"), QStringLiteral("v2.6.0"), QStringLiteral("v2.6.1"),
        QStringLiteral("v2.6.2"), QStringLiteral("v2.6.3"), QStringLiteral("v2.7.0"),
        QStringLiteral("v2.7.1"), QStringLiteral("v2.7.2"), QStringLiteral("v2.7.3"),
        QStringLiteral("v2.7.4"), QStringLiteral("v2.7.5"), QStringLiteral("v2.7.6")};
    return versions;
}

} // namespace kestrova

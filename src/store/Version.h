#pragma once

#include <QString>
#include <QStringList>

namespace kestrova {

// Collection format versions.
namespace Version {
// The format this program writes: "v2.7.7".
inline QString current() {
    return QStringLiteral("v2.7.7");
}
// The thirty older formats that are converted on open, oldest first.
const QStringList& older();
inline bool isOlder(const QString& v) {
    return older().contains(v);
}
} // namespace Version

} // namespace kestrova

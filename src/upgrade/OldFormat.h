#pragma once

#include "store/Schema.h"

#include <QString>

namespace kestrova {

// The thirty older collection formats, grouped into the classes that the conversion tells apart.
namespace OldFormat {

enum class VersionClass { A, B, C, D, E, F, G, H, I };

// Throws KestrovaError for a version that is not one of the older formats.
VersionClass versionClass(const QString& version);
// The version is the given one or later (both older formats, or the current one).
bool atLeast(const QString& version, const QString& since);
inline bool inRange(VersionClass c, VersionClass from, VersionClass to) {
    return c >= from && c <= to;
}

// The tables and columns of an older format, derived from the current format of the schema source.
// Where what an old version held is not known for certain (a column the conversion never reads, a
// table the current format still has), withUncertain decides whether the format has it.
SchemaFormat format(const QString& version, bool withUncertain);

} // namespace OldFormat

} // namespace kestrova

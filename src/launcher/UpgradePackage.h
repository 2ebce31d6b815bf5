#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kestrova {

// An upgrade package: a zip archive of a program tree (lib/kestrova/main, share/kestrova/...) with
// its four-part version in the entry "VERSION", compressed in the length-prefixed zlib form. Its
// detached signature travels beside it as the address + ".sig".
namespace UpgradePackage {

inline constexpr char kVersionEntry[] = "VERSION";
inline constexpr char kProgramEntry[] = "lib/kestrova/main";
inline constexpr char kSignatureSuffix[] = ".sig";

// Four parts of 0 to 65535 joined by "." ("2.7.0.8"); nothing for any other text.
std::optional<quint64> parseVersion(const QString& text);

// Every file under folder (its executable bits kept) plus VERSION. Throws KestrovaError when the
// folder holds no program or the version is not four parts.
QByteArray build(const QString& folder, const QString& version);

} // namespace UpgradePackage

} // namespace kestrova

#pragma once

#include <QString>

namespace kestrova {

// The per-user settings store shared by the program and the launcher: application "Kestrova",
// sections as groups, every value text. $XDG_CONFIG_HOME/Kestrova/Kestrova.conf in INI form.
namespace Settings {

// A value never stored, or unreadable, yields the default.
QString read(const QString& section, const QString& name, const QString& defaultValue = QString());
void save(const QString& section, const QString& name, const QString& value);
void remove(const QString& section, const QString& name);
// The file behind the store (follows XDG_CONFIG_HOME at every call).
QString filePath();

} // namespace Settings

} // namespace kestrova

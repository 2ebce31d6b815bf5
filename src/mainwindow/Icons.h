#pragma once

#include <QIcon>

// The window's pictures: the desktop theme's icon where it has one, else a small drawing of our own.
namespace Icons {

enum class ListIcon { LentOut, Replace, MightReplace, ReRecord };

// A theme icon by its freedesktop name, else a coloured square with a letter.
QIcon themed(const char* themeName, const QColor& colour, const QString& letter);
QIcon listIcon(ListIcon which);
// The two states of the IMDb and ZEMAb link pictures.
QIcon linkIcon(bool active);
QIcon windowIcon();

} // namespace Icons

#pragma once

#include <QIcon>

namespace kestrova {

// The window's pictures: the desktop theme's icon where it has one, else our own drawing from the
// program's resources (resources/icons), so every command keeps a distinct picture without a theme.
namespace Icons {

enum class ListIcon { LentOut, Replace, MightReplace, ReRecord };

// One of our own icons by its file name without ".svg" ("edit-cut").
QIcon own(const char* name);
// The theme's icon of that freedesktop name, else our own.
QIcon themed(const char* themeName, const char* ownName);
QIcon listIcon(ListIcon which);
// The two states of the IMDb and ZEMAb link pictures.
QIcon linkIcon(bool active);
QIcon windowIcon();

} // namespace Icons

} // namespace kestrova

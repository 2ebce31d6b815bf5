#pragma once

#include <QPoint>

class QWidget;

namespace kestrova {

// Windows that show whole: their title in the window manager's title bar, and themselves on the screen.
namespace WindowFit {

// Widens a window whose title would be cut off in its title bar (room is kept for the icon and the
// title bar's buttons), up to three quarters of the screen's width. Call after the title and size are set.
void fitTitle(QWidget& window);
// Moves a window to the wanted place, or as near to it as keeps the window and its frame on the screen.
void placeOnScreen(QWidget& window, QPoint wanted);

} // namespace WindowFit

} // namespace kestrova

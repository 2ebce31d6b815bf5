#pragma once

#include <QPixmap>

namespace kestrova {

// The pictures of the small windows, drawn when asked for rather than shipped as files.
namespace Pictures {

// The splash picture, 350 by 238 pixels.
QPixmap splash();
// The about window's strip down its left edge, h pixels high.
QPixmap aboutSide(int height);
// A barcode with its number printed under it, the digits that count underlined: 10 of them for
// region 1, 12 for region 2.
QPixmap upcExample(int region);

} // namespace Pictures

} // namespace kestrova

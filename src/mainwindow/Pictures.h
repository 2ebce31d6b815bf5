#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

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

// A picture file decoded within the allocation limit. With a bound, it is decoded at most that large
// (aspect kept, scaled smoothly; large JPEGs are decoded at the smaller size directly). A null image,
// with the reason in error, when the file is no picture or cannot be read.
QImage load(const QString& path, const QSize& bound = {}, QString* error = nullptr);
// The rectangle a picture of size picture gets inside area: as wide as the area when it is relatively
// wider, centred from top to bottom (one pixel down); else as high, centred from side to side.
QRect fit(const QSize& picture, const QSize& area);

// A cover made into a thumbnail the service accepts: exactly 170 x 240 pixels, scaled smoothly, as
// JPEG at good quality (75), or at normal quality (50) when that is 25,001 bytes or more. Empty when
// neither fits; quality receives the one used.
QByteArray thumbnailJpeg(const QImage& cover, int* quality = nullptr);

} // namespace Pictures

} // namespace kestrova

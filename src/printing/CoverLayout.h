#pragma once

#include <QLocale>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

class QImage;
class QPagedPaintDevice;

namespace kestrova {

// A DVD cover printed at its size in centimetres on a landscape page.
namespace CoverLayout {

// The insert of a DVD case, in centimetres.
constexpr double DvdWidth = 27.305;
constexpr double DvdHeight = 18.415;

// Centimetres as the boxes show them: three decimals, with the locale's separators.
QString formatCm(double value, const QLocale& locale);
// A box's text read in the locale (its group separator allowed); nothing when it is no number.
std::optional<double> parseCm(const QString& text, const QLocale& locale);

// The portrait page in centimetres, as the device is set up now.
QSizeF portraitPage(const QPagedPaintDevice& device);
// The information shown before printing when the cover does not fit the page.
QStringList warnings(QSizeF portraitPage, QSizeF cover, const QLocale& locale);
// Where the cover lands on the landscape page, in centimetres: offset by half of what the portrait
// page leaves beside and below it.
QRectF placement(QSizeF portraitPage, QSizeF cover);

// Turns the page to landscape without margins and draws the picture at its place, one page.
// False when the device cannot be painted on.
bool print(QPagedPaintDevice& device, const QImage& picture, QSizeF cover);

} // namespace CoverLayout

} // namespace kestrova

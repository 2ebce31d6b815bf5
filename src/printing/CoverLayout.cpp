/*
 * Converts centimetre values to and from box text in the user's locale, measures the device's page
 * in centimetres, and prints one picture on a landscape page. print takes the page size and the
 * cover's place first, then turns the device's layout to landscape with full-page mode and zero
 * margins, and scales centimetres to device pixels by the logical DPI.
 */
#include "printing/CoverLayout.h"

#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace kestrova {

namespace CoverLayout {

QString formatCm(double value, const QLocale& locale) {
    return locale.toString(value, 'f', 3);
}

std::optional<double> parseCm(const QString& text, const QLocale& locale) {
    bool ok = false;
    const double v = locale.toDouble(text.trimmed(), &ok);
    if (ok)
        return v;
    return std::nullopt;
}

QSizeF portraitPage(const QPagedPaintDevice& device) {
    const QSizeF mm = device.pageLayout().pageSize().size(QPageSize::Millimeter);
    // The shorter side is always the width, so the result does not depend on the current
    // orientation: A4, 210 by 297 mm, gives 21.0 by 29.7 cm either way.
    return QSizeF(std::min(mm.width(), mm.height()) / 10, std::max(mm.width(), mm.height()) / 10);
}

QStringList warnings(QSizeF page, QSizeF cover, const QLocale& locale) {
    QStringList w;
    // The cover is compared crosswise, its height with the page width and its width with the page
    // height.
    if (page.width() < cover.height())
        w << QStringLiteral("Printer width is less than ") + formatCm(cover.height(), locale);
    if (page.height() < cover.width())
        w << QStringLiteral("Printer height is less than ") + formatCm(cover.width(), locale);
    return w;
}

QRectF placement(QSizeF page, QSizeF cover) {
    // For a 21.0 by 29.7 cm page and the DVD insert of 27.305 by 18.415 cm this gives x = (21.0 -
    // 18.415) / 2 = 1.2925 and y = (29.7 - 27.305) / 2 = 1.1975.
    return QRectF((page.width() - cover.height()) / 2, (page.height() - cover.width()) / 2, cover.width(),
                  cover.height());
}

bool print(QPagedPaintDevice& device, const QImage& picture, QSizeF cover) {
    // portraitPage normalises the sides, so taking the place before the layout is changed gives
    // the same numbers as taking it after.
    const QRectF cm = placement(portraitPage(device), cover);
    QPageLayout layout = device.pageLayout();
    layout.setOrientation(QPageLayout::Landscape);
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(QMarginsF(0, 0, 0, 0));
    device.setPageLayout(layout);
    QPainter p;
    // When begin fails, the landscape layout has already been set on the device.
    if (!p.begin(&device))
        return false;
    // Device pixels per centimetre; the paint area starts at the page's corner.
    const double x = device.logicalDpiX() / 2.54, y = device.logicalDpiY() / 2.54;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(cm.x() * x, cm.y() * y, cm.width() * x, cm.height() * y), picture);
    return p.end();
}

} // namespace CoverLayout

} // namespace kestrova

/*
 * Draws the small windows' pictures in code with QPainter and handles cover images. For covers it
 * decodes with a size bound, fits a picture into an area, and encodes a size-limited JPEG
 * thumbnail. The drawings share one helper that paints film strips. load uses fit to pick its
 * decode size, and the other functions stand alone.
 */
#include "mainwindow/Pictures.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <algorithm>

namespace kestrova {

namespace Pictures {

namespace {

// A strip of film: a dark band with sprocket holes along both edges.
void drawFilmStrip(QPainter& p, const QRectF& band, bool vertical) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(28, 28, 28));
    p.drawRect(band);
    p.setBrush(QColor(210, 210, 200));
    const qreal hole = 6, step = 14;
    if (vertical) {
        for (qreal y = band.top() + 4; y + hole < band.bottom(); y += step) {
            p.drawRoundedRect(QRectF(band.left() + 3, y, hole, hole), 1.5, 1.5);
            p.drawRoundedRect(QRectF(band.right() - 3 - hole, y, hole, hole), 1.5, 1.5);
        }
    } else {
        // Along the 350-wide splash bands, x runs 4, 18, and so on up to 340, so each edge gets 25
        // holes. The next hole, at 354, would pass the band's end, so the loop stops.
        for (qreal x = band.left() + 4; x + hole < band.right(); x += step) {
            p.drawRoundedRect(QRectF(x, band.top() + 3, hole, hole), 1.5, 1.5);
            p.drawRoundedRect(QRectF(x, band.bottom() - 3 - hole, hole, hole), 1.5, 1.5);
        }
    }
}

} // namespace

QPixmap splash() {
    // The pixmap is painted black, then covered by a gradient from dark blue at the top to black
    // at the bottom. The two strips sit at y 8 and y 206, each 24 high, so each ends 8 pixels from
    // its edge.
    QPixmap pm(350, 238);
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 238);
    sky.setColorAt(0, QColor(18, 28, 70));
    sky.setColorAt(1, Qt::black);
    p.fillRect(pm.rect(), sky);
    drawFilmStrip(p, QRectF(0, 8, 350, 24), false);
    drawFilmStrip(p, QRectF(0, 206, 350, 24), false);
    QFont title;
    title.setPixelSize(46);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(250, 210, 70));
    p.drawText(QRect(0, 44, 350, 60), Qt::AlignCenter, QStringLiteral("Kestrova"));
    QFont sub;
    sub.setPixelSize(14);
    p.setFont(sub);
    p.setPen(QColor(200, 200, 210));
    p.drawText(QRect(0, 98, 350, 22), Qt::AlignCenter, QStringLiteral("Your movie collection"));
    return pm;
}

QPixmap aboutSide(int height) {
    QPixmap pm(80, std::max(height, 1));
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawFilmStrip(p, QRectF(0, 0, 80, pm.height()), true);
    QFont f;
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(250, 210, 70));
    // The word is drawn rotated a quarter turn so it reads bottom to top. After translating to x
    // 48 at half the height, a rectangle centred on the origin and as long as the strip is high
    // centres the word along the strip.
    p.translate(48, pm.height() / 2.0);
    p.rotate(-90);
    p.drawText(QRect(-pm.height() / 2, -14, pm.height(), 28), Qt::AlignCenter, QStringLiteral("Kestrova"));
    return pm;
}

QPixmap upcExample(int region) {
    const bool ean = region != 1;
    const QString digits = ean ? QStringLiteral("7391234567892") : QStringLiteral("012345678905");
    // The digits that identify the product: all but the check digit for UPC-A's middle ten, the
    // first twelve of an EAN-13.
    const int first = ean ? 0 : 1;
    const int counted = ean ? 12 : 10;
    QPixmap pm(200, 110);
    pm.fill(Qt::white);
    QPainter p(&pm);
    // Bars from the digits, so the two pictures differ the way real codes do; guard bars at both ends.
    QList<int> widths{1, 1, 1};
    for (const QChar c : digits) {
        const int d = c.digitValue();
        // Each digit adds four widths of 1 to 3 units, so different digits give different bars.
        // Counting the three guard widths at each end, 12 digits give 54 widths and 13 digits give
        // 58.
        widths << 1 + d % 3 << 1 + (d + 1) % 2 << 1 + (d / 3) % 3 << 1 + (d + 2) % 2;
    }
    widths << 1 << 1 << 1;
    int total = 0;
    for (int w : widths)
        total += w;
    // The widths are scaled to fill 172 pixels, from x 14 to x 186. That leaves a 14-pixel margin
    // on each side of the 200-wide picture.
    const qreal unit = 172.0 / total;
    qreal x = 14;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int i = 0; i < widths.size(); ++i) {
        const bool guard = i < 3 || i >= widths.size() - 3;
        if (i % 2 == 0)
            p.drawRect(QRectF(x, 8, widths[i] * unit, guard ? 72 : 64));
        x += widths[i] * unit;
    }
    QFont f(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(Qt::black);
    const QFontMetrics fm(f);
    const int width = fm.horizontalAdvance(digits);
    const int left = (pm.width() - width) / 2;
    const int base = 96;
    p.drawText(left, base, digits);
    // The underline runs from the start of the first counted digit to the end of the last, each
    // measured as the advance of the text before it. For region 1 this leaves out the first and
    // the last digit.
    const int start = left + fm.horizontalAdvance(digits.left(first));
    const int end = left + fm.horizontalAdvance(digits.left(first + counted));
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawLine(start, base + 4, end, base + 4);
    return pm;
}

QImage load(const QString& path, const QSize& bound, QString* error) {
    // Covers come from anywhere; a crafted header must not make the decoder allocate gigabytes.
    QImageReader::setAllocationLimit(256);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (natural.isValid() && bound.isValid() &&
        (natural.width() > bound.width() || natural.height() > bound.height()))
        reader.setScaledSize(fit(natural, bound).size());
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    if (!image.isNull() && bound.isValid() &&
        (image.width() > bound.width() || image.height() > bound.height()))
        image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QRect fit(const QSize& picture, const QSize& area) {
    const int w = picture.width(), h = picture.height(), W = area.width(), H = area.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return {};
    // The aspect ratios are compared, and a relatively wider picture gets the full width. For
    // 400x200 in 100x100, 4 > 2, so the height is 100*200/400 = 50 and the top is (100-50)/2+1 =
    // 26.
    if (double(w) / W > double(h) / H) {
        const int hh = std::max(1, int(qint64(W) * h / w));
        return QRect(0, H > hh ? (H - hh) / 2 + 1 : 0, W, hh);
    }
    const int ww = std::max(1, int(qint64(H) * w / h));
    return QRect((W - ww) / 2, 0, ww, H);
}

QByteArray thumbnailJpeg(const QImage& cover, int* quality) {
    if (cover.isNull())
        return {};
    const QImage small = cover.scaled(170, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Each quality gets a fresh buffer, so an oversized first attempt leaves nothing behind. A
    // failed write also moves on to the next quality.
    for (const int q : {75, 50}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        writer.setQuality(q);
        if (writer.write(small) && bytes.size() <= 25000) {
            if (quality)
                *quality = q;
            return bytes;
        }
    }
    return {};
}

} // namespace Pictures

} // namespace kestrova

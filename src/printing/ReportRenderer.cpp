/*
 * Draws a Report page by page with QPainter, scaling twip positions to device pixels. The
 * constructor works out once how far each column's text may run. measure derives the scale, the
 * band heights and the rows per page from the device; pageCount and paint both build on it, so
 * they agree. paint draws header, rows and footer on each page, print begins and ends the painter
 * around paint, and writePdf runs print on a QPdfWriter inside AtomicFile's temporary file.
 */
#include "printing/ReportRenderer.h"

#include "store/AtomicFile.h"
#include "store/KestrovaError.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

namespace kestrova {

namespace {

constexpr double kTwipsPerInch = 1440;
// The blank before a column's text.
constexpr double kPadTwips = 20;

// Designs give widths in twips as measured with Arial; Liberation Sans has its metrics.
QFont font(double points, bool bold) {
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Sans Serif")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A cell on one line: line breaks and tabs of a stored text become blanks.
QString oneLine(const QString& text) {
    if (!text.contains(u'\n') && !text.contains(u'\r') && !text.contains(u'\t'))
        return text;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : t)
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    return t;
}

// The text as much of it fits the width; cut texts end in an ellipsis.
QString fitted(const QFontMetricsF& fm, const QString& text, double width) {
    const QString line = oneLine(text);
    if (line.isEmpty() || fm.horizontalAdvance(line) <= width)
        return line;
    return fm.elidedText(line, Qt::ElideRight, width);
}

} // namespace

ReportRenderer::ReportRenderer(const Report& report)
    : m_report(report), m_caption(font(14, true)), m_small(font(7, false)), m_heading(font(8, true)),
      m_body(font(8, false)) {
    // A column ends where its width ends, or where the next column to its right begins: overlapping
    // columns never print over each other.
    for (const ReportColumnLayout& c : m_report.columns) {
        // Take a column at left 0 with width 3000 and another at left 2000: the first gets 2000
        // twips and the second keeps its own width. A column at the same left does not narrow
        // another, and a negative width becomes 0.
        int room = c.width;
        for (const ReportColumnLayout& other : m_report.columns)
            if (other.left > c.left)
                room = std::min(room, other.left - c.left);
        m_room.push_back(std::max(0, room));
    }
}

void ReportRenderer::setUpPage(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
}

ReportRenderer::Metrics ReportRenderer::measure(const QPaintDevice& device) const {
    Metrics m;
    m.page = QRectF(0, 0, device.width(), device.height());
    const double dpi = device.logicalDpiX();
    // Twips as on paper; a page narrower than the widest report shrinks the columns to fit.
    m.scale = std::min(dpi / kTwipsPerInch, m.page.width() / ReportDesign::MaxRight);
    const auto line = [&](const QFont& f) { return QFontMetricsF(f, &device).lineSpacing(); };
    m.captionHeight = line(m_caption) * 1.2;
    m.productHeight = line(m_small) * 1.2;
    m.headingTop = m.captionHeight + m.productHeight + line(m_small) * 0.5;
    m.headingHeight = line(m_heading) * 1.5;
    m.bodyTop = m.headingTop + m.headingHeight + line(m_body) * 0.4;
    m.rowHeight = line(m_body) * 1.15;
    m.footerHeight = line(m_small) * 2;
    const double room = m.page.height() - m.bodyTop - m.footerHeight;
    // There is at least one row per page even when the header and footer leave no room, so
    // pageCount never divides by zero.
    m.rowsPerPage = std::max(1, int(std::floor(room / m.rowHeight)));
    return m;
}

int ReportRenderer::pageCount(const QPaintDevice& device) const {
    const Metrics m = measure(device);
    const size_t rows = m_report.rows.size();
    // Rounds up: 45 rows at 20 per page give (45 + 19) / 20 = 3 pages, and a report with no rows
    // still takes one page.
    return std::max(1, int((rows + size_t(m.rowsPerPage) - 1) / size_t(m.rowsPerPage)));
}

void ReportRenderer::drawHeader(QPainter& p, const Metrics& m) const {
    p.setFont(m_caption);
    const QFontMetricsF cm(m_caption, p.device());
    p.drawText(QPointF(0, cm.ascent()), fitted(cm, m_report.caption, m.page.width()));
    p.setFont(m_small);
    const QFontMetricsF sm(m_small, p.device());
    p.drawText(QPointF(0, m.captionHeight + sm.ascent()), m_report.productLine);
    const double right = ReportDesign::MaxRight * m.scale;
    p.drawRect(QRectF(0, m.headingTop, right, m.headingHeight));
    p.setFont(m_heading);
    const QFontMetricsF hm(m_heading, p.device());
    // Centres the heading text in the frame: the baseline sits half the frame height plus half of
    // ascent minus descent below the frame's top.
    const double baseline = m.headingTop + (m.headingHeight + hm.ascent() - hm.descent()) / 2;
    const double pad = kPadTwips * m.scale;
    for (size_t i = 0; i < m_report.columns.size(); ++i)
        p.drawText(QPointF(m_report.columns[i].left * m.scale + pad, baseline),
                   fitted(hm, m_report.columns[i].heading, std::max(0.0, m_room[i] * m.scale - pad)));
}

void ReportRenderer::drawRows(QPainter& p, const Metrics& m, size_t from, size_t to) const {
    p.setFont(m_body);
    const QFontMetricsF fm(m_body, p.device());
    const double pad = kPadTwips * m.scale;
    double baseline = m.bodyTop + fm.ascent();
    for (size_t r = from; r < to; ++r, baseline += m.rowHeight) {
        const PrintRow& row = m_report.rows[r];
        for (size_t i = 0; i < m_report.columns.size(); ++i) {
            const ReportColumnLayout& c = m_report.columns[i];
            const QString& cell = row[i];
            // Empty cells draw nothing. Cells are read by column index, so each row must hold a
            // cell for every column.
            if (cell.isEmpty())
                continue;
            p.drawText(QPointF(c.left * m.scale + pad, baseline),
                       fitted(fm, cell, std::max(0.0, m_room[i] * m.scale - pad)));
        }
    }
}

void ReportRenderer::drawFooter(QPainter& p, const Metrics& m, int page, int pages) const {
    p.setFont(m_small);
    // Qt's replace is case-sensitive, so replacing "%p" leaves "%P" for the second call.
    const QString text = QStringLiteral("Page %p of %P")
                             .replace(QStringLiteral("%p"), QString::number(page))
                             .replace(QStringLiteral("%P"), QString::number(pages));
    // The footer spans the report's widest width rather than the page, so the page number centres
    // under the columns.
    const QRectF foot(0, m.page.height() - m.footerHeight, ReportDesign::MaxRight * m.scale, m.footerHeight);
    p.drawText(foot, Qt::AlignHCenter | Qt::AlignBottom, text);
}

void ReportRenderer::paint(QPainter& p, QPagedPaintDevice& device, int first, int last) const {
    const Metrics m = measure(device);
    const int pages = pageCount(device);
    // Out-of-range pages are clamped: with 3 pages, a first of 5 becomes 3. A last below 1 means
    // the last page, and a first after last draws nothing.
    first = first < 1 ? 1 : std::min(first, pages);
    last = last < 1 ? pages : std::min(last, pages);
    for (int page = first; page <= last; ++page) {
        // The painter begun on the device already stands on a page, so a new page is started only
        // between pages.
        if (page > first)
            device.newPage();
        // Page 2 at 20 rows per page draws rows 20 to 39, and fewer on the last page.
        const size_t from = size_t(page - 1) * size_t(m.rowsPerPage);
        const size_t to = std::min(m_report.rows.size(), from + size_t(m.rowsPerPage));
        drawHeader(p, m);
        drawRows(p, m, from, to);
        drawFooter(p, m, page, pages);
    }
}

bool ReportRenderer::print(QPagedPaintDevice& device, int first, int last) const {
    QPainter p;
    if (!p.begin(&device))
        return false;
    paint(p, device, first, last);
    // end's result tells whether the device finished the drawing.
    return p.end();
}

int ReportRenderer::writePdf(const QString& path) const {
    int pages = 0;
    AtomicFile::writeWith(path, [&](const QString& temp) {
        bool drawn = false;
        {
            // The writer lives only in this block, so it is destroyed and done with the file
            // before the file's size is checked.
            QPdfWriter writer(temp);
            setUpPage(writer);
            writer.setTitle(m_report.caption);
            writer.setCreator(m_report.productLine);
            // Counted on the writer after setUpPage has set A4, so the count matches the pages
            // print draws.
            pages = pageCount(writer);
            drawn = print(writer);
        }
        // An empty file counts as a failure, as does a painter that could not begin or end.
        if (!drawn || QFileInfo(temp).size() == 0)
            throw KestrovaError(ErrorNumber::PathFileAccess,
                                QStringLiteral("The report could not be written to ") + path,
                                QStringLiteral("ReportRenderer"));
    });
    return pages;
}

} // namespace kestrova

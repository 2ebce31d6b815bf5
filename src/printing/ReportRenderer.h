#pragma once

#include "printing/ReportData.h"

#include <QFont>
#include <QRectF>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPaintDevice;

namespace kestrova {

// Draws a report on pages: the page header (caption, product line, the column headings in a frame),
// the rows at their columns' twip positions, each text cut to its column, and "Page %p of %P" at the
// foot of each page. Works on any paged device: a printer, a PDF writer, the print preview.
class ReportRenderer {
public:
    explicit ReportRenderer(const Report& report);

    // The pages the report takes on a device of this size.
    int pageCount(const QPaintDevice& device) const;
    // Draws pages first to last (1-based; 0 for the first and the last page) with a painter already
    // begun on the device.
    void paint(QPainter& painter, QPagedPaintDevice& device, int first = 0, int last = 0) const;
    // Begins a painter on the device and draws; false when the device cannot be painted on.
    bool print(QPagedPaintDevice& device, int first = 0, int last = 0) const;
    // The whole report as a PDF file on A4 paper, written through a temporary file: a failed
    // report never replaces an existing file. Returns the number of pages; throws KestrovaError.
    int writePdf(const QString& path) const;

    // The page layout of our PDF files and of a new printer: A4, portrait, 15 mm margins.
    static void setUpPage(QPagedPaintDevice& device);

private:
    struct Metrics {
        double scale = 1; // device pixels per twip
        QRectF page;      // the paint area, in device pixels
        double captionHeight = 0, productHeight = 0, headingTop = 0, headingHeight = 0, bodyTop = 0;
        double rowHeight = 0, footerHeight = 0;
        int rowsPerPage = 1;
    };
    Metrics measure(const QPaintDevice& device) const;
    void drawHeader(QPainter& p, const Metrics& m) const;
    void drawRows(QPainter& p, const Metrics& m, size_t from, size_t to) const;
    void drawFooter(QPainter& p, const Metrics& m, int page, int pages) const;

    const Report& m_report;
    QFont m_caption, m_small, m_heading, m_body;
    std::vector<int> m_room; // twips each column's texts may take
};

} // namespace kestrova

#pragma once

#include "exchange/ExchangeSeed.h"
#include "exchange/ExchangeTools.h"

#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

namespace kestrova {

// Reports judged as a reader sees them: the PDF's text through pdftotext, its pages through pdftoppm.
namespace PrintTools {

// Empty when poppler's tools are there, else why not.
inline QString missing() {
    for (const char* tool : {"pdftotext", "pdftoppm"})
        if (const QString why = ExchangeTools::missing(QString::fromLatin1(tool)); !why.isEmpty())
            return why;
    return {};
}

// The text of every page, laid out as on paper; pages end in a form feed.
inline QString text(const QString& pdf) {
    const ExchangeTools::Run r = ExchangeTools::run(QStringLiteral("pdftotext"),
                                                    {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    return r.ok() ? QString::fromUtf8(r.out) : QStringLiteral("pdftotext failed: ") + r.err;
}

inline QStringList pages(const QString& pdf) {
    QStringList p = text(pdf).split(u'\f');
    if (!p.isEmpty() && p.last().trimmed().isEmpty())
        p.removeLast();
    return p;
}

// Lines of the text that hold something, blanks squeezed to one.
inline QStringList lines(const QString& text) {
    QStringList out;
    for (const QString& l : text.split(u'\n'))
        if (const QString s = l.simplified(); !s.isEmpty())
            out << s;
    return out;
}

// Page n (1-based) drawn at dpi as a picture.
inline QImage render(const QString& pdf, int page, int dpi) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    const ExchangeTools::Run r = ExchangeTools::run(
        QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                     QString::number(page), QStringLiteral("-singlefile"), pdf, prefix});
    return r.ok() ? QImage(prefix + QStringLiteral(".png")) : QImage();
}

} // namespace PrintTools

} // namespace kestrova

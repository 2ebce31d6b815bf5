#include "model/HtmlEntities.h"

namespace {

// 0x80..0x9F of Windows-1252; the five unassigned codes keep their own value.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QChar cp1252(int code) {
    if (code == 160)
        return QChar(u' ');
    if (code >= 0x80 && code <= 0x9F)
        return QChar(kCp1252High[code - 0x80]);
    return QChar(char16_t(code));
}

} // namespace

QString DecodeHtmlEntities(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    if (!out.contains(QStringLiteral("&#")))
        return out;
    for (int code = 33; code <= 255; ++code)
        out.replace(QStringLiteral("&#%1;").arg(code), QString(cp1252(code)));
    return out;
}

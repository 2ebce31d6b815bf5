#include "model/HtmlEntities.h"

#include "store/Windows1252.h"

namespace {

QChar cp1252(int code) {
    if (code == 160)
        return QChar(u' ');
    return Windows1252::toUnicode(uchar(code));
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

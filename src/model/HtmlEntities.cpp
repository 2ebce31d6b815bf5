/*
 * Decodes "&amp;" and the decimal references 33 to 255 into Windows-1252 characters by plain text
 * replacement, without parsing the markup.
 */
#include "model/HtmlEntities.h"

#include "store/Windows1252.h"

#include <utility>
#include <vector>

namespace kestrova {

namespace {

QChar cp1252(int code) {
    // A non-breaking space becomes an ordinary space rather than the code page's character.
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
    // The references and their characters, made once.
    static const auto table = [] {
        std::vector<std::pair<QString, QString>> t;
        for (int code = 33; code <= 255; ++code)
            t.emplace_back(QStringLiteral("&#%1;").arg(code), QString(cp1252(code)));
        return t;
    }();
    for (const auto& [reference, character] : table) {
        // Stops once no "&#" remains, skipping the rest of the 223 replacements.
        if (!out.contains(QStringLiteral("&#")))
            break;
        out.replace(reference, character);
    }
    return out;
}

} // namespace kestrova

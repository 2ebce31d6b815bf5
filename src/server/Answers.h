#pragma once

#include "store/Windows1252.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <httplib.h>

namespace kestrova {

// How the service writes its answers: Windows-1252 text, and XML with that declaration.
namespace Answers {

using httplib::Request;
using httplib::Response;

inline constexpr const char* kText = "text/plain; charset=windows-1252";
inline constexpr const char* kXml = "text/xml; charset=windows-1252";

inline QString param(const Request& req, const char* name) {
    return Windows1252::decode(QByteArrayView(req.get_param_value(name)));
}

inline QByteArray bytes(const QString& text) {
    return Windows1252::encode(text);
}

inline void answerText(Response& res, const QByteArray& text) {
    res.set_content(text.toStdString(), kText);
}

inline void badRequest(Response& res) {
    res.status = 400;
    res.set_content("Bad request", "text/plain");
}

// Text for an XML element, characters outside the code page as references.
inline QByteArray xmlText(const QString& text) {
    QByteArray out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
                break; // not allowed in XML 1.0
            if (c.isSurrogate() || Windows1252::decode(Windows1252::encode(QString(c))) != QString(c))
                out += "&#" + QByteArray::number(c.unicode()) + ';';
            else
                out += Windows1252::encode(QString(c));
        }
    }
    return out;
}

// The service sends titles and names with their apostrophes doubled; the client undoes that.
inline QString doubled(QString text) {
    return text.replace(QLatin1Char('\''), QStringLiteral("''"));
}

struct Xml {
    QByteArray out = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n";
    void open(const char* tag) { out += '<' + QByteArray(tag) + '>'; }
    void close(const char* tag) { out += "</" + QByteArray(tag) + ">\n"; }
    void element(const char* tag, const QString& text) {
        out += '<' + QByteArray(tag) + '>' + xmlText(text) + "</" + QByteArray(tag) + '>';
    }
};

inline void answerXml(Response& res, const Xml& xml) {
    res.set_content(xml.out.toStdString(), kXml);
}

inline void markerMovie(Response& res, const char* marker) {
    Xml x;
    x.open("Movies");
    x.open("Movie");
    x.element("ID", QString::fromLatin1(marker));
    x.close("Movie");
    x.close("Movies");
    answerXml(res, x);
}

// "v2.7.7" as comparable numbers; nothing for any other form.
} // namespace Answers

} // namespace kestrova

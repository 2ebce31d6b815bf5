/*
 * Turns a service answer into a pugixml document. Any answer holding a document type or entity
 * declaration is refused. A declared Windows-1252 or Latin-1 encoding is transcoded to UTF-8
 * through the Windows-1252 decoder, UTF-8 and ASCII pass unchanged, and any other declared
 * encoding is refused.
 */
#include "online/OnlineXml.h"

#include "store/Windows1252.h"

#include <QRegularExpression>

namespace kestrova {

bool OnlineXml::parse(const QByteArray& body, pugi::xml_document& doc, QString* error) {
    // The markers are searched as raw bytes anywhere in the body, not only in the prolog.
    if (body.contains("<!DOCTYPE") || body.contains("<!doctype") || body.contains("<!ENTITY")) {
        *error = QStringLiteral("The answer of the online service contains a document type; it is not read.");
        return false;
    }
    QByteArray utf8 = body;
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    // Only the first 200 bytes, read as Latin-1, are searched; an answer with no matching
    // declaration is parsed as UTF-8.
    const auto m = declaration.match(QString::fromLatin1(body.left(200)));
    if (m.hasMatch()) {
        const QString enc = m.captured(1).toLower();
        if (enc == QLatin1String("windows-1252") || enc == QLatin1String("iso-8859-1") ||
            enc == QLatin1String("latin1") || enc == QLatin1String("cp1252")) {
            utf8 = Windows1252::decode(body).toUtf8();
        } else if (enc != QLatin1String("utf-8") && enc != QLatin1String("us-ascii")) {
            *error =
                QStringLiteral("The answer of the online service has an unknown encoding (%1).").arg(enc);
            return false;
        }
    }
    const pugi::xml_parse_result r =
        doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!r) {
        *error = QString::fromUtf8(r.description());
        return false;
    }
    return true;
}

QString OnlineXml::text(const pugi::xml_node& node) {
    // A missing element yields an empty string, since pugixml gives the text of a null node as
    // empty.
    return QString::fromUtf8(node.text().get());
}

} // namespace kestrova

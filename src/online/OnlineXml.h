#pragma once

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

namespace kestrova {

// Answers of the service as XML: parsed from memory after the transport's cap, transcoded to UTF-8
// by their declaration, and refused when they carry a DOCTYPE (no entities from outside).
namespace OnlineXml {
// False with *error set when the answer is not a document we read.
bool parse(const QByteArray& body, pugi::xml_document& doc, QString* error);
// The text of an element as Qt text.
QString text(const pugi::xml_node& node);
} // namespace OnlineXml

} // namespace kestrova

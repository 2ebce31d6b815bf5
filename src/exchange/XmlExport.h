#pragma once

#include "exchange/ExportFile.h"

#include <QString>
#include <QStringList>

namespace kestrova {

class Database;

// Every movie with its actors, subtitles and spoken languages as an XML file in UTF-8: a
// declaration, "Movies" with one "Movie" per movie in MovFilmNr order, one element per column, tab
// indentation, CR LF line ends. A value is written raw in a CDATA section, blanks at either end
// trimmed; "]]>" inside it and carriage returns are written so that a parser returns the text as
// stored, and characters XML does not allow are dropped.
namespace XmlExport {

QString SQL();
// The queries of the three child lists, each over every movie in movie order.
QStringList childSQL();
// The element of a column; a column without one keeps its own name.
QString ReplaceDatabaseName(const QString& column);
// The part between start and end tag: empty for an empty value, else CDATA.
QString valuePart(const QString& value);
// The same, appended to an output text.
void appendValuePart(QString& out, const QString& value);
// Writes the file at path (replaced whole, rows read and written as they come); returns the number
// of movies. With none, nothing is written and an existing file at path stays as it is. Refusals and
// failures as ExportFile::replace.
int write(Database& db, const QString& path);
// The dialog's "&Export": "<program folder>/User/<name>.xml", with what the dialog tells.
ExportFile::Outcome WriteAllMoviesToXML(Database& db, const QString& typedName);

} // namespace XmlExport

} // namespace kestrova

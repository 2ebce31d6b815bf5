#pragma once

#include "exchange/CsvLineReader.h"
#include "exchange/ExportFile.h"

#include <QString>

namespace kestrova {

class Database;

// Every movie as one line of 20 comma-separated values in Windows-1252 (or UTF-8 when asked), ended
// by CR LF, no header:
// title, media type, movie #, movie ID, original title, genres, actors, director, producer, "based
// on book by", production year, playing time, region, picture format, audio format, rating, lent
// out (1 or 0), borrower, IMDb ID, "written by". Values are not quoted: a "," inside one becomes
// "+" and a line break a blank, so every line keeps its 20 values.
namespace CsvExport {

QString SQL();
// One line of the file, without its CR LF, from the 20 values.
QString line(const QStringList& values);
// Writes the file at path (replaced whole, rows read and written as they come) in the given character
// set: Windows-1252 for Automatic. With no movies nothing is written and an existing file at path
// stays as it is. Refusals and failures as ExportFile::replace.
ExportFile::Result write(Database& db, const QString& path, CsvEncoding encoding);
// The same in Windows-1252; returns the number of movies.
int write(Database& db, const QString& path);
// The dialog's "&Export": "<program folder>/User/<name>.csv", with what the dialog tells.
ExportFile::Outcome WriteAllMoviesToCSV(Database& db, const QString& typedName,
                                        CsvEncoding encoding = CsvEncoding::Windows1252);

} // namespace CsvExport

} // namespace kestrova

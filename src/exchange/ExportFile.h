#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class Database;

// What the CSV and XML exports share: the file in the program folder's "User" folder, and a file
// that is replaced whole or not at all.
namespace ExportFile {

// "<program folder>/User/<name><extension>", the extension appended unless the name already ends in
// it; the "User" folder is made when missing. An empty name, or one with a path separator, gets its
// message through the prompter and an empty result.
QString userPath(const QString& typedName, const QString& extension);

// Writes the file through a temporary file renamed over it. write() is called with a sink for the
// bytes and returns the number of movies written; with none, nothing is written and an older file
// of that name is removed, so no stale export stays behind. Returns that number.
using Sink = std::function<void(const QByteArray&)>;
int replace(const QString& path, const std::function<int(const Sink&)>& write);

// The dialog's "&Export": the path for the typed name, the export, then "Finished" or the notice
// that the collection has no movies. False when nothing was written.
bool exportToUserFolder(const QString& typedName, const QString& extension,
                        const std::function<int(const QString& path)>& exportTo);

} // namespace ExportFile

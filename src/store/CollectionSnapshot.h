#pragma once

#include <QByteArray>
#include <QString>

namespace kestrova {

class Database;

// Reading a collection file that may be in use: through the database engine, never as raw bytes,
// so a half-finished transaction of another program is never copied.
namespace CollectionSnapshot {

// The file's state as last seen, to notice when another program replaced or changed it.
struct Stamp {
    qint64 size = -1;
    qint64 modified = 0; // ms since the epoch
    QByteArray header;   // the engine's header, whose change counter moves on every commit
    bool operator==(const Stamp&) const = default;
};
Stamp stamp(const QString& path);

// Copies the committed contents of the collection at source to target (replacing it atomically)
// and returns the source's stamp as copied. A hot journal left by a program that stopped is rolled
// back first, as the engine does for any reader; the pages are checked. Throws KestrovaError:
// FileInUse when another program holds the file, NotACollection when it is not a database or is
// damaged, FileNotFound, or DiskFull / PathFileAccess for the target.
// When alsoTo is given, the same committed bytes are also written there (for a backup the caller
// then renames into place or removes); a failure there only leaves that file out.
Stamp copy(const QString& source, const QString& target, const QString& alsoTo = {});

// Why the connected collection cannot be used, or an empty text when it can: triggers or views (a collection
// has none), and, for the current format, every table and column of that format present.
QString problem(Database& db, bool currentFormat);

} // namespace CollectionSnapshot

} // namespace kestrova

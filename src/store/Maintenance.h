#pragma once

#include <QString>

namespace kestrova {

// Checking and compacting a collection file that is not open: the engine's integrity check, the
// System row and its version, and a compaction that never touches the file unless the compacted
// copy is proven sound first.
namespace Maintenance {

struct Report {
    bool sound = false;
    QString problem; // why the file is not a sound collection, for the user
    QString version; // SysVersion of the System row
    qint64 bytes = 0;
    qint64 pages = 0;
    qint64 freePages = 0; // what a compaction gives back
    // A few lines for the user.
    QString text(const QString& path) const;
};

// Reads the file only; never changes it.
Report check(const QString& path);

struct Compaction {
    qint64 before = 0;
    qint64 after = 0;
    QString backup; // the original as it was, in the program folder's "Backup"
};

// Copies the original into "Backup" (as "compact_" + its name), writes a compacted copy beside it,
// checks that copy (sound, same version, same rows in every table) and only then renames it over
// the original. Writers are kept out meanwhile. Throws KestrovaError with the reason (not a sound
// collection, open in Kestrova, in use, read-only, disk full); the file is then as it was.
Compaction compact(const QString& path);

} // namespace Maintenance

} // namespace kestrova

/*
 * Checks a collection file that is not open and compacts it. check() turns away a missing file or
 * one without the engine's header, then opens it read-only and lets fillReport run the page and
 * index checks, look for the System table and judge its version before CollectionSnapshot judges
 * the contents. compact() refuses a file that is open in a Kestrova window, unsound or read-only,
 * then holds a WriteLock, counts every table's rows, backs the original up and hands
 * AtomicFile::writeWith a callback that writes a VACUUM INTO copy and proves it with proveCopy.
 * Every failure leaves as a KestrovaError.
 */
#include "store/Maintenance.h"

#include "store/AtomicFile.h"
#include "store/CollectionSnapshot.h"
#include "store/CollectionVersion.h"
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/OpenRegistry.h"
#include "store/PageCheck.h"
#include "store/Paths.h"
#include "store/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <sqlite3.h>

namespace kestrova {

namespace {

const QString kSource = QStringLiteral("Maintenance");
constexpr int kBusyWaitMs = 1000;
// 2^30 bytes, so up to 1 GiB of the file is read through a memory map during the check.
constexpr qint64 kCheckMapBytes = qint64(1) << 30;

// True only when the first 16 bytes are the engine's header text including its closing zero byte;
// an unreadable or shorter file fails.
bool hasDatabaseHeader(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// The rows of every table, to prove a compacted copy lost none.
QMap<QString, qint64> rowCounts(Database& db) {
    QMap<QString, qint64> counts;
    for (const QString& table : db.tables()) {
        // Doubling each double quote keeps a name such as a"b whole as "a""b", so it cannot end
        // the identifier early.
        const QString quoted = u'"' + QString(table).replace(u'"', QStringLiteral("\"\"")) + u'"';
        counts.insert(table, db.scalar(QStringLiteral("SELECT count(*) FROM ") + quoted).toLongLong());
    }
    return counts;
}

// Sets problem to the first reason found and returns at once; pages and freePages are filled only
// once the integrity, System and version tests pass, and sound then rests on
// CollectionSnapshot::problem alone.
void fillReport(Database& db, const QString& path, Maintenance::Report& report) {
    // Every page, and each index against its table's rows, split over two cores; mapped pages spare
    // the check copying each one into the page cache.
    const QString problems =
        PageCheck(path, PageCheck::integrityChecks(db.handle()), kCheckMapBytes).result();
    if (!problems.isEmpty()) {
        report.problem = QStringLiteral("The file is damaged:\n") + problems;
        return;
    }
    // A file without a System table, or one where HämtaVersionsNr gives false, is reported as no
    // collection.
    if (!db.tableExists(QStringLiteral("System")) || !HämtaVersionsNr(db, report.version)) {
        report.problem = QStringLiteral("The file is not a Kestrova collection (it has no System row).");
        return;
    }
    // The current version or one Version::isOlder accepts goes on; any other is taken as written
    // by a newer program. current is passed on to CollectionSnapshot::problem.
    const bool current = report.version == Version::current();
    if (!current && !Version::isOlder(report.version)) {
        report.problem = QStringLiteral("The collection has the version \"%1\", which this program does not "
                                        "know (a newer version wrote it).")
                             .arg(report.version);
        return;
    }
    report.problem = CollectionSnapshot::problem(db, current);
    report.pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    report.freePages = db.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong();
    report.sound = report.problem.isEmpty();
}

// A shared, read-only connection that waits up to kBusyWaitMs when another connection holds the
// file busy.
Database::Options readOnly() {
    Database::Options o;
    o.exclusive = false;
    o.readOnly = true;
    o.busyWaitMs = kBusyWaitMs;
    return o;
}

// Keeps other writers out of the file while it is compacted; readers may go on.
class WriteLock {
public:
    // Opens its own connection and begins an IMMEDIATE transaction, which takes the engine's write
    // lock at once: others may still read, but none can start writing until the destructor rolls
    // back. A writer already busy is waited for up to kBusyWaitMs; failing to open or to get the
    // lock closes the handle and throws FileInUse.
    explicit WriteLock(const QString& path) {
        int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(m_db, kBusyWaitMs);
            rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK) {
            sqlite3_close_v2(m_db);
            throw KestrovaError(ErrorNumber::FileInUse,
                                QStringLiteral("%1 is in use by another program. Close that program and try "
                                               "again.")
                                    .arg(path),
                                kSource);
        }
    }
    // Nothing was written through this connection, so the rollback only ends the transaction and
    // releases the lock.
    ~WriteLock() {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    sqlite3* m_db = nullptr;
};

// The compacted copy at temp must hold what the original holds.
void proveCopy(const QString& temp, const Maintenance::Report& original, const QMap<QString, qint64>& rows) {
    // The copy must pass the full check, carry the original's version and have the same count in
    // every table; copy.problem is empty when only the counts differ, so the message then reads
    // "rows differ".
    const Maintenance::Report copy = Maintenance::check(temp);
    Database db;
    db.open(temp, readOnly());
    if (!copy.sound || copy.version != original.version || rowCounts(db) != rows)
        throw KestrovaError(ErrorNumber::Database,
                            QStringLiteral("The compacted copy did not match the original (%1); the "
                                           "original was not changed.")
                                .arg(copy.problem.isEmpty() ? QStringLiteral("rows differ") : copy.problem),
                            kSource);
}

// VACUUM INTO writes a compacted copy of the read-only opened source to temp, which is bound as a
// parameter.
void vacuumInto(const QString& source, const QString& temp) {
    Database db;
    db.open(source, readOnly());
    db.execute(QStringLiteral("VACUUM INTO ?"), {temp});
}

} // namespace

// Sizes are rounded up to whole kB, and the free share is scaled by page counts: bytes 409600,
// pages 100, freePages 10 gives 409600*10/100 = 40960, so (40960+1023)/1024 = 40 kB. With pages 0
// it shows 0 rather than dividing by zero.
QString Maintenance::Report::text(const QString& path) const {
    QString t = path + QStringLiteral("\n\n");
    if (!sound)
        return t + problem;
    t += QStringLiteral("The collection is sound (version %1).\n").arg(version);
    t += QStringLiteral("Size: %1 kB, of which %2 kB are free pages that compacting gives back.")
             .arg((bytes + 1023) / 1024)
             .arg(pages > 0 ? (bytes * freePages / pages + 1023) / 1024 : 0);
    return t;
}

// Never throws for a bad file: a missing file, a missing header, or a KestrovaError from opening
// or checking all end in a Report with sound false and problem set, and NotACollection errors are
// prefixed as damage.
Maintenance::Report Maintenance::check(const QString& path) {
    Report report;
    const QFileInfo info(path);
    if (!info.isFile()) {
        report.problem = QStringLiteral("The file does not exist.");
        return report;
    }
    report.bytes = info.size();
    if (!hasDatabaseHeader(path)) {
        report.problem = QStringLiteral("The file is not a Kestrova collection.");
        return report;
    }
    try {
        Database db;
        db.open(path, readOnly());
        fillReport(db, path, report);
    } catch (const KestrovaError& e) {
        report.sound = false;
        report.problem = e.number() == ErrorNumber::NotACollection
                             ? QStringLiteral("The file is damaged:\n") + e.description()
                             : e.description();
    }
    return report;
}

// The order matters: the registry, soundness and permission tests come before the lock, the row
// counts are taken under the lock so no writer changes them before the VACUUM, and the backup is
// written before the original is replaced.
Maintenance::Compaction Maintenance::compact(const QString& chosen) {
    const QString path = AtomicFile::finalTarget(Paths::fromStored(chosen));
    if (OpenRegistry::holder(path) != 0)
        throw KestrovaError(ErrorNumber::FileInUse,
                            QStringLiteral("%1 is open in Kestrova. Close it there (open another "
                                           "collection) and try again.")
                                .arg(path),
                            kSource);
    const Report report = check(path);
    if (!report.sound)
        throw KestrovaError(ErrorNumber::NotACollection, report.problem, kSource);
    // Tested before any lock or backup, so a read-only file fails with PathFileAccess and nothing
    // is copied.
    if (!(QFile::permissions(path) & QFileDevice::WriteOwner))
        throw KestrovaError(ErrorNumber::PathFileAccess,
                            QStringLiteral("%1 is read-only; it was not changed.").arg(path), kSource);
    // Held until compact returns, across counting, backup and replacement.
    const WriteLock lock(path);
    Compaction result;
    result.before = QFileInfo(path).size();
    QMap<QString, qint64> rows;
    {
        Database db;
        db.open(path, readOnly());
        rows = rowCounts(db);
    }
    const QString backupFolder = Paths::inProgramFolder(QStringLiteral("Backup"));
    QDir().mkpath(backupFolder);
    // /data/My.dat, for example, is backed up as Backup/compact_My.dat inside the program folder.
    result.backup = QDir(backupFolder).filePath(QStringLiteral("compact_") + QFileInfo(path).fileName());
    AtomicFile::copy(path, result.backup);
    AtomicFile::writeWith(path, [&](const QString& temp) {
        vacuumInto(path, temp);
        proveCopy(temp, report, rows);
    });
    // Measured after writeWith has put the compacted copy in place of the original.
    result.after = QFileInfo(path).size();
    return result;
}

} // namespace kestrova

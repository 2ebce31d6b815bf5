/*
 * Copies a collection file that other programs may be using, and says whether a connected one can
 * be used. copy opens the source through SQLite and begins a transaction that reads sqlite_master,
 * which takes a read lock. It then picks a byte copy (rollback-journal files) or the engine's
 * backup API (write-ahead-log files). Both write a temporary file through AtomicFile, so the
 * target is replaced only after the copy and its page check succeed. fail turns engine result
 * codes into KestrovaError numbers, and stamp records what callers compare to notice outside
 * changes.
 */
#include "store/CollectionSnapshot.h"

#include "store/AtomicFile.h"
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/PageCheck.h"
#include "store/Schema.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace kestrova {

namespace {

// The source given to every KestrovaError thrown here.
const QString kSource = QStringLiteral("CollectionSnapshot");

// A writer's commit takes milliseconds; a program holding the file for longer is "in use".
constexpr int kBusyWaitMs = 1000;

// Closes its connection when the scope ends, throws included; sqlite3_close_v2 on a null pointer
// does nothing.
class Handle {
public:
    ~Handle() { sqlite3_close_v2(db); }
    sqlite3* db = nullptr;
};

// Never returns. Extended result codes are on, so the low byte gives the primary code:
// SQLITE_BUSY_SNAPSHOT & 0xff is SQLITE_BUSY, which becomes FileInUse. Without a connection the
// message comes from the code alone.
[[noreturn]] void fail(sqlite3* db, int rc, const QString& path) {
    const QString why = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw KestrovaError(
            ErrorNumber::FileInUse,
            QStringLiteral("%1 is in use by another program. Close that program (or wait until it "
                           "has finished) and open the file again.")
                .arg(path),
            kSource);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        throw KestrovaError(ErrorNumber::NotACollection, QStringLiteral("%1: %2").arg(path, why), kSource);
    case SQLITE_CANTOPEN:
        throw KestrovaError(ErrorNumber::FileNotFound, QStringLiteral("%1: %2").arg(path, why), kSource);
    case SQLITE_FULL:
        throw KestrovaError(ErrorNumber::DiskFull, QStringLiteral("Disk full while copying %1").arg(path),
                            kSource);
    case SQLITE_READONLY:
        // Only the rollback case of a read-only file gets its own text; every other read-only code
        // falls through to Database.
        if (rc == SQLITE_READONLY_ROLLBACK)
            throw KestrovaError(
                ErrorNumber::PathFileAccess,
                QStringLiteral("%1 holds unfinished changes of a program that stopped, and it is "
                               "read-only, so they cannot be undone. Make the file writable and "
                               "open it again.")
                    .arg(path),
                kSource);
        [[fallthrough]];
    default:
        throw KestrovaError(ErrorNumber::Database, QStringLiteral("%1: %2").arg(path, why), kSource);
    }
}

} // namespace

namespace {

// The courtesy copy: written whole or not at all.
void copyAlso(const QString& source, const QString& alsoTo) {
    // An empty alsoTo asks for no courtesy copy.
    if (alsoTo.isEmpty())
        return;
    try {
        AtomicFile::copyBytes(source, alsoTo, alsoTo);
    } catch (const KestrovaError&) {
        // A failed courtesy copy is removed and swallowed, so the main copy goes on without it.
        QFile::remove(alsoTo);
    }
}

bool inWalMode(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    bool isWal = false;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        isWal = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal") == 0;
    sqlite3_finalize(stmt);
    return isWal;
}

// While our read lock is held no writer can change the file itself, so its bytes are one committed
// state: copy them kernel-side, and check the pages on a second core meanwhile.
CollectionSnapshot::Stamp copyFileBytes(sqlite3* src, const QString& source, const QString& target,
                                        const QString& alsoTo) {
    CollectionSnapshot::Stamp seen;
    // The checker is made before the copy starts; its result is only collected inside the write
    // callback, after the bytes and the stamp are taken.
    PageCheck checker(source, PageCheck::quickChecks(PageCheck::tablesBySize(src)));
    try {
        AtomicFile::writeWith(
            target,
            [&](const QString& temp) {
                AtomicFile::copyBytes(source, temp, target);
                // Taken while the read lock is still held, so the stamp matches the bytes just
                // copied.
                seen = CollectionSnapshot::stamp(source);
                copyAlso(source, alsoTo);
                // A damaged file never replaces the target.
                const QString damage = checker.result();
                if (!damage.isEmpty())
                    throw KestrovaError(ErrorNumber::NotACollection,
                                        QStringLiteral("The file is damaged (%1).").arg(damage), kSource);
            },
            AtomicFile::Durability::Unsynced);
    } catch (...) {
        // On any failure the checker's result is still collected and the read transaction ended
        // before the error goes on. The courtesy copy is removed, since it may hold a damaged
        // state.
        checker.result();
        sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr);
        if (!alsoTo.isEmpty())
            QFile::remove(alsoTo);
        throw;
    }
    return seen;
}

// A write-ahead log holds committed pages outside the file: let the engine copy them.
CollectionSnapshot::Stamp copyThroughEngine(sqlite3* src, const QString& source, const QString& target,
                                            const QString& alsoTo) {
    CollectionSnapshot::Stamp seen;
    AtomicFile::writeWith(
        target,
        [&](const QString& temp) {
            // Declared inside the callback, so the temporary database is closed before AtomicFile
            // moves it into place.
            Handle dst;
            int r =
                sqlite3_open_v2(QFile::encodeName(temp).constData(), &dst.db,
                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
            if (r != SQLITE_OK)
                fail(dst.db, r, temp);
            sqlite3_extended_result_codes(dst.db, 1);
            // No journal and no syncing on the temporary file: it is thrown away whole on failure
            // and replaces the target whole on success.
            sqlite3_exec(dst.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr,
                         nullptr);
            sqlite3_backup* backup = sqlite3_backup_init(dst.db, "main", src, "main");
            if (!backup)
                fail(dst.db, sqlite3_errcode(dst.db), temp);
            // A count of -1 copies every page in one step, all under the source's read lock.
            r = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (r != SQLITE_DONE)
                fail(r == SQLITE_FULL || (r & 0xff) == SQLITE_IOERR ? dst.db : src, r,
                     (r & 0xff) == SQLITE_BUSY || (r & 0xff) == SQLITE_LOCKED ? source : temp);
            // The copy leaves the log mode behind.
            sqlite3_exec(dst.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
            seen = CollectionSnapshot::stamp(source);
            // Checked on the source through the engine, because committed pages may still sit in
            // the log rather than the file.
            const QString answer = PageCheck::run(src, "PRAGMA quick_check");
            if (answer != u"ok")
                throw KestrovaError(ErrorNumber::NotACollection,
                                    QStringLiteral("The file is damaged (%1).").arg(answer), kSource);
        },
        AtomicFile::Durability::Unsynced);
    // Copied from the finished target after it is in place, not from the source, whose lock is no
    // longer needed.
    copyAlso(target, alsoTo);
    return seen;
}

} // namespace

CollectionSnapshot::Stamp CollectionSnapshot::copy(const QString& source, const QString& target,
                                                   const QString& alsoTo) {
    const QFileInfo info(source);
    // A missing path or a folder is refused before the engine is involved.
    if (!info.isFile())
        throw KestrovaError(ErrorNumber::FileNotFound, QStringLiteral("File not found: ") + source, kSource);
    Handle src;
    // Writable when the file is, so that a hot journal can be rolled back before reading.
    const int flags =
        (info.isWritable() ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(QFile::encodeName(source).constData(), &src.db, flags, nullptr);
    if (rc != SQLITE_OK)
        fail(src.db, rc, source);
    sqlite3_extended_result_codes(src.db, 1);
    // A writer's lock is waited on for up to one second before BUSY turns into FileInUse.
    sqlite3_busy_timeout(src.db, kBusyWaitMs);
    // Reading the schema proves it is a database and takes the read lock (rolling back a hot journal);
    // the lock is held until the copy and the stamp are done, so both see one committed state.
    rc = sqlite3_exec(src.db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(src.db, rc, source);
    const Stamp seen = inWalMode(src.db) ? copyThroughEngine(src.db, source, target, alsoTo)
                                         : copyFileBytes(src.db, source, target, alsoTo);
    // Ends the read transaction; its result is not checked, and the Handle then closes the
    // connection.
    sqlite3_exec(src.db, "COMMIT", nullptr, nullptr, nullptr);
    return seen;
}

// The first problem found is returned. Triggers and views are refused for any format; column names
// are compared without case, so a schema column "Title" matches "title".
QString CollectionSnapshot::problem(Database& db, bool currentFormat) {
    const QueryResult extra = db.query(QStringLiteral(
        "SELECT type, name FROM sqlite_master WHERE type IN ('trigger','view') ORDER BY name"));
    if (extra.rowCount() > 0)
        return QStringLiteral("The file holds a %1 named \"%2\", which a collection never has.")
            .arg(extra.text(0, 0), extra.text(1, 0));
    // Older formats get only the trigger and view check, because the current schema does not
    // describe them.
    if (!currentFormat)
        return {};
    for (const SchemaTable& t : Schema::current().tables) {
        if (!db.tableExists(t.name))
            return QStringLiteral("The table %1 is missing.").arg(t.name);
        QStringList have = db.columns(t.name);
        for (QString& c : have)
            c = c.toLower();
        for (const SchemaColumn& c : t.columns) {
            if (!have.contains(c.name.toLower()))
                return QStringLiteral("The column %1 of the table %2 is missing.").arg(c.name, t.name);
        }
    }
    return {};
}

CollectionSnapshot::Stamp CollectionSnapshot::stamp(const QString& path) {
    Stamp s;
    // The path is resolved through AtomicFile::finalTarget. A missing file keeps size -1, so its
    // stamp never equals that of a file that exists.
    const QFileInfo info(AtomicFile::finalTarget(path));
    if (!info.isFile())
        return s;
    s.size = info.size();
    s.modified = info.lastModified().toMSecsSinceEpoch();
    QFile f(info.absoluteFilePath());
    // 100 bytes is the length of the SQLite file header. An unreadable file leaves the header
    // empty, and a short one gives fewer bytes.
    if (f.open(QIODevice::ReadOnly))
        s.header = f.read(100);
    return s;
}

} // namespace kestrova

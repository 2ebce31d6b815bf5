#include "store/AutoBackup.h"

#include "store/AtomicFile.h"
#include "store/CollectionFile.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace kestrova {

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kSource = QStringLiteral("AutoBackup");
int g_holds = 0;

// The pages of the open working copy into a new file at temp, through the engine, so the copy is
// one consistent state even though the connection stays open.
void copyPages(sqlite3* source, const QString& temp) {
    sqlite3* target = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(temp).constData(), &target,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    const auto fail = [&](int code) {
        const QString why = QString::fromUtf8(target ? sqlite3_errmsg(target) : sqlite3_errstr(code));
        sqlite3_close_v2(target);
        if ((code & 0xff) == SQLITE_FULL)
            throw KestrovaError(ErrorNumber::DiskFull, QStringLiteral("Disk full: ") + temp, kSource);
        throw KestrovaError(ErrorNumber::PathFileAccess,
                            QStringLiteral("Path/File access error (%1)").arg(why), kSource);
    };
    if (rc != SQLITE_OK)
        fail(rc);
    sqlite3_exec(target, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        fail(sqlite3_errcode(target));
    rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        fail(rc);
    sqlite3_close_v2(target);
}

} // namespace

namespace AutoBackup {

Hold::Hold() {
    ++g_holds;
}

Hold::~Hold() {
    --g_holds;
}

bool held() {
    return g_holds > 0;
}

QString messageTitle() {
    return QStringLiteral("Automatic Backup");
}

QString targetFor(const QString& backupPath, const QString& databaseName) {
    // No separator is added: a folder stored without its final one puts the copy beside it.
    return Paths::fromStored(backupPath + databaseName);
}

Outcome tick(CollectionFile& collection, const QDateTime& now) {
    Outcome outcome;
    if (collection.gstrDatabaseName.isEmpty())
        return outcome;
    try {
        if (Settings::read(kSettings, QStringLiteral("AutoBackup"), QStringLiteral("0")) != u"1")
            return outcome;
        const QString hour = now.toString(QStringLiteral("HH"));
        if (Settings::read(kSettings, QStringLiteral("AutoBackupHH")) == hour) {
            outcome.result = Result::SameHour;
            return outcome;
        }
        // A save has the connection released; an operation half way through a transaction, or one
        // that replaces the collection, must finish first.
        const bool running = QFileInfo::exists(collection.runFile());
        if (held() ||
            (running && (!collection.isConnected() || !sqlite3_get_autocommit(collection.db().handle())))) {
            outcome.result = Result::Held;
            return outcome;
        }
        const QString folder = Settings::read(kSettings, QStringLiteral("BackupPath")).trimmed();
        outcome.result = Result::NoFolder;
        if (!folder.isEmpty() && QFileInfo(Paths::fromStored(folder)).isDir() && running) {
            outcome.target = targetFor(folder, collection.gstrDatabaseName);
            sqlite3* source = collection.db().handle();
            AtomicFile::writeWith(outcome.target, [&](const QString& temp) { copyPages(source, temp); });
            outcome.result = Result::Copied;
        }
        Settings::save(kSettings, QStringLiteral("AutoBackupHH"), hour);
    } catch (const KestrovaError& e) {
        outcome.result = Result::Failed;
        outcome.message = QString::number(e.number()) + QStringLiteral("\r\n") + e.description();
    }
    return outcome;
}

} // namespace AutoBackup

} // namespace kestrova

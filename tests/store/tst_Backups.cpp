#include "store/AtomicFile.h"
#include "store/AutoBackup.h"
#include "store/CollectionFile.h"
#include "store/Database.h"
#include "store/Maintenance.h"
#include "store/Settings.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestrova;

namespace {

using Result = AutoBackup::Result;

const QString kSettings = QStringLiteral("Settings");

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QDateTime at(int day, int hour, int minute) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
}

qint64 movies(const QString& path) {
    Database db;
    Database::Options o;
    o.exclusive = false;
    o.readOnly = true;
    db.open(path, o);
    return db.scalar(QStringLiteral("SELECT count(*) FROM Filmer")).toLongLong();
}

void addMovies(Database& db, int from, int count, int textLength = 20) {
    Transaction t(db);
    for (int i = from; i < from + count; ++i)
        db.execute(
            QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn, MovKommentar1) VALUES (?, ?, ?)"),
            {i, QStringLiteral("Movie %1").arg(i), QString(textLength, u'k')});
    t.commit();
}

// Our temporary files left in a folder.
QStringList temporaries(const QString& folder) {
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (AtomicFile::isOurTemporary(name))
            found << name;
    return found;
}

} // namespace

// The hourly backup and the maintenance of closed files, on real collection files.
class tst_Backups : public QObject {
    Q_OBJECT

    TestEnvironment* m_env = nullptr;
    CollectionFile* m_file = nullptr;
    UnattendedQuestions* m_questions = nullptr;
    QString m_folder;

    // The collection "Mine.ksv" with one movie, open; backups on into m_folder.
    void openMine() {
        const QString path = m_env->newCollection(QStringLiteral("Mine.ksv"));
        {
            Database db;
            db.open(path);
            addMovies(db, 1, 1);
        }
        QVERIFY(m_file->openFile(path, *m_questions).opened());
        Settings::save(kSettings, QStringLiteral("AutoBackup"), QStringLiteral("1"));
        Settings::save(kSettings, QStringLiteral("BackupPath"), m_folder + u'/');
    }

private slots:
    void init() {
        m_env = new TestEnvironment;
        m_file = new CollectionFile;
        m_questions = new UnattendedQuestions;
        QVERIFY(m_file->acquireInstanceLock(*m_questions));
        m_folder = m_env->scratch(QStringLiteral("backups"));
        QVERIFY(QDir().mkpath(m_folder));
    }
    void cleanup() {
        AtomicFile::setBeforeRenameHook({});
        m_file->closeAtExit();
        delete m_questions;
        delete m_file;
        delete m_env;
    }

    // First tick copies, the same hour (also of another day) does not, the next hour does; the copy
    // holds unsaved changes, and the collection stays connected throughout.
    void copiesOncePerClockHour() {
        openMine();
        const QString backup = m_folder + QStringLiteral("/Mine.ksv");
        auto outcome = AutoBackup::tick(*m_file, at(2, 10, 5));
        QCOMPARE(outcome.result, Result::Copied);
        QCOMPARE(outcome.target, backup);
        QCOMPARE(movies(backup), 1);
        QCOMPARE(Settings::read(kSettings, QStringLiteral("AutoBackupHH")), QStringLiteral("10"));

        addMovies(m_file->db(), 2, 1);
        QCOMPARE(AutoBackup::tick(*m_file, at(2, 10, 59)).result, Result::SameHour);
        QCOMPARE(AutoBackup::tick(*m_file, at(3, 10, 1)).result, Result::SameHour);
        QCOMPARE(movies(backup), 1);
        QCOMPARE(AutoBackup::tick(*m_file, at(3, 11, 0)).result, Result::Copied);
        QCOMPARE(movies(backup), 2);
        QVERIFY(m_file->isConnected());
        QCOMPARE(m_file->db().scalar(QStringLiteral("SELECT count(*) FROM Filmer")).toInt(), 2);
        QVERIFY(temporaries(m_folder).isEmpty());
    }

    void whereNothingIsCopied_data() {
        QTest::addColumn<QString>("autoBackup");
        QTest::addColumn<QString>("folder"); // "<scratch>" stands for the scratch folder
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("hourStored");
        QTest::addColumn<QString>("landsAt"); // a file that must exist afterwards, or empty
        QTest::newRow("off") << "0"
                             << "<scratch>/backups/" << int(Result::Idle) << ""
                             << "";
        QTest::newRow("anything but 1") << "yes"
                                        << "<scratch>/backups/" << int(Result::Idle) << ""
                                        << "";
        QTest::newRow("empty folder") << "1"
                                      << "  " << int(Result::NoFolder) << "07"
                                      << "";
        QTest::newRow("missing folder") << "1"
                                        << "<scratch>/nowhere/" << int(Result::NoFolder) << "07"
                                        << "";
        // Stored without its final separator: the copy lands beside the folder, named after both.
        QTest::newRow("no final separator") << "1"
                                            << "<scratch>/backups" << int(Result::Copied) << "07"
                                            << "<scratch>/backupsnoname.ksv";
        QTest::newRow("Windows separators") << "1"
                                            << "<scratch>\\backups\\" << int(Result::Copied) << "07"
                                            << "<scratch>/backups/noname.ksv";
    }
    void whereNothingIsCopied() {
        QFETCH(QString, autoBackup);
        QFETCH(QString, folder);
        QFETCH(int, result);
        QFETCH(QString, hourStored);
        QFETCH(QString, landsAt);
        QCOMPARE(m_file->newCollection(*m_questions).status, OpenOutcome::Status::Opened);
        Settings::save(kSettings, QStringLiteral("AutoBackup"), autoBackup);
        Settings::save(kSettings, QStringLiteral("BackupPath"),
                       folder.replace(QStringLiteral("<scratch>"), m_env->scratchFolder()));
        QCOMPARE(int(AutoBackup::tick(*m_file, at(1, 7, 30)).result), result);
        QCOMPARE(Settings::read(kSettings, QStringLiteral("AutoBackupHH")), hourStored);
        if (!landsAt.isEmpty())
            QCOMPARE(movies(landsAt.replace(QStringLiteral("<scratch>"), m_env->scratchFolder())), 0);
        else
            QVERIFY(QDir(m_folder).isEmpty());
    }

    // A read-only backup file: the message each tick, the hour not stored, the collection usable.
    void readOnlyTargetIsReportedEveryTick() {
        openMine();
        QCOMPARE(AutoBackup::tick(*m_file, at(1, 8, 0)).result, Result::Copied);
        const QString backup = m_folder + QStringLiteral("/Mine.ksv");
        const QByteArray before = bytes(backup);
        QVERIFY(QFile::setPermissions(backup, QFileDevice::ReadOwner));
        addMovies(m_file->db(), 2, 1);
        for (int minute : {0, 1}) {
            const auto outcome = AutoBackup::tick(*m_file, at(1, 9, minute));
            QCOMPARE(outcome.result, Result::Failed);
            QVERIFY2(outcome.message.startsWith(QStringLiteral("75\r\n")), qPrintable(outcome.message));
            QCOMPARE(Settings::read(kSettings, QStringLiteral("AutoBackupHH")), QStringLiteral("08"));
        }
        QCOMPARE(AutoBackup::messageTitle(), QStringLiteral("Automatic Backup"));
        addMovies(m_file->db(), 3, 1);
        QCOMPARE(m_file->db().scalar(QStringLiteral("SELECT count(*) FROM Filmer")).toInt(), 3);
        QCOMPARE(bytes(backup), before);
        QVERIFY(QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(AutoBackup::tick(*m_file, at(1, 9, 2)).result, Result::Copied);
        QCOMPARE(movies(backup), 3);
    }

    // A process killed while it writes the backup leaves the previous one whole.
    void killDuringTheCopyKeepsThePreviousBackup() {
        openMine();
        QCOMPARE(AutoBackup::tick(*m_file, at(1, 8, 0)).result, Result::Copied);
        const QString backup = m_folder + QStringLiteral("/Mine.ksv");
        const QByteArray before = bytes(backup);
        addMovies(m_file->db(), 2, 500, 240);
        const pid_t child = ::fork();
        if (child == 0) {
            AtomicFile::setBeforeRenameHook([](const QString&) { ::kill(::getpid(), SIGKILL); });
            AutoBackup::tick(*m_file, at(1, 9, 0));
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QCOMPARE(bytes(backup), before);
        QCOMPARE(movies(backup), 1);
        // The killed writer's half is recognised as stale and cleared.
        QCOMPARE(temporaries(m_folder).size(), 1);
        QCOMPARE(AtomicFile::removeStale(m_folder), 1);
        QCOMPARE(AutoBackup::tick(*m_file, at(1, 9, 1)).result, Result::Copied);
        QCOMPARE(movies(backup), 501);
    }

    // A transaction half way, an operation holding the backup off, or a save with the connection
    // released: nothing now, the next tick tries again.
    void waitsForRunningWork() {
        openMine();
        {
            Transaction t(m_file->db());
            QCOMPARE(AutoBackup::tick(*m_file, at(1, 8, 0)).result, Result::Held);
        }
        {
            const AutoBackup::Hold hold;
            QCOMPARE(AutoBackup::tick(*m_file, at(1, 8, 1)).result, Result::Held);
        }
        m_file->ADOLogout();
        QCOMPARE(AutoBackup::tick(*m_file, at(1, 8, 2)).result, Result::Held);
        m_file->ADOLogin(QStringLiteral("run"));
        QVERIFY(Settings::read(kSettings, QStringLiteral("AutoBackupHH")).isEmpty());
        QCOMPARE(AutoBackup::tick(*m_file, at(1, 8, 3)).result, Result::Copied);
    }

    void noCollectionYetDoesNothing() {
        Settings::save(kSettings, QStringLiteral("AutoBackup"), QStringLiteral("1"));
        QCOMPARE(AutoBackup::tick(*m_file, at(1, 8, 0)).result, Result::Idle);
        QVERIFY(Settings::read(kSettings, QStringLiteral("AutoBackupHH")).isEmpty());
    }

    // Maintenance

    // Free pages are given back; the movies, the version and the original (in "Backup") stay.
    void compactingShrinksAndKeepsEverything() {
        const QString path = m_env->newCollection(QStringLiteral("big.ksv"));
        {
            Database db;
            db.open(path);
            addMovies(db, 1, 8000, 240);
            db.execute(QStringLiteral("DELETE FROM Filmer WHERE MovFilmNr > 10"));
        }
        const QByteArray original = bytes(path);
        const Maintenance::Report report = Maintenance::check(path);
        QVERIFY2(report.sound, qPrintable(report.problem));
        QCOMPARE(report.version, QStringLiteral("v2.7.7"));
        QVERIFY(report.freePages > 50);

        const Maintenance::Compaction done = Maintenance::compact(path);
        QCOMPARE(done.before, qint64(original.size()));
        QVERIFY2(done.after < done.before / 3,
                 qPrintable(QStringLiteral("%1 -> %2").arg(done.before).arg(done.after)));
        QCOMPARE(bytes(done.backup), original);
        QCOMPARE(done.backup, m_env->home() + QStringLiteral("/Backup/compact_big.ksv"));
        QCOMPARE(movies(path), 10);
        const Maintenance::Report after = Maintenance::check(path);
        QVERIFY2(after.sound, qPrintable(after.problem));
        QCOMPARE(after.freePages, 0);
        QVERIFY(temporaries(m_env->scratchFolder()).isEmpty());
        // The compacted file opens as a collection.
        QVERIFY(m_file->openFile(path, *m_questions).opened());
    }

    // Rows of every kind of value under every kind of index: a sound file is never called damaged.
    void soundIndexesOfEveryKindPass() {
        const QString path = m_env->newCollection(QStringLiteral("kinds.ksv"));
        {
            Database db;
            db.open(path);
            addMovies(db, 1, 50);
            for (const char* sql :
                 {"CREATE TABLE \"Odd \"\"name\" (id INTEGER PRIMARY KEY, r REAL, t TEXT COLLATE NOCASE, "
                  "b BLOB, n NUMERIC, \"x'y\")",
                  "CREATE INDEX \"i 'r'\" ON \"Odd \"\"name\"(r DESC, t)",
                  "CREATE INDEX i_t ON \"Odd \"\"name\"(t COLLATE BINARY, b, n)",
                  "CREATE INDEX i_q ON \"Odd \"\"name\"(\"x'y\")",
                  "CREATE TABLE Keyed (a TEXT, b INTEGER, c, UNIQUE (a, b))",
                  "CREATE INDEX k_expr ON Keyed(lower(a))", "CREATE INDEX k_part ON Keyed(c) WHERE c > 2"})
                db.execute(QString::fromLatin1(sql));
            Transaction t(db);
            for (int i = 0; i < 400; ++i) {
                const QVariant r = i % 3 == 0 ? QVariant(i) : i % 3 == 1 ? QVariant(i + 0.25) : QVariant();
                const QVariant n = i % 2 ? QVariant(QString::number(i)) : QVariant(i * 1.5);
                db.execute(QStringLiteral(
                               "INSERT INTO \"Odd \"\"name\" (r, t, b, n, \"x'y\") VALUES (?, ?, ?, ?, ?)"),
                           {r, QStringLiteral("Äb %1").arg(i % 7), QByteArray(i % 5, char(i)), n, i % 4});
                db.execute(QStringLiteral("INSERT INTO Keyed VALUES (?, ?, ?)"),
                           {QStringLiteral("k%1").arg(i % 9), i, i % 5});
            }
            t.commit();
        }
        const Maintenance::Report report = Maintenance::check(path);
        QVERIFY2(report.sound, qPrintable(report.problem));
    }

    void unsoundFilesAreReportedAndLeftAlone_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("says");
        QTest::newRow("damaged pages") << "pages"
                                       << "damaged";
        // Sound pages, but an index that no longer matches its table: only the full check sees it,
        // through the engine's own lookups where the index names the row id column, else by row sums.
        QTest::newRow("index out of step") << "index"
                                           << "missing from index";
        QTest::newRow("index of another column") << "index column"
                                                 << "index ix_Filmer_MovBandNr does not match table Filmer";
        // The free list claims a page a table uses: only the whole file's page count sees it.
        QTest::newRow("free list") << "freelist"
                                   << "damaged";
        QTest::newRow("not a database") << "text"
                                        << "not a Kestrova collection";
        QTest::newRow("no System row") << "system"
                                       << "no System row";
        QTest::newRow("newer version") << "newer"
                                       << "v9.0.0";
        QTest::newRow("missing") << "missing"
                                 << "does not exist";
    }
    void unsoundFilesAreReportedAndLeftAlone() {
        QFETCH(QString, damage);
        QFETCH(QString, says);
        const QString path = m_env->newCollection(QStringLiteral("bad.ksv"));
        {
            Database db;
            db.open(path);
            addMovies(db, 1, 600, 240);
            if (damage == u"system")
                db.execute(QStringLiteral("DELETE FROM System"));
            if (damage == u"newer")
                db.execute(QStringLiteral("UPDATE System SET SysVersion='v9.0.0'"));
        }
        QFile f(path);
        if (damage == u"pages") {
            // Garbage over the middle of the file, where the movies' pages are.
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(f.size() / 2);
            f.write(QByteArray(3 * 16384, '\xA5'));
            f.close();
        } else if (damage == u"text") {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("Title;Year\nOne;1999\n");
            f.close();
        } else if (damage == u"missing") {
            QVERIFY(f.remove());
        } else if (damage == u"freelist") {
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(32);
            f.write(QByteArray("\0\0\0\2\0\0\0\1", 8)); // trunk page 2, one free page
            f.close();
        } else if (damage.startsWith(u"index")) {
            // The index's entries stay those of MovBandNr while the schema names another column.
            const QByteArray sql = "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = "
                                   "replace(sql, '\"MovBandNr\"', '\"" +
                                   QByteArray(damage == u"index" ? "MovFilmNr" : "MovFilmNamn") +
                                   "\"') WHERE name = 'ix_Filmer_MovBandNr'";
            sqlite3* raw = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
            const int rc = sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr);
            sqlite3_close(raw);
            QCOMPARE(rc, SQLITE_OK);
        }
        const QByteArray before = bytes(path);
        const Maintenance::Report report = Maintenance::check(path);
        QVERIFY(!report.sound);
        QVERIFY2(report.problem.contains(says), qPrintable(report.problem));
        try {
            Maintenance::compact(path);
            QFAIL("an unsound file was compacted");
        } catch (const KestrovaError& e) {
            QVERIFY2(e.description().contains(says), qPrintable(e.description()));
        }
        QCOMPARE(bytes(path), before);
        QVERIFY(!QFile::exists(m_env->home() + QStringLiteral("/Backup/compact_bad.ksv")));
        QVERIFY(temporaries(m_env->scratchFolder()).isEmpty());
    }

    // A file open in Kestrova, a read-only one, or one another program writes: refused, unchanged.
    void filesInUseOrReadOnlyAreNotCompacted() {
        openMine();
        const QString mine = m_env->scratch(QStringLiteral("Mine.ksv"));
        QVERIFY_THROWS_EXCEPTION(KestrovaError, Maintenance::compact(mine));

        const QString other = m_env->newCollection(QStringLiteral("other.ksv"));
        const QByteArray before = bytes(other);
        QVERIFY(QFile::setPermissions(other, QFileDevice::ReadOwner));
        QVERIFY_THROWS_EXCEPTION(KestrovaError, Maintenance::compact(other));
        QVERIFY(QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        {
            Database writer;
            Database::Options o;
            o.exclusive = false;
            writer.open(other, o);
            Transaction t(writer);
            writer.execute(QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (1, 'W')"));
            try {
                Maintenance::compact(other);
                QFAIL("a file in use was compacted");
            } catch (const KestrovaError& e) {
                QCOMPARE(e.number(), ErrorNumber::FileInUse);
            }
        }
        // The writer's own rollback moves the header's change counter; nothing else changed.
        QCOMPARE(bytes(other).size(), before.size());
        QCOMPARE(movies(other), 0);
        QVERIFY(!QFile::exists(m_env->home() + QStringLiteral("/Backup/compact_other.ksv")));
    }
};

QTEST_GUILESS_MAIN(tst_Backups)
#include "tst_Backups.moc"

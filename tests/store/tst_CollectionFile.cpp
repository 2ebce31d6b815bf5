#include "mainwindow/WindowCollection.h"
#include "store/AtomicFile.h"
#include "store/CollectionVersion.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kestrova;

namespace {

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString recent(int n) {
    return Settings::read(QStringLiteral("Settings"), QStringLiteral("Recent%1").arg(n));
}

} // namespace

// The collection file lifecycle through real files: a program folder, collection files, the prompter.
class tst_CollectionFile : public QObject {
    Q_OBJECT

    TestEnvironment* m_env = nullptr;
    ScriptedPrompter* m_prompter = nullptr;
    PlainCollectionHost* m_host = nullptr;
    WindowCollection* m_file = nullptr;

    // A collection file at a scratch path with one movie and the given format version.
    QString collection(const QString& name, const QString& title,
                       const QString& version = QStringLiteral("v2.7.7")) {
        const QString path = m_env->newCollection(name);
        Database db;
        db.open(path);
        db.execute(QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (1, ?)"), {title});
        db.execute(QStringLiteral("UPDATE System SET SysVersion=? WHERE SysID=1"), {version});
        return path;
    }

    QStringList titles() {
        const QueryResult r =
            m_file->db().query(QStringLiteral("SELECT MovFilmNamn FROM Filmer ORDER BY MovFilmNr"));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(0, i);
        return out;
    }

    void addMovie(int nr, const QString& title) {
        m_file->db().execute(QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (?, ?)"),
                             {nr, title});
        m_file->setChanged();
    }

    QString home(const QString& name) const { return QDir(m_env->home()).filePath(name); }

    bool messageShown(const QString& part) const { return m_prompter->shown(part); }

private slots:
    void init() {
        m_env = new TestEnvironment;
        m_prompter = new ScriptedPrompter;
        m_host = new PlainCollectionHost;
        m_file = new WindowCollection(*m_host);
        QVERIFY(m_file->acquireInstanceLock());
        m_file->New();
        QVERIFY(m_prompter->calls.isEmpty());
    }
    void cleanup() {
        QVERIFY2(m_prompter->unexpected.isEmpty(), qPrintable(m_prompter->unexpected.join(u'|')));
        QVERIFY2(m_prompter->allAnswersUsed(), "a scripted answer was never asked for");
        m_file->closeAtExit();
        QVERIFY(!QFile::exists(home(QStringLiteral("run.dat"))));
        delete m_file;
        delete m_host;
        delete m_prompter;
        delete m_env;
        AtomicFile::setBeforeRenameHook({});
    }

    void newCollectionFromTheTemplate() {
        QVERIFY(m_file->isConnected());
        QVERIFY(QFile::exists(home(QStringLiteral("run.dat"))));
        QCOMPARE(m_file->gstrDatabaseName, QStringLiteral("noname.ksv"));
        QCOMPARE(m_file->gstrDatabasePath, home(QStringLiteral("User")));
        QCOMPARE(m_host->windowTitle(), QStringLiteral("QEL Software - Kestrova v2.7.7 - [noname.ksv]"));
        QVERIFY(!m_host->saveEnabled());
        QVERIFY(titles().isEmpty());
        // A change marks the title and enables Save; New then asks first.
        addMovie(1, QStringLiteral("Draft"));
        QCOMPARE(m_host->windowTitle(), QStringLiteral("QEL Software - Kestrova v2.7.7 - [noname.ksv] *"));
        QVERIFY(m_host->saveEnabled());
        m_prompter->answer(Prompter::Answer::Cancel);
        m_file->New();
        QCOMPARE(m_prompter->texts().last(),
                 QStringLiteral("Do you want to save the database before you start a new?"));
        QCOMPARE(titles(), QStringList{QStringLiteral("Draft")});
        m_prompter->answer(Prompter::Answer::No);
        m_file->New();
        QVERIFY(titles().isEmpty());
        QVERIFY(!m_host->saveEnabled());
    }

    void openKeepsTheFileAndMakesABackup() {
        const QString a = collection(QStringLiteral("alpha.ksv"), QStringLiteral("Alpha's"));
        const QByteArray before = bytes(a);
        QCOMPARE(m_file->OpenChosenFile(a), int(CollectionFile::Opened));
        QCOMPARE(titles(), QStringList{QStringLiteral("Alpha's")});
        QCOMPARE(bytes(home(QStringLiteral("Backup/jic_alpha.ksv"))), before);
        QCOMPARE(m_file->gstrDatabaseName, QStringLiteral("alpha.ksv"));
        QCOMPARE(m_file->gstrDatabasePath, m_env->scratchFolder());
        QCOMPARE(m_host->windowTitle(), QStringLiteral("QEL Software - Kestrova v2.7.7 - [alpha.ksv]"));
        QCOMPARE(recent(1), a);
        QVERIFY(!QFile::exists(home(QStringLiteral("temp.dat"))));
        // Working on the copy leaves the file alone until Save.
        addMovie(2, QStringLiteral("Beta"));
        QCOMPARE(bytes(a), before);
        m_file->Save();
        QVERIFY(m_file->isConnected());
        QVERIFY(!m_host->saveEnabled());
        QVERIFY(!m_file->gblnDatabaseChanged);
        QCOMPARE(m_host->windowTitle(), QStringLiteral("QEL Software - Kestrova v2.7.7 - [alpha.ksv]"));
        Database check;
        check.open(a);
        QCOMPARE(check.scalar(QStringLiteral("SELECT COUNT(*) FROM Filmer")).toInt(), 2);
    }

    void saveOfANewCollectionAsksForAName() {
        addMovie(1, QStringLiteral("Gamma"));
        // A cancelled name keeps the changes marked.
        m_prompter->choose(QString());
        m_file->Save();
        QVERIFY(m_file->gblnDatabaseChanged);
        QCOMPARE(m_prompter->calls.last().kind, QStringLiteral("saveFile"));
        QCOMPARE(m_prompter->calls.last().folder, home(QStringLiteral("User")));

        m_prompter->choose(m_env->scratch(QStringLiteral("gamma")));
        m_file->Save();
        const QString target = m_env->scratch(QStringLiteral("gamma.ksv"));
        QVERIFY(QFile::exists(target));
        QCOMPARE(m_file->gstrDatabaseName, QStringLiteral("gamma.ksv"));
        QCOMPARE(recent(1), target);
        QVERIFY(!m_file->gblnDatabaseChanged);
        QCOMPARE(m_host->windowTitle(), QStringLiteral("QEL Software - Kestrova v2.7.7 - [gamma.ksv]"));
    }

    void saveAsAppliesTheExtensionRule_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "movies"
                                      << "movies.ksv";
        QTest::newRow("other extension") << "movies.txt"
                                         << "movies.ksv";
        QTest::newRow("two dots") << "my.movies.bak"
                                  << "my.movies.ksv";
        QTest::newRow("already .ksv") << "movies.ksv"
                                      << "movies.ksv";
    }
    void saveAsAppliesTheExtensionRule() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QVERIFY(m_file->SaveAs(m_env->scratchFolder(), typed));
        QVERIFY(QFile::exists(m_env->scratch(written)));
        QCOMPARE(QDir(m_env->scratchFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        QCOMPARE(m_file->gstrDatabaseName, written);
    }

    void replaceQuestionNoWritesNothing() {
        const QString existing = collection(QStringLiteral("keep.ksv"), QStringLiteral("Keep"));
        const QByteArray before = bytes(existing);
        addMovie(1, QStringLiteral("New work"));
        m_prompter->answer(Prompter::Answer::No);
        QVERIFY(!m_file->SaveAs(m_env->scratchFolder(), QStringLiteral("keep")));
        QCOMPARE(m_prompter->texts().last(), QStringLiteral("Do you want to replace keep ?"));
        QCOMPARE(bytes(existing), before);
        QVERIFY(m_file->isConnected());
        QVERIFY(m_file->gblnDatabaseChanged);
        QCOMPARE(titles(), QStringList{QStringLiteral("New work")});
        // Yes replaces it.
        m_prompter->answer(Prompter::Answer::Yes);
        QVERIFY(m_file->SaveAs(m_env->scratchFolder(), QStringLiteral("keep")));
        QVERIFY(bytes(existing) != before);
    }

    void aReadOnlyFileIsNotSavedAndNothingIsLost() {
        const QString a = collection(QStringLiteral("ro.ksv"), QStringLiteral("Alpha"));
        QCOMPARE(m_file->OpenChosenFile(a), int(CollectionFile::Opened));
        addMovie(2, QStringLiteral("Unsaved"));
        QVERIFY(QFile::setPermissions(a, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = bytes(a);
        m_file->Save();
        QVERIFY(!m_prompter->calls.isEmpty());
        QCOMPARE(m_prompter->calls.last().title, QStringLiteral("Error"));
        QVERIFY(messageShown(
            QStringLiteral("Probable cause: ksv-file is read-only.\nSolution: Make sure the ksv-file "
                           "is writable.\n\nfrmMain_mnuArkiv_SparaProjekt_Click")));
        QCOMPARE(bytes(a), before);
        QVERIFY(m_file->isConnected());
        QVERIFY(m_file->gblnDatabaseChanged);
        QCOMPARE(titles(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Unsaved")}));
        QFile::setPermissions(a, QFile::ReadOwner | QFile::WriteOwner);
    }

    void anInterruptedSaveLeavesTheOldFile() {
        const QString a = collection(QStringLiteral("crash.ksv"), QStringLiteral("Alpha"));
        QCOMPARE(m_file->OpenChosenFile(a), int(CollectionFile::Opened));
        addMovie(2, QStringLiteral("Unsaved"));
        const QByteArray before = bytes(a);
        AtomicFile::setBeforeRenameHook([](const QString&) {
            throw KestrovaError(ErrorNumber::PathFileAccess, QStringLiteral("No space left on device"));
        });
        m_file->Save();
        AtomicFile::setBeforeRenameHook({});
        QCOMPARE(bytes(a), before);
        QCOMPARE(QDir(m_env->scratchFolder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"crash.ksv"});
        QVERIFY(m_file->gblnDatabaseChanged);
        QCOMPARE(titles().size(), 2);
        m_file->Save();
        QVERIFY(!m_file->gblnDatabaseChanged);
        Database check;
        check.open(a);
        QCOMPARE(check.scalar(QStringLiteral("SELECT COUNT(*) FROM Filmer")).toInt(), 2);
    }

    void refusedFilesKeepThePreviousCollection_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("result");
        QTest::newRow("newer version")
            << "v3.0.0"
            << "You can not open files that are saved with a newer version." << int(CollectionFile::Refused);
        QTest::newRow("unknown version")
            << "banana"
            << "You can not open files that are saved with a newer version." << int(CollectionFile::Refused);
        QTest::newRow("not a database") << "garbage"
                                        << "Couldn't open database." << int(CollectionFile::Refused);
        QTest::newRow("no System table")
            << "nosystem"
            << "The file might be damaged or wrong format." << int(CollectionFile::Refused);
        QTest::newRow("truncated") << "truncated"
                                   << "Couldn't open database." << int(CollectionFile::Refused);
        QTest::newRow("missing") << "missing"
                                 << "Couldn't open database." << int(CollectionFile::Refused);
    }
    void refusedFilesKeepThePreviousCollection() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(int, result);
        const QString a = collection(QStringLiteral("alpha.ksv"), QStringLiteral("Alpha"));
        QCOMPARE(m_file->OpenChosenFile(a), int(CollectionFile::Opened));
        addMovie(2, QStringLiteral("Unsaved"));

        QString other = m_env->scratch(QStringLiteral("other.ksv"));
        if (kind.startsWith(u'v') || kind == u"banana") {
            other = collection(QStringLiteral("other.ksv"), QStringLiteral("Other"), kind);
        } else if (kind == u"garbage") {
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a collection at all");
        } else if (kind == u"nosystem") {
            Database db;
            Database::Options o;
            o.create = true;
            db.open(other, o);
            db.executeScript(QStringLiteral("CREATE TABLE Filmer (MovFilmNr INTEGER)"));
        } else if (kind == u"truncated") {
            const QByteArray full = bytes(collection(QStringLiteral("full.ksv"), QStringLiteral("Full")));
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(full.left(full.size() / 3));
        }
        const QByteArray otherBefore = bytes(other);

        QCOMPARE(m_file->OpenChosenFile(other), result);
        QVERIFY2(messageShown(message), qPrintable(m_prompter->texts().join(u'|')));
        QCOMPARE(titles(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Unsaved")}));
        QCOMPARE(m_file->gstrDatabaseName, QStringLiteral("alpha.ksv"));
        // The unsaved changes of the previous collection stay marked.
        QVERIFY(m_file->gblnDatabaseChanged);
        QVERIFY(m_host->windowTitle().endsWith(QStringLiteral("[alpha.ksv] *")));
        QCOMPARE(recent(1), a);
        QCOMPARE(bytes(other), otherBefore);
        QVERIFY(!QFile::exists(home(QStringLiteral("temp.dat"))));
    }

    void olderVersionCancelledOrNotYetConvertible() {
        const QString a = collection(QStringLiteral("alpha.ksv"), QStringLiteral("Alpha"));
        QCOMPARE(m_file->OpenChosenFile(a), int(CollectionFile::Opened));
        const QString old =
            collection(QStringLiteral("old.ksv"), QStringLiteral("Old"), QStringLiteral("v2.6.0"));
        const QByteArray oldBytes = bytes(old);

        m_prompter->answer(Prompter::Answer::Cancel);
        QCOMPARE(m_file->OpenChosenFile(old), int(CollectionFile::Declined));
        QCOMPARE(m_prompter->texts().last(),
                 QStringLiteral("The database is saved with an earlier version of Kestrova. (v2.6.0)\n"
                                "When you save the database it will be saved with the new format."));
        QCOMPARE(bytes(home(QStringLiteral("Backup/jic_old.ksv"))), oldBytes);
        QCOMPARE(bytes(home(QStringLiteral("Backup/v2.6.0/old.ksv"))), oldBytes);
        QCOMPARE(titles(), QStringList{QStringLiteral("Alpha")});
        QCOMPARE(m_file->gstrDatabaseName, QStringLiteral("alpha.ksv"));
        QVERIFY(m_host->initNy);
        QVERIFY(!m_file->gblnDatabaseChanged);

        // OK without a converter: said so, and nothing changes.
        m_prompter->answer(Prompter::Answer::Ok);
        QCOMPARE(m_file->OpenChosenFile(old), int(CollectionFile::Declined));
        QVERIFY(messageShown(QStringLiteral("Conversion of older collection files is not available")));
        QCOMPARE(titles(), QStringList{QStringLiteral("Alpha")});
        QCOMPARE(bytes(old), oldBytes);
    }

    void olderVersionConvertedIsMarkedChanged() {
        const QString old =
            collection(QStringLiteral("old.ksv"), QStringLiteral("Old"), QStringLiteral("v2.7.6"));
        QString convertedFrom;
        m_file->setConverter([&](CollectionFile& f, const QString& version, CollectionQuestions&) {
            convertedFrom = version;
            // The old working copy is connected as "upgrade"; a converter builds the new one.
            const QString src = f.db().path();
            f.ADOLogout();
            AtomicFile::copy(src, f.runFile());
            f.ADOLogin(QStringLiteral("run"));
            SparaVersionsNr(f.db());
            return true;
        });
        m_prompter->answer(Prompter::Answer::Ok);
        QCOMPARE(m_file->OpenChosenFile(old), int(CollectionFile::Opened));
        QCOMPARE(convertedFrom, QStringLiteral("v2.7.6"));
        QVERIFY(messageShown(QStringLiteral("The unmodified database backup is stored here:\n") +
                             home(QStringLiteral("Backup/v2.7.6/old.ksv"))));
        QCOMPARE(m_host->windowTitle(), QStringLiteral("QEL Software - Kestrova v2.7.7 - [old.ksv] *"));
        QVERIFY(m_file->gblnDatabaseChanged);
        QCOMPARE(recent(1), old);
    }

    void aFailingConversionBringsBackThePreviousCollection() {
        const QString a = collection(QStringLiteral("alpha.ksv"), QStringLiteral("Alpha"));
        QCOMPARE(m_file->OpenChosenFile(a), int(CollectionFile::Opened));
        addMovie(2, QStringLiteral("Unsaved"));
        const QString old =
            collection(QStringLiteral("old.ksv"), QStringLiteral("Old"), QStringLiteral("v2.5.1"));
        const QByteArray oldBytes = bytes(old);
        m_file->setConverter([](CollectionFile&, const QString&, CollectionQuestions&) -> bool {
            throw KestrovaError(ErrorNumber::Database, QStringLiteral("UNIQUE constraint failed"));
        });
        m_prompter->answer(Prompter::Answer::Ok);
        QCOMPARE(m_file->OpenChosenFile(old), int(CollectionFile::Refused));
        QVERIFY(messageShown(QStringLiteral("UNIQUE constraint failed")));
        QCOMPARE(titles(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Unsaved")}));
        QCOMPARE(m_file->gstrDatabaseName, QStringLiteral("alpha.ksv"));
        QVERIFY(m_file->gblnDatabaseChanged);
        QCOMPARE(bytes(old), oldBytes);
        QVERIFY(!QFile::exists(home(QStringLiteral("upgrade.dat"))));
        QVERIFY(!m_host->initNy);
    }

    void recentFiles() {
        QStringList paths;
        for (int i = 1; i <= 9; ++i)
            paths << collection(QStringLiteral("c%1.ksv").arg(i), QStringLiteral("Movie %1").arg(i));
        for (const QString& p : paths)
            QCOMPARE(m_file->OpenChosenFile(p), int(CollectionFile::Opened));
        // Nine opened: the last eight, newest first.
        for (int i = 1; i <= 8; ++i)
            QCOMPARE(recent(i), paths[9 - i]);
        QCOMPARE(m_host->recent.size(), 8);
        QCOMPARE(m_host->recent[0].caption, QStringLiteral("&1  ") + paths[8]);

        // The third moves to the top; the first two move down one, the rest stay.
        QCOMPARE(m_file->mnuRecent(3), int(CollectionFile::Opened));
        QCOMPARE(titles(), QStringList{QStringLiteral("Movie 7")});
        QCOMPARE((QStringList{recent(1), recent(2), recent(3), recent(4)}),
                 (QStringList{paths[6], paths[8], paths[7], paths[5]}));

        // A moved file: text 170, taken off the menu, the rest renumbered without a gap.
        QVERIFY(QFile::remove(paths[8]));
        QCOMPARE(m_file->OpenRecent(2), int(CollectionFile::Refused));
        QCOMPARE(m_prompter->texts().last(), QStringLiteral("Couldn't find the file"));
        QCOMPARE(recent(2), QString());
        QCOMPARE(m_host->recent.size(), 7);
        QCOMPARE(m_host->recent[1].caption, QStringLiteral("&2  ") + paths[7]);
        QCOMPARE(m_host->recent[1].slot, 3);
        QCOMPARE(titles(), QStringList{QStringLiteral("Movie 7")});
    }

    void recentPathsStoredWithBackslashes() {
        const QString a = collection(QStringLiteral("win.ksv"), QStringLiteral("Windows"));
        QString stored = a;
        stored.replace(u'/', QStringLiteral("\\\\"));
        Settings::save(QStringLiteral("Settings"), QStringLiteral("Recent1"), stored);
        QCOMPARE(m_file->OpenRecent(1), int(CollectionFile::Opened));
        QCOMPARE(titles(), QStringList{QStringLiteral("Windows")});
        QCOMPARE(recent(1), a);
        QCOMPARE(recent(2), QString());
    }

    void askingToSaveBeforeReplacing() {
        addMovie(1, QStringLiteral("Work"));
        // Yes, then a cancelled name: the caller must stop.
        m_prompter->answer(Prompter::Answer::Yes);
        m_prompter->choose(QString());
        QVERIFY(!m_file->KollaOmSparaProjekt(QStringLiteral("Save first?")));
        m_prompter->answer(Prompter::Answer::Cancel);
        QVERIFY(!m_file->KollaOmSparaProjekt(QStringLiteral("Save first?")));
        m_prompter->answer(Prompter::Answer::No);
        QVERIFY(m_file->KollaOmSparaProjekt(QStringLiteral("Save first?")));
        m_prompter->answer(Prompter::Answer::Yes);
        m_prompter->choose(m_env->scratch(QStringLiteral("work.ksv")));
        QVERIFY(m_file->KollaOmSparaProjekt(QStringLiteral("Save first?")));
        QVERIFY(QFile::exists(m_env->scratch(QStringLiteral("work.ksv"))));
    }

    void aSecondInstanceIsRefused() {
        const QByteArray run = bytes(home(QStringLiteral("run.dat")));
        PlainCollectionHost otherHost;
        WindowCollection other(otherHost);
        QVERIFY(!other.acquireInstanceLock());
        QVERIFY(messageShown(QStringLiteral("already running")));
        other.closeAtExit();
        QCOMPARE(bytes(home(QStringLiteral("run.dat"))), run);
    }
};

QTEST_GUILESS_MAIN(tst_CollectionFile)
#include "tst_CollectionFile.moc"

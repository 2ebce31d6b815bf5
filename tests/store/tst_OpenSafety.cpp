#include "mainwindow/WindowCollection.h"
#include "store/AtomicFile.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <sys/mount.h>
#include <thread>

using namespace kestrova;

namespace {

QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// One value read from a collection file as another reader would, without holding it.
QVariant readFrom(const QString& path, const QString& sql) {
    Database db;
    Database::Options o;
    o.readOnly = true;
    o.exclusive = false;
    db.open(path, o);
    return db.scalar(sql);
}

// A journal is hot (rolled back by the next reader) once its header carries the magic: SQLite writes
// it when the journal is synced, before the first page of the file itself changes.
bool journalIsHot(const QString& path) {
    QFile journal(path + QStringLiteral("-journal"));
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    return journal.open(QIODevice::ReadOnly) && journal.read(8) == magic;
}

QString integrity(const QString& path) {
    return readFrom(path, QStringLiteral("PRAGMA integrity_check")).toString();
}

int movieCount(const QString& path) {
    return readFrom(path, QStringLiteral("SELECT COUNT(*) FROM Filmer")).toInt();
}

QStringList ourTemporaries(const QString& folder) {
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (AtomicFile::isOurTemporary(name))
            out << name;
    }
    return out;
}

// The child mode of this program: starts writing a file through AtomicFile, says so, and waits to be
// killed half-way, as a program killed during a save or an export would be.
int writeUntilKilled(const QString& target) {
    AtomicFile::writeWith(target, [](const QString& temp) {
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly))
            std::exit(3);
        f.write(QByteArray(1 << 16, 'x'));
        f.flush();
        std::printf("writing\n");
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    return 0;
}

// A small memory file system, where this machine allows mounting one (root).
struct SmallDisk {
    QString at;
    bool mounted = false;
    SmallDisk(const QString& mountPoint, const char* options) : at(mountPoint) {
        QDir().mkpath(at);
        mounted = ::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, options) == 0;
    }
    ~SmallDisk() {
        if (mounted)
            ::umount2(QFile::encodeName(at).constData(), MNT_DETACH);
    }
};

} // namespace

// Opening and saving a collection file that other programs (or a damaged disk) may touch.
class tst_OpenSafety : public QObject {
    Q_OBJECT

    TestEnvironment* m_env = nullptr;
    ScriptedPrompter* m_prompter = nullptr;
    PlainCollectionHost* m_host = nullptr;
    WindowCollection* m_file = nullptr;

    QString collection(const QString& name, int movies) {
        const QString path = m_env->newCollection(name);
        Database db;
        db.open(path);
        Transaction t(db);
        for (int i = 1; i <= movies; ++i)
            db.execute(QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (?, ?)"),
                       {i, QStringLiteral("Movie %1").arg(i)});
        t.commit();
        return path;
    }

    int workingCount() { return m_file->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Filmer")).toInt(); }

    void addMovie(int nr, const QString& comment = {}) {
        m_file->db().execute(
            QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn, MovKommentar1) VALUES (?, ?, ?)"),
            {nr, QStringLiteral("Added %1").arg(nr), comment});
        m_file->setChanged();
    }

    // The open collection is the new, empty one of init() with its one unsaved movie.
    void verifyPreviousKept() {
        QVERIFY(m_file->isConnected());
        QCOMPARE(m_file->gstrDatabaseName, QStringLiteral("noname.ksv"));
        QCOMPARE(workingCount(), 1);
        QVERIFY(m_file->gblnDatabaseChanged);
    }

    QProcess* startImport(const QString& ksv, int lines) {
        const QString csv = m_env->scratch(QStringLiteral("many.csv"));
        QFile f(csv);
        if (!f.open(QIODevice::WriteOnly))
            return nullptr;
        QByteArray data;
        for (int i = 0; i < lines; ++i)
            data +=
                "Imported title " + QByteArray::number(i) + ";" + QByteArray::number(1990 + i % 30) + "\r\n";
        f.write(data);
        f.close();
        auto* p = new QProcess(this);
        p->start(QStringLiteral(KESTROVA_CLI), {QStringLiteral("import-csv"), ksv, csv,
                                                QStringLiteral("--map"), QStringLiteral("movFilmNamn=1")});
        return p;
    }

private slots:
    void init() {
        m_env = new TestEnvironment;
        m_prompter = new ScriptedPrompter;
        m_host = new PlainCollectionHost;
        m_file = new WindowCollection(*m_host);
        QVERIFY(m_file->acquireInstanceLock());
        m_file->New();
        addMovie(1);
    }
    void cleanup() {
        QVERIFY2(m_prompter->unexpected.isEmpty(), qPrintable(m_prompter->unexpected.join(u'|')));
        QVERIFY2(m_prompter->allAnswersUsed(), "a scripted answer was never asked for");
        m_file->closeAtExit();
        delete m_file;
        delete m_host;
        delete m_prompter;
        delete m_env;
        AtomicFile::setBeforeRenameHook({});
    }

    // Another program writes the file (a long import), then is killed half-way: the window never
    // loads a torn copy, and what it saves is a sound file.
    void anotherProgramWritingTheFile() {
        const QString path = collection(QStringLiteral("shared.ksv"), 3);
        std::unique_ptr<QProcess> writer(startImport(path, 300000));
        QVERIFY(writer && writer->waitForStarted());
        // The import's transaction has begun once its journal exists.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path + QStringLiteral("-journal")), 60000);

        const int result = m_file->OpenChosenFile(path);
        if (result == CollectionFile::Refused) {
            QVERIFY(m_prompter->shown(QStringLiteral("in use by another program")));
            QVERIFY(!m_prompter->shown(QStringLiteral("damaged")));
            verifyPreviousKept();
        } else {
            // Had the import finished first, the copy holds all of it, never a part.
            QCOMPARE(result, int(CollectionFile::Opened));
            QCOMPARE(m_file->db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                     QStringLiteral("ok"));
            QVERIFY(workingCount() == 3 || workingCount() == 300003);
            QFAIL("the import ended before the open; make the import longer");
        }

        // Killed mid-transaction once it has written into the file: a hot journal is left beside it.
        QTRY_VERIFY_WITH_TIMEOUT(journalIsHot(path), 60000);
        QCOMPARE(writer->state(), QProcess::Running);
        ::kill(pid_t(writer->processId()), SIGKILL);
        QVERIFY(writer->waitForFinished());
        QVERIFY(QFile::exists(path + QStringLiteral("-journal")));

        m_prompter->clear();
        QCOMPARE(m_file->OpenChosenFile(path), int(CollectionFile::Opened));
        QCOMPARE(m_file->db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        QCOMPARE(workingCount(), 3); // the unfinished import rolled back
        addMovie(4);
        m_file->Save();
        QVERIFY(!m_file->gblnDatabaseChanged);
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
        QCOMPARE(integrity(path), QStringLiteral("ok"));
        QCOMPARE(movieCount(path), 4);
    }

    // Files that are not sound collections are refused with their reason; neither they nor the
    // open collection change.
    void hostileFilesAreRefused_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("trigger")
            << QStringLiteral("CREATE TRIGGER t AFTER INSERT ON Filmer BEGIN DELETE FROM Filmer; END")
            << QStringLiteral("trigger named \"t\"");
        QTest::newRow("view named like a table")
            << QStringLiteral("DROP TABLE Genre; CREATE VIEW Genre AS SELECT 1 AS GenID, 'x' AS GenNamn")
            << QStringLiteral("view named \"Genre\"");
        QTest::newRow("missing table")
            << QStringLiteral("DROP TABLE Genre") << QStringLiteral("table Genre is missing");
        QTest::newRow("missing column")
            << QStringLiteral("ALTER TABLE Filmer DROP COLUMN MovKommentar1")
            << QStringLiteral("column MovKommentar1 of the table Filmer is missing");
        QTest::newRow("damaged pages") << QString() << QStringLiteral("damaged");
    }
    void hostileFilesAreRefused() {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        const QString path = collection(QStringLiteral("hostile.ksv"), 40);
        if (!damage.isEmpty()) {
            Database db;
            db.open(path);
            db.executeScript(damage);
        } else {
            // Three pages of random bytes in the middle of the file.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 pageSize = 4096, pages = f.size() / pageSize;
            QRandomGenerator random(7);
            for (qint64 page : {pages / 3, pages / 2, pages - 2}) {
                QByteArray noise(pageSize, 0);
                for (char& c : noise)
                    c = char(random.bounded(256));
                f.seek(page * pageSize);
                f.write(noise);
            }
        }
        const QByteArray before = digest(path);
        QCOMPARE(m_file->OpenChosenFile(path), int(CollectionFile::Refused));
        QVERIFY2(m_prompter->shown(reason), qPrintable(m_prompter->texts().join(u'|')));
        QCOMPARE(digest(path), before);
        verifyPreviousKept();
    }

    // A statement that would run a trigger stored in a file is refused instead of running it.
    void storedTriggersNeverRun() {
        const QString path = collection(QStringLiteral("trigger.ksv"), 1);
        Database db;
        db.open(path);
        db.executeScript(
            QStringLiteral("CREATE TRIGGER t AFTER INSERT ON Filmer BEGIN DELETE FROM Filmer; END"));
        QVERIFY_THROWS_EXCEPTION(KestrovaError,
                                 db.execute(QStringLiteral("INSERT INTO Filmer (MovFilmNr) VALUES (2)")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Filmer")).toInt(), 1);
    }

    // Save asks before it replaces a file that another program changed since it was opened.
    void saveAsksWhenTheFileChangedOnDisk() {
        const QString path = collection(QStringLiteral("changed.ksv"), 2);
        QCOMPARE(m_file->OpenChosenFile(path), int(CollectionFile::Opened));
        addMovie(3);
        {
            Database other;
            other.open(path);
            other.execute(QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (9, 'Theirs')"));
        }
        const QByteArray theirs = digest(path);
        m_prompter->answer(Prompter::Answer::No);
        m_file->Save();
        QVERIFY(m_prompter->shown(QStringLiteral("has been changed by another program")));
        QCOMPARE(digest(path), theirs);
        QVERIFY(m_file->gblnDatabaseChanged);

        m_prompter->clear();
        m_prompter->answer(Prompter::Answer::Yes);
        m_file->Save();
        QVERIFY(!m_file->gblnDatabaseChanged);
        QCOMPARE(movieCount(path), 3);

        // Our own save is not "another program".
        m_prompter->clear();
        addMovie(4);
        m_file->Save();
        QVERIFY(m_prompter->calls.isEmpty());
        QCOMPARE(movieCount(path), 4);
    }

    // Saving through a symbolic link writes the file it points to and keeps the link.
    void saveThroughASymbolicLink() {
        const QString real = collection(QStringLiteral("real.ksv"), 1);
        const QString link = m_env->scratch(QStringLiteral("link.ksv"));
        QVERIFY(QFile::link(real, link));
        QCOMPARE(m_file->OpenChosenFile(link), int(CollectionFile::Opened));
        addMovie(2);
        m_file->Save();
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(movieCount(real), 2);
    }

    // A full disk during Save says so; the file and the open changes stay as they were.
    void saveOnAFullDisk() {
        const QString mountPoint = m_env->scratch(QStringLiteral("small"));
        SmallDisk disk(mountPoint, "size=400k");
        if (!disk.mounted)
            QSKIP("tmpfs cannot be mounted here (needs root)");
        const QString path = QDir(mountPoint).filePath(QStringLiteral("full.ksv"));
        QVERIFY(QFile::copy(collection(QStringLiteral("source.ksv"), 2), path));
        QCOMPARE(m_file->OpenChosenFile(path), int(CollectionFile::Opened));
        const QString big(2000, QLatin1Char('x'));
        for (int i = 0; i < 150; ++i)
            addMovie(10 + i, big);
        const QByteArray before = digest(path);
        m_file->Save();
        QVERIFY2(m_prompter->shown(QStringLiteral("the disk is full")),
                 qPrintable(m_prompter->texts().join(u'|')));
        QVERIFY(!m_prompter->shown(QStringLiteral("read-only")));
        QCOMPARE(digest(path), before);
        QVERIFY(m_file->gblnDatabaseChanged);
        QCOMPARE(workingCount(), 152);
        QVERIFY(ourTemporaries(mountPoint).isEmpty());
    }

    // The command line does not import into a file that a window has open (that window's next Save
    // would silently replace the import) unless told to.
    void commandLineImportWhileAWindowHasTheFile() {
        const QString path = collection(QStringLiteral("open.ksv"), 2);
        QCOMPARE(m_file->OpenChosenFile(path), int(CollectionFile::Opened));
        const QString csv = m_env->scratch(QStringLiteral("one.csv"));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Late arrival;2001\r\n");
        f.close();
        const QStringList args{QStringLiteral("import-csv"), path, csv, QStringLiteral("--map"),
                               QStringLiteral("movFilmNamn=1")};
        QProcess p;
        p.start(QStringLiteral(KESTROVA_CLI), args);
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardError().contains("is open in Kestrova"));
        QCOMPARE(movieCount(path), 2);

        p.start(QStringLiteral(KESTROVA_CLI), args + QStringList{QStringLiteral("--force")});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(movieCount(path), 3);
        // ...and the window then asks before its Save replaces it.
        addMovie(3);
        m_prompter->answer(Prompter::Answer::No);
        m_file->Save();
        QVERIFY(m_prompter->shown(QStringLiteral("has been changed by another program")));
        QCOMPARE(movieCount(path), 3);

        // Once the window has let go of it, no refusal.
        m_prompter->clear();
        m_prompter->answer(Prompter::Answer::No); // no save before the new collection
        m_file->New();
        p.start(QStringLiteral(KESTROVA_CLI), args);
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
    }

    // A conversion onto a full disk says so and leaves neither a target nor a temporary file.
    void convertOnAFullDisk() {
        const QString old = m_env->scratch(QStringLiteral("old.ksv"));
        QCOMPARE(QProcess::execute(QStringLiteral(KESTROVA_CLI),
                                   {QStringLiteral("make-old-collection"), QStringLiteral("v2.5.1"), old,
                                    QStringLiteral("200")}),
                 0);
        const QString mountPoint = m_env->scratch(QStringLiteral("small"));
        SmallDisk disk(mountPoint, "size=120k");
        if (!disk.mounted)
            QSKIP("tmpfs cannot be mounted here (needs root)");
        const QString target = QDir(mountPoint).filePath(QStringLiteral("new.ksv"));
        QProcess p;
        p.start(QStringLiteral(KESTROVA_CLI), {QStringLiteral("convert"), old, target});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 1);
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(err.contains("Disk full") || err.contains("disk is full"), err.constData());
        QVERIFY(!err.contains("new2000.dat"));
        QVERIFY(!QFile::exists(target));
        QVERIFY(ourTemporaries(mountPoint).isEmpty());
    }

    // A program killed while writing leaves its temporary file; the next save into that folder
    // removes it, and never one whose writer still runs.
    void staleTemporaryFilesAreRemoved() {
        const QString folder = m_env->scratchFolder();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTROVA_TEST_WRITE_UNTIL_KILLED"),
                   QDir(folder).filePath(QStringLiteral("out.csv")));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), 30000);
        QCOMPARE(child.readLine().trimmed(), QByteArray("writing"));
        QCOMPARE(ourTemporaries(folder).size(), 1);
        // While its writer runs, a save beside it leaves it alone.
        m_prompter->choose(QDir(folder).filePath(QStringLiteral("mine")));
        m_file->Save();
        QCOMPARE(ourTemporaries(folder).size(), 1);

        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        // A file that only looks similar is not ours.
        QFile lookalike(QDir(folder).filePath(QStringLiteral(".notes.txt.tmp")));
        QVERIFY(lookalike.open(QIODevice::WriteOnly));
        lookalike.close();
        addMovie(2);
        m_file->Save();
        QVERIFY(ourTemporaries(folder).isEmpty());
        QVERIFY(lookalike.exists());
        QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("out.csv"))));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("KESTROVA_TEST_WRITE_UNTIL_KILLED"))
        return writeUntilKilled(qEnvironmentVariable("KESTROVA_TEST_WRITE_UNTIL_KILLED"));
    QCoreApplication app(argc, argv);
    tst_OpenSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_OpenSafety.moc"

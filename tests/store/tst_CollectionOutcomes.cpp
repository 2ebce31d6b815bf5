/*
 * Drives the collection store's open, convert, recent-file and save paths against real files on
 * disk, with all questions answered by a fixed-answer object instead of a dialog. Each test gets a
 * fresh environment, a store holding the instance lock and a blank collection. The store is then
 * pointed at files built by the collection helper. The tests check the status and notice returned
 * in each outcome, the questions recorded by the answers, and the bytes left on disk. Cleanup then
 * checks that the scripted prompter was never called.
 */
#include "store/CollectionFile.h"
#include "store/CollectionVersion.h"
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTest>

using namespace kestrova;

namespace {

using Status = OpenOutcome::Status;

// Answers from fixed choices and keeps what it was asked and told: a front end without a window.
class FixedAnswers : public UnattendedQuestions {
public:
    // Returned from every conversion question; rows set it before opening an older file.
    bool convert = false;
    // Returned from every question about a file changed on disk; false keeps the other program's
    // file.
    bool replace = false;
    // Text of each question in the order it was asked; tests count these and match their wording.
    QStringList asked;

    bool convertOldFile(const QString&, const QString& text) override {
        asked << text;
        return convert;
    }
    bool replaceChangedFile(const QString&, const QString& text) override {
        asked << text;
        return replace;
    }
};

// Reads the whole file for before/after comparisons; a file that cannot be opened, including an
// empty path, gives an empty array, so a missing file compares equal to itself.
QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The store's outcomes driven through real files with no prompter in the way: every question goes to
// the caller's answers, everything to tell comes back in the outcome, and nothing reaches a dialog.
class tst_CollectionOutcomes : public QObject {
    Q_OBJECT

    TestEnvironment* m_env = nullptr;
    ScriptedPrompter* m_prompter = nullptr;
    CollectionFile* m_file = nullptr;
    FixedAnswers* m_answers = nullptr;

    // Builds a collection holding movie 1 titled "One" and stamps System row 1 with the given
    // version string, so one helper yields current, older and newer files.
    QString collection(const QString& name, const QString& version) {
        const QString path = m_env->newCollection(name);
        Database db;
        db.open(path);
        db.execute(QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (1, 'One')"));
        db.execute(QStringLiteral("UPDATE System SET SysVersion=? WHERE SysID=1"), {version});
        return path;
    }

    // Reads through the store's own connection, so it shows what the store holds, which after an
    // unattended save may differ from the file on disk.
    QString titleOfMovieOne() {
        return m_file->db()
            .scalar(QStringLiteral("SELECT MovFilmNamn FROM Filmer WHERE MovFilmNr=1"))
            .toString();
    }

private slots:
    // The lock is taken before anything else, and a blank collection is opened so that every test
    // starts from "noname.ksv", which refused opens must leave in place.
    void init() {
        m_env = new TestEnvironment;
        m_prompter = new ScriptedPrompter;
        m_file = new CollectionFile;
        m_answers = new FixedAnswers;
        QVERIFY(m_file->acquireInstanceLock(*m_answers));
        QCOMPARE(m_file->newCollection(*m_answers).status, Status::Opened);
    }
    // Runs after every test, including failed ones; the store is closed before the objects are
    // deleted, in reverse order of creation.
    void cleanup() {
        // The store never asks or tells through the prompter itself.
        QVERIFY2(m_prompter->calls.isEmpty(), qPrintable(m_prompter->texts().join(u'|')));
        m_file->closeAtExit();
        delete m_answers;
        delete m_file;
        delete m_prompter;
        delete m_env;
    }

    // Status is stored as int because the enum is not registered as a test column type; startNew
    // is expected only when an older file is declined.
    void eachOpenResult_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("convert");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("startNew");
        QTest::newRow("current") << "v2.7.7" << false << int(Status::Opened) << QString() << false;
        QTest::newRow("older, not converted")
            << "v2.6.0" << false << int(Status::NeedsConversion) << QString() << true;
        QTest::newRow("older, converted") << "v2.6.0" << true << int(Status::Converted) << QString() << false;
        QTest::newRow("newer") << "v3.0.0" << false << int(Status::NewerVersion)
                               << "You can not open files that are saved with a newer version." << false;
        QTest::newRow("not a database")
            << "garbage" << false << int(Status::NotACollection) << "Couldn't open database." << false;
        // An empty kind leaves the path empty, which stands for no file chosen and must give
        // Cancelled with nothing told.
        QTest::newRow("no file chosen") << "" << false << int(Status::Cancelled) << QString() << false;
    }
    void eachOpenResult() {
        QFETCH(QString, kind);
        QFETCH(bool, convert);
        QFETCH(int, status);
        QFETCH(QString, told);
        QFETCH(bool, startNew);
        QString path;
        // Writes plain text under a collection name so the store must tell it apart from a
        // database by content.
        if (kind == u"garbage") {
            path = m_env->scratch(QStringLiteral("garbage.ksv"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a collection at all");
        } else if (!kind.isEmpty()) {
            path = collection(QStringLiteral("c.ksv"), kind);
        }
        const QByteArray before = bytes(path);
        // Only the two older-file rows set this true; other rows must never reach the question.
        m_answers->convert = convert;
        // A converter that keeps the old rows and writes the current version.
        m_file->setConverter([](CollectionFile& f, const QString&, CollectionQuestions&) {
            SparaVersionsNr(f.db());
            const QString src = f.db().path();
            f.ADOLogout();
            QFile::copy(src, f.runFile());
            return f.ADOLogin(QStringLiteral("run"));
        });

        // The same call serves every row; only the file content and the conversion answer differ.
        const OpenOutcome outcome = m_file->openFile(path, *m_answers);
        QCOMPARE(int(outcome.status), status);
        QCOMPARE(outcome.startNew, startNew);
        QVERIFY(!outcome.failure);
        if (told.isEmpty())
            QVERIFY2(!outcome.notice, qPrintable(outcome.notice ? outcome.notice->text : QString()));
        else
            QVERIFY2(outcome.notice && outcome.notice->text.contains(told),
                     qPrintable(outcome.notice ? outcome.notice->text : QString()));
        // An older file is asked about, with its version; nothing else is.
        QCOMPARE(m_answers->asked.size(), kind == u"v2.6.0" ? 1 : 0);
        // Only a conversion leaves the collection marked changed; a current file opens unchanged.
        // Either way the name shown is the chosen file's and movie 1 survives.
        if (outcome.opened()) {
            QCOMPARE(m_file->gstrDatabaseName, QStringLiteral("c.ksv"));
            QCOMPARE(titleOfMovieOne(), QStringLiteral("One"));
            QCOMPARE(m_file->gblnDatabaseChanged, outcome.status == Status::Converted);
        } else {
            // Every refused, declined or cancelled open must keep the blank collection from init.
            QCOMPARE(m_file->gstrDatabaseName, QStringLiteral("noname.ksv"));
        }
        // No outcome, including a conversion, may write to the file that was chosen.
        QCOMPARE(bytes(path), before);
        // The result start-up tests for.
        QCOMPARE(CollectionFile::resultOf(outcome),
                 outcome.opened()
                     ? int(CollectionFile::Opened)
                     : (outcome.status == Status::NeedsConversion ? int(CollectionFile::Declined)
                                                                  : int(CollectionFile::Refused)));
    }

    // A converter that throws must come back as a Failed outcome carrying the error and the
    // procedure name, not as an exception out of openFile.
    void aFailedConversionReturnsItsErrorToReport() {
        const QString old = collection(QStringLiteral("old.ksv"), QStringLiteral("v2.5.1"));
        m_answers->convert = true;
        m_file->setConverter([](CollectionFile&, const QString&, CollectionQuestions&) -> bool {
            throw KestrovaError(ErrorNumber::Database, QStringLiteral("UNIQUE constraint failed"));
        });
        const OpenOutcome outcome = m_file->openFile(old, *m_answers);
        QCOMPARE(outcome.status, Status::Failed);
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->error.description(), QStringLiteral("UNIQUE constraint failed"));
        QCOMPARE(outcome.failure->procedure, QStringLiteral("modFunktioner_Öppna"));
        // The backup notice was told before the conversion ran.
        QCOMPARE(m_answers->notices.size(), 1);
        QVERIFY(m_answers->notices[0].text.contains(QStringLiteral("The unmodified database backup")));
        // After the failure the store stays connected, falling back to the blank "noname.ksv"
        // collection.
        QVERIFY(m_file->isConnected());
        QCOMPARE(m_file->gstrDatabaseName, QStringLiteral("noname.ksv"));
    }

    // Recent slot 1 is pointed at a path in scratch space where no file is created.
    void aMissingRecentFileIsTakenOffTheList() {
        const QString gone = m_env->scratch(QStringLiteral("gone.ksv"));
        Settings::save(QStringLiteral("Settings"), QStringLiteral("Recent1"), gone);
        int recentChanges = 0;
        // Counts list-change callbacks; removing the dead entry must fire it exactly once.
        m_file->setRecentHandler([&] { ++recentChanges; });
        const OpenOutcome outcome = m_file->openRecent(1, *m_answers);
        QCOMPARE(outcome.status, Status::Missing);
        QVERIFY(outcome.notice);
        QCOMPARE(outcome.notice->text, QStringLiteral("Couldn't find the file"));
        QVERIFY(m_file->recentEntries().isEmpty());
        QCOMPARE(recentChanges, 1);
    }

    // With nobody to ask, a file another program changed is never replaced, and nothing is lost.
    void unattendedSaveKeepsAFileChangedOnDisk() {
        const QString path = collection(QStringLiteral("shared.ksv"), QStringLiteral("v2.7.7"));
        QVERIFY(m_file->openFile(path, *m_answers).opened());
        m_file->db().execute(QStringLiteral("UPDATE Filmer SET MovFilmNamn='Ours' WHERE MovFilmNr=1"));
        m_file->setChanged();
        {
            // The scope closes this second connection before the file's bytes are read as the
            // other program's version.
            Database other;
            other.open(path);
            other.execute(QStringLiteral("UPDATE Filmer SET MovFilmNamn='Theirs' WHERE MovFilmNr=1"));
        }
        const QByteArray theirs = bytes(path);

        // With replace still false the save must stop after one question, leaving the file as the
        // other program left it and keeping the unsaved change in the store.
        const SaveOutcome declined = m_file->save(*m_answers);
        QCOMPARE(declined.status, SaveOutcome::Status::Cancelled);
        QCOMPARE(m_answers->asked.size(), 1);
        QVERIFY(
            m_answers->asked[0].startsWith(path + QStringLiteral(" has been changed by another program")));
        QCOMPARE(bytes(path), theirs);
        QVERIFY(m_file->gblnDatabaseChanged);
        QCOMPARE(titleOfMovieOne(), QStringLiteral("Ours"));

        // A front end that answers yes replaces it.
        m_answers->replace = true;
        // Answering yes saves over the other program's version and clears the changed flag; a
        // fresh connection then reads the store's title from disk.
        QCOMPARE(m_file->save(*m_answers).status, SaveOutcome::Status::Saved);
        QVERIFY(!m_file->gblnDatabaseChanged);
        Database check;
        check.open(path);
        QCOMPARE(check.scalar(QStringLiteral("SELECT MovFilmNamn FROM Filmer WHERE MovFilmNr=1")).toString(),
                 QStringLiteral("Ours"));
    }
};

QTEST_GUILESS_MAIN(tst_CollectionOutcomes)
#include "tst_CollectionOutcomes.moc"

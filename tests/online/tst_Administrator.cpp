/*
 * Drives the movie administrator dialog against a real service process, seeded with one movie of
 * online id 42 and logged in as an activated editor. Each test builds movie data and opens the
 * dialog through dialog(), which records stored ids into m_ids. It then reads labels, tree fonts
 * and combo text found by object name, clicks controls, and answers prompts through a
 * ScriptedPrompter. Tests share the server's state and run in declared order: the upload in one
 * test is what makes the next test's local data match. One test switches to a StandInService to
 * get answers the real server does not give.
 */
#include "ServerProcess.h"

#include "model/Film.h"
#include "model/MovieImport.h"
#include "online/MovieSearch.h"
#include "online/MovieSend.h"
#include "online/OnlineAccount.h"
#include "online/OnlineTestTools.h"
#include "online/OnlineTransport.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "online/ui/frmZEMASend.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTreeWidget>

using namespace kestrova;

namespace {

// Local data for the seeded movie. The id 0000042 matches, but the tagline differs from the seeded
// "Old tagline", the runtime is written "101 min" against the seeded "101", and a second cast
// member is added, so the comparison finds deviations.
MovieSend::MovieData kalle() {
    MovieSend::MovieData d;
    d.title = QStringLiteral("Revenge of Kalle");
    d.year = QStringLiteral("1999");
    d.runtime = QStringLiteral("101 min");
    d.zemabId = QStringLiteral("0000042");
    d.tagline = QStringLiteral("A new tagline");
    d.genreIds = {7};
    d.genreText = QStringLiteral("Drama");
    d.credits = {{1, QStringLiteral("Åsa Berg"), {}, QStringLiteral("nm1")}};
    d.cast = {{QStringLiteral("Bo Ek"), QStringLiteral("Kalle"), {}},
              {QStringLiteral("Dan New"), QStringLiteral("Cop"), {}}};
    return d;
}

} // namespace

class tst_Administrator : public QObject {
    Q_OBJECT

    TestEnvironment m_env;
    // Started once in initTestCase and shared by all tests, so changes made by one test stay
    // visible to later ones.
    std::unique_ptr<ServerProcess> m_server;
    // Ids the dialog hands to its idStored callback; cleared in init() before each test.
    QStringList m_ids;

    // Ends the whole run with qFatal when the control is absent, since every caller dereferences
    // the result at once.
    template <typename T> static T* child(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // Shows the dialog and waits until it is exposed before start() runs the lookup. The returned
    // pointer owns the dialog, which is destroyed when the test's variable goes out of scope.
    std::unique_ptr<frmZEMASend> dialog(const MovieSend::MovieData& local) {
        frmZEMASend::Host host;
        host.idStored = [this](const QString& id) { m_ids.append(id); };
        auto dlg = std::make_unique<frmZEMASend>(local, host);
        dlg->show();
        if (!QTest::qWaitForWindowExposed(dlg.get()))
            qWarning("the administrator was not shown");
        dlg->start();
        return dlg;
    }
    // Typed key by key; letters outside ASCII arrive as the text of their key press.
    static void type(QWidget* w, const QString& text) {
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(w, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    static QString status(QWidget& dlg, int line) {
        return child<QLabel>(dlg, line == 1 ? "lblStatus_1" : "lblStatus_2")->text();
    }
    // A bold font in column 0 is how the tests detect a row that the dialog marks as differing.
    // Row numbers are positions in the tree.
    static bool bold(QWidget& dlg, const char* list, int row) {
        return child<QTreeWidget>(dlg, list)->topLevelItem(row)->font(0).bold();
    }
    // The confirmation checkbox is ticked before the upload button is clicked.
    static void upload(QWidget& dlg) {
        QTest::mouseClick(child<QCheckBox>(dlg, "chkCorrect"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(dlg, "cmdUpload"), Qt::LeftButton);
    }
    // The service's record of a movie now, by id.
    ImportedMovie onlineRecord(const QString& id) {
        // Reads the service's current record through the client's own fetch, so assertions see
        // what the server stored rather than what the dialog showed.
        const MovieSearch::Record r = MovieSearch::fetchRecord(id);
        return r.record.movie;
    }

private slots:
    void initTestCase() {
        // An in-memory keyring keeps saved credentials out of the system store.
        OnlineAccount::setKeyring(std::make_unique<MemoryKeyring>());
        OnlineTransport::defaults() = {3000, 3000};
        // The server keeps its data in a scratch folder of the test environment. If it fails to
        // start, its log becomes the failure message.
        m_server = std::make_unique<ServerProcess>(m_env.scratch(QStringLiteral("data")));
        QVERIFY2(m_server->start(), m_server->log().constData());
        // The seed collection is written locally with one movie of online id 42, then imported by
        // the server's admin command. Its "Old tagline" is what kalle() later changes.
        const QString seed = m_env.newCollection(QStringLiteral("seed.ksv"));
        {
            // The block ends db's lifetime before the server's import reads the file.
            Database db;
            Database::Options o;
            o.exclusive = false;
            db.open(seed, o);
            ImportedMovie m;
            m.title = m.originalTitle = QStringLiteral("Revenge of Kalle");
            m.year = QStringLiteral("1999");
            m.runtime = QStringLiteral("101");
            m.onlineId = QStringLiteral("42");
            m.tagline = QStringLiteral("Old tagline");
            m.credits = {{1, QStringLiteral("Åsa Berg"), {}, QStringLiteral("nm1")}};
            m.genres = {{7, {}}};
            m.cast = {{QStringLiteral("Bo Ek"), QStringLiteral("Kalle"), {}}};
            Film film(db);
            MovieImport::write(db, m, {}, film);
        }
        // admin returns the tool's exit status, and 0 is required. The editor account is created
        // activated so that the login below can succeed.
        QCOMPARE(m_server->admin({QStringLiteral("import-collection"), seed}), 0);
        QCOMPARE(m_server->admin({QStringLiteral("add-user"), QStringLiteral("editor"), QStringLiteral("Ed"),
                                  QStringLiteral("e@example.org"), QStringLiteral("--activated")},
                                 "pw\n"),
                 0);
        // The login has to follow useService, which clears any session, so that the saved
        // credentials and session belong to this server.
        useService(m_server->baseAddress());
        QVERIFY(OnlineAccount::VerifyAndSave(QStringLiteral("editor"), QStringLiteral("pw")).ok);
    }

    void init() {
        // Every test starts pointed at the real server, because one test switches to another
        // address. The admin tab setting is reset to 1; the value 3 in a later test opens tab
        // index 2.
        useService(m_server->baseAddress());
        Settings::save(QStringLiteral("ZEMAb"), QStringLiteral("ZEMAbAdminTab"), QStringLiteral("1"));
        m_ids.clear();
    }

    // Column 'which' picks the one field of an otherwise acceptable Opening to break. 'start' is
    // the expected beginning of the refusal, and an empty value means no refusal.
    void openingChecks_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("start");
        QTest::newRow("no movie") << 0 << "You must select a movie";
        QTest::newRow("no year") << 1 << "In ZEMAb year is a part of the unique key.";
        QTest::newRow("no original title") << 2 << "Movie titles in ZEMAb are based on the 'Original title'.";
        QTest::newRow("unsaved") << 3 << "You must save your changes";
        QTest::newRow("comma") << 4 << "Credit names may not contain comma signs";
        QTest::newRow("fine") << 5 << "";
    }
    void openingChecks() {
        QFETCH(int, which);
        QFETCH(QString, start);
        // The baseline: a movie is present, nothing is unsaved, the year is 1999, the original
        // title is T, and the one credit name has no comma.
        frmZEMASend::Opening o{
            true, false, QStringLiteral("1999"), QStringLiteral("T"), {QStringLiteral("A B")}};
        if (which == 0)
            o.hasMovie = false;
        // The test expects a year of only a space to be refused like a missing one.
        if (which == 1)
            o.year = QStringLiteral(" ");
        if (which == 2)
            o.originalTitle.clear();
        if (which == 3)
            o.unsaved = true;
        // Appended, so the list holds a clean name and one with a comma; a single bad name is
        // enough to refuse.
        if (which == 4)
            o.creditNames << QStringLiteral("A, B");
        const QString refused = frmZEMASend::openingRefusal(o);
        // startsWith keeps the expectation independent of the rest of the message, which is
        // printed when the check fails.
        QVERIFY2(start.isEmpty() ? refused.isEmpty() : refused.startsWith(start), qPrintable(refused));
    }

    void changeIsUploadedAndFoundByTheNextSearch() {
        ScriptedPrompter prompter;
        auto dlg = dialog(kalle());
        // Retried until it matches or times out, because the comparison may finish after dialog()
        // returns.
        QTRY_COMPARE(status(*dlg, 1),
                     QStringLiteral("Local data deviates. Please verify and submit correct data!"));
        // Title, year and runtime (minutes taken off) match; the tagline, the genre text and one actor
        // differ.
        QVERIFY(!bold(*dlg, "lvwLocalData", 0));
        QVERIFY(!bold(*dlg, "lvwLocalData", 3));
        // A deviating row is bold on both sides, the local list and the online list.
        QVERIFY(bold(*dlg, "lvwLocalData", 7));
        QVERIFY(bold(*dlg, "lvwOnlineData", 7));
        QVERIFY(!bold(*dlg, "lvwLocalCast", 0));
        QVERIFY(bold(*dlg, "lvwLocalCast", 1));
        // A local id makes the proposed action a modification of that id.
        QCOMPARE(child<QComboBox>(*dlg, "cboAction")->currentText(),
                 QStringLiteral("Modify movie with ZEMAb ID 0000042"));
        shot(*dlg, "administrator");
        // After a confirmed upload the dialog closes and the service's record holds the new
        // tagline and both actors. m_ids stays empty because the id was already known locally.
        upload(*dlg);
        QCOMPARE(prompter.texts().value(0), QStringLiteral("Local movie data has been uploaded to ZEMAb."));
        QVERIFY(!dlg->isVisible());
        const ImportedMovie now = onlineRecord(QStringLiteral("0000042"));
        QCOMPARE(now.tagline, QStringLiteral("A new tagline"));
        QCOMPARE(now.cast.size(), 2);
        QVERIFY(m_ids.isEmpty());
    }

    // After the change above the service's record equals this movie but for the id it lacks.
    void missingIdIsTheOnlyDeviation() {
        // The Yes is queued before the dialog opens, because the question about the missing id
        // comes during the lookup.
        ScriptedPrompter prompter;
        MovieSend::MovieData d = kalle();
        d.zemabId.clear();
        d.genreText = QStringLiteral("Documentary"); // the name of genre 7
        prompter.answer(Prompter::Answer::Yes);
        auto dlg = dialog(d);
        // With the genre text set to the service's genre name and the earlier upload applied, only
        // the id differs, so the status reports a match.
        QTRY_COMPARE(status(*dlg, 1), QStringLiteral("Local data match ZEMAb data."));
        QCOMPARE(
            prompter.texts().value(0),
            QStringLiteral("The only deviation is ZEMAb ID which is missing locally.\r\nDo you want to add "
                           "ZEMAb ID 0000042 to your local data?"));
        // Answering Yes hands the found id to idStored exactly once.
        QCOMPARE(m_ids, QStringList{QStringLiteral("0000042")});
        QCOMPARE(child<QComboBox>(*dlg, "cboAction")->currentText(),
                 QStringLiteral("Modify movie with ZEMAb ID 0000042"));
    }

    void newMovieGetsItsIdBack() {
        ScriptedPrompter prompter;
        MovieSend::MovieData d = kalle();
        // The ampersand shows how the title appears in each place: doubled in the status line,
        // single in the prompt.
        d.title = QStringLiteral("Brand & New");
        d.year = QStringLiteral("2005");
        d.zemabId.clear();
        auto dlg = dialog(d);
        QTRY_COMPARE(status(*dlg, 1),
                     QStringLiteral("Local data deviates. Please verify and submit correct data!"));
        QCOMPARE(status(*dlg, 2), QStringLiteral("ZEMAb: Could not find 'Brand && New'"));
        QCOMPARE(child<QComboBox>(*dlg, "cboAction")->currentText(), QStringLiteral("Add new movie"));
        prompter.answer(Prompter::Answer::Yes);
        upload(*dlg);
        QVERIFY(prompter.texts().value(0).startsWith(
            QLatin1String("You are about to add the movie 'Brand & New' (2005)")));
        QCOMPARE(m_ids.size(), 1);
        // A new id comes back with seven characters, the same width as 0000042.
        QCOMPARE(m_ids[0].size(), 7);
        // A lower-case search finds exactly one hit, and its id is the one stored for the new
        // movie.
        const MovieSearch::Outcome found =
            MovieSearch::search(MovieSearch::Kind::Title, QStringLiteral("brand & new"), true);
        QCOMPARE(found.answer.hits.size(), 1);
        QCOMPARE(found.answer.hits[0].id, m_ids[0]);
    }

    void refusedOrTimedOutUploadKeepsTheDialog() {
        // Answers the login and the lookup, and takes the upload without ever answering it.
        StandInService service;
        // The login request is recognised by its path at the start of the request line. Every
        // other GET gets a not-found record, which turns the action into adding a new movie.
        service.respond = [](const QByteArray& r) -> std::optional<QByteArray> {
            if (r.startsWith("GET " + QByteArray(Protocol::Path::Login)))
                return QByteArray("<logins><login><sid>s1</sid></login></logins>");
            if (r.startsWith("GET "))
                return QByteArray("<Movies><Movie><ID>##titlenotfound##</ID></Movie></Movies>");
            return std::nullopt;
        };
        useService(service.address());
        ScriptedPrompter prompter;
        MovieSend::MovieData d = kalle();
        d.zemabId.clear();
        // A tagline with a reserved marker is refused by the client before anything is sent, which
        // the path check below confirms.
        d.tagline = QStringLiteral("Framed [#qel#] text");
        auto dlg = dialog(d);
        QTRY_COMPARE(child<QComboBox>(*dlg, "cboAction")->currentText(), QStringLiteral("Add new movie"));
        upload(*dlg);
        QCOMPARE(
            prompter.texts().value(0),
            QStringLiteral("The tagline must not contain \"[#qel#]\", \"{@qel@}\", \"/#qel#/\" or \"##\"."));
        QVERIFY(!service.paths.contains(Protocol::Path::SaveMovieData));

        auto dlg2 = dialog(kalle() /* with a local id: the lookup says not found */);
        // Waiting for any action text is enough to know the lookup has finished.
        QTRY_VERIFY(!child<QComboBox>(*dlg2, "cboAction")->currentText().isEmpty());
        // clear() drops the earlier texts, so last() below is the message of this upload.
        prompter.clear();
        prompter.answer(Prompter::Answer::Yes);
        upload(*dlg2);
        // The unanswered upload ends in the transport's timeout message, the dialog stays open,
        // and no id is stored.
        QCOMPARE(prompter.texts().last(), OnlineTransport::timedOutMessage());
        QVERIFY(service.paths.contains(Protocol::Path::SaveMovieData));
        QVERIFY(dlg2->isVisible());
        QVERIFY(m_ids.isEmpty());
    }

    void alternativeTitlesAreSavedReplacedAndDeleted() {
        ScriptedPrompter prompter;
        // Setting 3 opens the dialog on tab index 2, the alternative-titles tab.
        Settings::save(QStringLiteral("ZEMAb"), QStringLiteral("ZEMAbAdminTab"), QStringLiteral("3"));
        auto dlg = dialog(kalle());
        QTabWidget* tabs = child<QTabWidget>(*dlg, "tabStd");
        QCOMPARE(tabs->currentIndex(), 2);
        QTreeWidget* list = child<QTreeWidget>(*dlg, "lvwAKA");
        QLineEdit* aka = child<QLineEdit>(*dlg, "txtAKA");
        QComboBox* country = child<QComboBox>(*dlg, "cboCountry");
        // Typed key by key, so the non-ASCII letter goes through the key-event path.
        type(aka, QStringLiteral("Kalles hämnd"));
        country->setCurrentIndex(country->findText(QStringLiteral("Sweden")));
        prompter.answer(Prompter::Answer::Yes);
        QTest::mouseClick(child<QPushButton>(*dlg, "cmdAKASave"), Qt::LeftButton);
        QCOMPARE(prompter.texts().last(), QStringLiteral("The AKA was added ok."));
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Sweden"));
        shot(*dlg, "administrator-aka");

        // Clicking the row loads its title into the edit box, which turns the next save into a
        // replacement.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(0)).center());
        QCOMPARE(aka->text(), QStringLiteral("Kalles hämnd"));
        aka->clear();
        type(aka, QStringLiteral("Kalle hämnas"));
        prompter.answer(Prompter::Answer::Yes);
        QTest::mouseClick(child<QPushButton>(*dlg, "cmdAKASave"), Qt::LeftButton);
        // A replacement asks a question and then reports the result, so the question is the
        // second-to-last text.
        const QString question = prompter.texts().value(prompter.texts().size() - 2);
        QVERIFY2(question.startsWith(
                     QStringLiteral("Are you certain that you want to replace AKA 'Kalles hämnd' (Sweden)")),
                 qPrintable(question));
        QCOMPARE(prompter.texts().last(), QStringLiteral("The AKA was updated ok."));
        // Checked against the service itself, not against the dialog's list.
        QCOMPARE(MovieSend::akas(QStringLiteral("0000042")).items.value(0).name,
                 QStringLiteral("Kalle hämnas"));

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(0)).center());
        prompter.answer(Prompter::Answer::Yes);
        QTest::mouseClick(child<QPushButton>(*dlg, "cmdAKADelete"), Qt::LeftButton);
        QCOMPARE(prompter.texts().last(), QStringLiteral("The AKA was deleted ok."));
        QCOMPARE(list->topLevelItemCount(), 0);
        // After the delete the service reports that the movie has no alternative titles.
        QVERIFY(MovieSend::akas(QStringLiteral("0000042")).notFound);
    }
};

QTEST_MAIN(tst_Administrator)
#include "tst_Administrator.moc"

/*
 * Drives the movie download dialog and the main window against a real service process. The service
 * is seeded with two movies that share people, fifty filler titles, and a picture uploaded for
 * movie 42. Each test opens the dialog on a scratch local collection, types into one search box,
 * clicks a hit and adds it, then checks database tables, thumbnail files and prompts. Tests share
 * the collection and the thumbnail folder and depend on order: later tests update or remove what
 * earlier ones added. Hostile answers come from a StandInService, where one test row at a time
 * overrides a default answer.
 */
#include "ServerProcess.h"

#include "mainwindow/MovieListModel.h"
#include "mainwindow/MovieListView.h"
#include "mainwindow/frmMain.h"
#include "model/Film.h"
#include "model/MovieImport.h"
#include "online/OnlineAccount.h"
#include "online/OnlineTestTools.h"
#include "online/OnlineTransport.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "online/ui/frmZEMAGetMovie.h"
#include "online/ui/frmZEMAbUploadCollection.h"
#include "store/Database.h"
#include "store/Paths.h"
#include "store/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace kestrova;

namespace {

// One search-hit element. The same id is used for the hit and for its alternative title, and
// thumbs defaults to "1".
QByteArray hitAnswer(const QByteArray& id, const QByteArray& title, const QByteArray& thumbs = "1") {
    return "<Movie><ID>" + id + "</ID><Name>" + title + "</Name><AKA></AKA><Thumb>" + thumbs +
           "</Thumb><Coll>1</Coll><Year>1999</Year><AntalUPC>0</AntalUPC><IMDb></IMDb><Director></Director>"
           "<Genre></Genre><AKAList><AKAItem><ID>" +
           id + "</ID><Name>Alias of " + title + "</Name></AKAItem></AKAList></Movie>";
}

// A full record with one credit and one cast member, whose names let a test delete them
// afterwards. The id is spliced in as given, so a row can pass an id such as "../x".
QByteArray recordAnswer(const QByteArray& id) {
    return "<?xml version=\"1.0\"?><Movies><Movie><ID>" + id +
           "</ID><Name>Hostile</Name><Year>2001</Year><Runtime>90</Runtime><Tagline></Tagline><IMDb></IMDb>"
           "<Credits><Credit><NameID>5</NameID><Name>Evil "
           "Person</Name><TypeID>1</TypeID><TypeName>x</TypeName>"
           "<IMDbID></IMDbID></Credit></Credits><Genres></Genres><UPC></UPC>"
           "<Cast><CastItem><Name>Evil Actor</Name><Role>r</Role><ID>1</ID><IMDb></IMDb></CastItem></Cast>"
           "</Movie></Movies>";
}

// A 40 by 60 PNG filled with one colour, built in memory; tests compare picture files by their
// base64 text.
QByteArray pngBytes(const QColor& colour) {
    QImage image(40, 60, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class tst_Downloader : public QObject {
    Q_OBJECT

    TestEnvironment m_env;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<Database> m_db;
    // Pairs from movieStored: the local movie number, and true after an add or false after an
    // update, as the tests below read them.
    QList<std::pair<qint32, bool>> m_stored;
    // Base64 of the picture uploaded in initTestCase, compared with the thumbnail files the dialog
    // writes.
    QString m_png;

    template <typename T> static T* child(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // Waits for the dialog to become active, not only exposed, so that the key clicks typed later
    // reach it.
    std::unique_ptr<frmZEMAGetMovie> dialog() {
        frmZEMAGetMovie::Host host;
        host.movieStored = [this](qint32 nr, bool added) { m_stored.append({nr, added}); };
        auto dlg = std::make_unique<frmZEMAGetMovie>(*m_db, host);
        dlg->show();
        dlg->activateWindow();
        if (!QTest::qWaitForWindowActive(dlg.get()))
            qWarning("the downloader did not become active");
        dlg->start(QString(), QString(), QString());
        return dlg;
    }
    // Types into a search box (which sets the search kind) and presses the search button.
    static void search(QWidget& dlg, const char* box, const QString& text) {
        // The click gives the box focus before typing. clear() drops text left by an earlier
        // search in the same dialog.
        QLineEdit* e = child<QLineEdit>(dlg, box);
        QTest::mouseClick(e, Qt::LeftButton);
        e->clear();
        typeText(e, text);
        QTest::mouseClick(child<QPushButton>(dlg, "cmdSearch"), Qt::LeftButton);
    }
    // Typed key by key; letters outside ASCII arrive as the text of their key press.
    static void typeText(QWidget* w, const QString& text) {
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(w, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // Clicks the centre of the row's rectangle on the viewport, as a user would. If the row is
    // absent, QVERIFY returns from this helper and records the failure, but the calling test
    // carries on.
    static void clickHit(QWidget& dlg, int row) {
        QTreeWidget* list = child<QTreeWidget>(dlg, "lvwMovies");
        QTreeWidgetItem* item = list->topLevelItem(row);
        QVERIFY(item);
        const QRect r = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    static QString status(QWidget& dlg) { return child<QLabel>(dlg, "lblZEMAbStatus")->text(); }
    qint64 count(const QString& sql) { return m_db->scalar(sql).toLongLong(); }
    // Row counts of six tables followed by the thumbnail file names, joined with commas (file
    // names with '|'). Two equal snapshots mean nothing was written between them.
    QString snapshot() {
        QStringList parts;
        for (const char* t :
             {"Filmer", "Credits", "CreditedPeople", "Skadespelare", "SkadespelareRad", "MovieGenre"})
            parts << QString::number(count(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(t)));
        parts << QDir(Paths::inProgramFolder(QStringLiteral("Thumbs"))).entryList(QDir::Files).join(u'|');
        return parts.join(u',');
    }

    // The service's movies: two with people in common, 24 "Quarter" and 26 "Limit" titles.
    QString seedCollection() {
        const QString path = m_env.newCollection(QStringLiteral("seed.ksv"));
        Database db;
        Database::Options o;
        o.exclusive = false;
        db.open(path, o);
        ImportedMovie a;
        a.title = QStringLiteral("Kalle's Hämnd");
        a.originalTitle = QStringLiteral("Revenge of Kalle");
        a.year = QStringLiteral("1999");
        a.runtime = QStringLiteral("101");
        a.tagline = QStringLiteral("He is back");
        a.onlineId = QStringLiteral("42");
        a.upc = QStringLiteral("012345678905");
        a.credits = {{1, QStringLiteral("Åsa Berg"), {}, QStringLiteral("nm1")},
                     {2, QStringLiteral("Per Lund"), {}, {}}};
        a.genres = {{7, {}}, {11, {}}};
        a.cast = {{QStringLiteral("Bo Ek"), QStringLiteral("Kalle"), {}},
                  {QStringLiteral("Cia Al"), QStringLiteral("Nurse"), {}}};
        Film film(db);
        MovieImport::write(db, a, {}, film);
        // b starts as a copy of a, so it carries the same credited people and cast.
        ImportedMovie b = a;
        b.title = QStringLiteral("Second Film");
        b.originalTitle.clear();
        b.onlineId = QStringLiteral("43");
        b.upc = QStringLiteral("555");
        // Dropping the second actor leaves movie 43 sharing one actor and both credited people
        // with movie 42.
        b.cast.removeLast();
        MovieImport::write(db, b, {}, film);
        // Titles 1 to 24 become "Quarter" and 25 to 50 become "Limit": 26 Limit titles, one more
        // than the 25 that a search lists.
        for (int i = 1; i <= 50; ++i) {
            ImportedMovie m;
            m.title = (i <= 24 ? QStringLiteral("Quarter %1") : QStringLiteral("Limit %1")).arg(i);
            m.year = QStringLiteral("2000");
            MovieImport::write(db, m, {}, film);
        }
        // Closed before the server's import reads the file.
        db.close();
        return path;
    }

private slots:
    void initTestCase() {
        OnlineAccount::setKeyring(std::make_unique<MemoryKeyring>());
        OnlineTransport::defaults() = {5000, 5000};
        m_server = std::make_unique<ServerProcess>(m_env.scratch(QStringLiteral("data")));
        QVERIFY2(m_server->start(), m_server->log().constData());
        QByteArray out;
        // out collects the tool's output, and the exit status must be 0.
        QCOMPARE(m_server->admin({QStringLiteral("import-collection"), seedCollection()}, {}, &out), 0);
        QCOMPARE(
            m_server->admin({QStringLiteral("add-user"), QStringLiteral("viewer"), QStringLiteral("Vi Ewer"),
                             QStringLiteral("v@example.org"), QStringLiteral("--activated")},
                            "pw\n", &out),
            0);
        useService(m_server->baseAddress());
        QVERIFY(OnlineAccount::VerifyAndSave(QStringLiteral("viewer"), QStringLiteral("pw")).ok);
        // A non-empty user code is needed for the hand-built image upload below.
        QVERIFY(!OnlineAccount::userCode().isEmpty());
        // A picture in place 0 of movie 42, uploaded as its owner does.
        QVERIFY(OnlineAccount::ZEMAbLogin(false).ok);
        const QByteArray png = pngBytes(Qt::darkCyan);
        // The request is built by hand with the PNG's byte size, the user code, and the session id
        // from the login just made.
        const QByteArray add = QByteArray(Protocol::Path::AddImage) +
                               "?id=42&size=" + QByteArray::number(png.size()) +
                               "&width=40&height=60&type=0&ix=0&uid=" + OnlineAccount::userCode().toLatin1() +
                               "&sid=" + OnlineSession::SessionID.toLatin1();
        // Posted with the Text kind; r.error becomes the failure message if the upload fails.
        const auto r = OnlineTransport::post(QUrl::fromEncoded(m_server->baseAddress().toLatin1() + add), png,
                                             OnlineTransport::Kind::Text);
        QVERIFY2(r.ok, qPrintable(r.error));
        m_png = QString::fromLatin1(png.toBase64());

        m_db = std::make_unique<Database>();
        Database::Options o;
        o.exclusive = false;
        // A scratch, non-exclusive collection that all tests add to, so movie numbers carry over
        // between tests.
        o.scratch = true;
        m_db->open(m_env.newCollection(QStringLiteral("mine.ksv")), o);
    }

    void init() {
        useService(m_server->baseAddress());
        // Close-after-add at 0 keeps the dialog open for several adds in one test; the main-window
        // tests set it to 1.
        Settings::save(QStringLiteral("Settings"), QStringLiteral("ZEMAbCloseAfterAdd"), QStringLiteral("0"));
        m_stored.clear();
    }

    // Each row gives a search box, the text, the exact-search setting, the expected status line
    // and the expected hit count. The "limit" row matches 26 seeded titles, yet 25 rows are
    // listed.
    void searchKinds_data() {
        QTest::addColumn<QByteArray>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("rows");
        QTest::newRow("title part") << QByteArray("txtTitle") << "kalle" << false << "ZEMAb: 1 movie found"
                                    << 1;
        QTest::newRow("title exact") << QByteArray("txtTitle") << "kalle's hämnd" << true
                                     << "ZEMAb: 1 movie found" << 1;
        QTest::newRow("title part, none")
            << QByteArray("txtTitle") << "zzz" << false << "ZEMAb: No movie found containing \"zzz\"" << 0;
        // "kalle" is only part of a title, so an exact search finds nothing.
        QTest::newRow("title exact, none")
            << QByteArray("txtTitle") << "kalle" << true << "ZEMAb: No exact match for \"kalle\"" << 0;
        QTest::newRow("24 hits") << QByteArray("txtTitle") << "quarter" << false << "ZEMAb: 24 movies found"
                                 << 24;
        QTest::newRow("25 hits") << QByteArray("txtTitle") << "limit" << false
                                 << "ZEMAb: 25 movies found (Result limited to 25)" << 25;
        QTest::newRow("upc") << QByteArray("txtUPC") << "012345678905" << false << "ZEMAb: 1 movie found"
                             << 1;
        QTest::newRow("upc, none") << QByteArray("txtUPC") << "999" << true << "ZEMAb: UPC code not found"
                                   << 0;
        // The credited person found by this text appears in both seeded movies, hence 2 hits.
        QTest::newRow("name part") << QByteArray("txtName") << "åsa" << false << "ZEMAb: 2 movies found" << 2;
        QTest::newRow("name exact") << QByteArray("txtName") << "cia al" << true << "ZEMAb: 1 movie found"
                                    << 1;
        QTest::newRow("id") << QByteArray("txtZEMAbID") << "42" << false << "ZEMAb: 1 movie found" << 1;
        // Ids are shown padded to seven digits, so 99 becomes 0000099.
        QTest::newRow("id, none") << QByteArray("txtZEMAbID") << "99" << false
                                  << "ZEMAb: No movie found with ZEMAb ID 0000099" << 0;
    }
    void searchKinds() {
        QFETCH(QByteArray, box);
        QFETCH(QString, value);
        QFETCH(bool, exact);
        QFETCH(QString, expected);
        QFETCH(int, rows);
        // Saved before the dialog is created.
        Settings::save(QStringLiteral("Settings"), QStringLiteral("ZEMAbExactSearch"),
                       exact ? QStringLiteral("1") : QStringLiteral("0"));
        ScriptedPrompter prompter;
        auto dlg = dialog();
        search(*dlg, box.constData(), value);
        QCOMPARE(status(*dlg), expected);
        QCOMPARE(child<QTreeWidget>(*dlg, "lvwMovies")->topLevelItemCount(), rows);
        // Any prompt during a search fails the row, and the texts shown become the failure
        // message.
        QVERIFY2(prompter.calls.isEmpty(), qPrintable(prompter.texts().join(u'|')));
    }

    void downloadAsNewThenUpdateWithPeopleOnce() {
        ScriptedPrompter prompter;
        Settings::save(QStringLiteral("Settings"), QStringLiteral("ZEMAbExactSearch"), QStringLiteral("0"));
        auto dlg = dialog();
        search(*dlg, "txtTitle", QStringLiteral("kalle"));
        clickHit(*dlg, 0);
        // The hit's title fills the title box, and the seeded original title is listed as the one
        // alternative title.
        QCOMPARE(child<QLineEdit>(*dlg, "txtMovieTitle")->text(), QStringLiteral("Kalle's Hämnd"));
        QTreeWidget* akas = child<QTreeWidget>(*dlg, "lvwAKA");
        QCOMPARE(akas->topLevelItemCount(), 1);
        QCOMPARE(akas->topLevelItem(0)->text(0), QStringLiteral("Revenge of Kalle"));
        shot(*dlg, "downloader");
        QTest::mouseClick(child<QPushButton>(*dlg, "cmdAdd"), Qt::LeftButton);
        QCOMPARE(prompter.texts().value(0),
                 QStringLiteral("The movie 'Kalle's Hämnd'\r\nwas added to your collection!"));
        // The first movie in the empty collection gets number 1, and true marks it as newly added.
        QCOMPARE(m_stored.value(0), std::make_pair(qint32(1), true));
        Film film(*m_db);
        QVERIFY(film.Finns(1));
        QCOMPARE(film.ZEMAbID(), QStringLiteral("0000042"));
        // After the add, the local original title holds the hit's title.
        QCOMPARE(film.OriginalTitel(), QStringLiteral("Kalle's Hämnd"));
        // Credit type 1 ends up in Regissör and type 2 in Producent, and the cast is joined with a
        // comma and a space.
        QCOMPARE(film.Regissör(), QStringLiteral("Åsa Berg"));
        QCOMPARE(film.Producent(), QStringLiteral("Per Lund"));
        QCOMPARE(film.Skådespelare(), QStringLiteral("Bo Ek, Cia Al"));
        QCOMPARE(film.FilmLängd(), QStringLiteral("101"));
        QCOMPARE(film.UPC(), QStringLiteral("012345678905"));
        // Both genres are stored; group_concat over the ordered subquery gives "7,11".
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT group_concat(mgGenreID) FROM (SELECT mgGenreID FROM "
                                             "MovieGenre WHERE mgMovieID=1 ORDER BY mgGenreID)"))
                     .toString(),
                 QStringLiteral("7,11"));
        // The thumbnail: under the movie's id, with the extension of what the bytes are.
        const QString thumb = Paths::inProgramFolder(QStringLiteral("Thumbs/0000042.png"));
        QFile f(thumb);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(thumb));
        QCOMPARE(QString::fromLatin1(f.readAll().toBase64()), m_png);

        // The second movie shares two people: nobody is created twice.
        search(*dlg, "txtTitle", QStringLiteral("second"));
        clickHit(*dlg, 0);
        QTest::mouseClick(child<QPushButton>(*dlg, "cmdAdd"), Qt::LeftButton);
        // Two credited people and two actors after both adds show that the second movie reused
        // every person of the first.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CreditedPeople")), 2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Skadespelare")), 2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Filmer")), 2);

        // The same title again: Yes updates the movie that has it.
        m_db->execute(QStringLiteral("UPDATE Filmer SET MovFilmLangd='1' WHERE MovFilmNr=1"));
        search(*dlg, "txtZEMAbID", QStringLiteral("42"));
        clickHit(*dlg, 0);
        prompter.answer(Prompter::Answer::Yes); // update
        prompter.answer(Prompter::Answer::No);  // keep the thumbnail
        QTest::mouseClick(child<QPushButton>(*dlg, "cmdAdd"), Qt::LeftButton);
        // allAnswersUsed confirms that both questions were actually asked.
        QVERIFY(prompter.allAnswersUsed());
        QVERIFY(
            prompter.shown(QStringLiteral("You already have the movie 'Kalle's Hämnd' in your collection.")));
        QCOMPARE(prompter.texts().last(), QStringLiteral("The movie 'Kalle's Hämnd' was updated!"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Filmer")), 2);
        QVERIFY(film.Finns(1));
        QCOMPARE(film.FilmLängd(), QStringLiteral("101"));
        // The update reports movie 1 with false instead of creating a new number.
        QCOMPARE(m_stored.last(), std::make_pair(qint32(1), false));
    }

    // "View all images and select" opens the chooser; for a user who is no supporter it takes the first
    // image by itself and says why.
    void viewAllImagesOpensTheChooser() {
        ScriptedPrompter prompter;
        const QString thumb = Paths::inProgramFolder(QStringLiteral("Thumbs/0000042.png"));
        // The thumbnail is removed first, so the file checked below must come from this run.
        QFile::remove(thumb);
        auto dlg = dialog();
        QTest::mouseClick(child<QRadioButton>(*dlg, "optImage_1"), Qt::LeftButton);
        search(*dlg, "txtZEMAbID", QStringLiteral("42"));
        clickHit(*dlg, 0);
        prompter.answer(Prompter::Answer::Yes); // update, when the movie is there from an earlier test
        QTest::mouseClick(child<QPushButton>(*dlg, "cmdAdd"), Qt::LeftButton);
        // Written after the add, so later tests start with this setting at 0.
        Settings::save(QStringLiteral("Settings"), QStringLiteral("ZEMAbSelectThumb"), QStringLiteral("0"));
        QVERIFY2(prompter.shown(QStringLiteral(
                     "Previewing all available images is a bandwidth demanding ZEMAb feature")),
                 qPrintable(prompter.texts().join(u'|')));
        QFile f(thumb);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(thumb));
        QCOMPARE(QString::fromLatin1(f.readAll().toBase64()), m_png);
        // No temporary thumb_temp files may be left in the Thumbs folder.
        QVERIFY(QDir(Paths::inProgramFolder(QStringLiteral("Thumbs")))
                    .entryList({QStringLiteral("thumb_temp*")}, QDir::Files)
                    .isEmpty());
    }

    // F7 in the main window: the added movie's row is in the list and the count follows.
    void mainWindowListsTheAddedMovie() {
        ScriptedPrompter prompter;
        Settings::save(QStringLiteral("Settings"), QStringLiteral("ZEMAbCloseAfterAdd"), QStringLiteral("1"));
        Settings::save(QStringLiteral("Settings"), QStringLiteral("ShowTipsAtStartup"), QStringLiteral("0"));
        frmMain w;
        w.show();
        w.startUp();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        bool added = false;
        // The dialog is found as the active modal widget, so the work is queued on a zero-delay
        // timer. The timer fires while keyClick(F7) is still inside the dialog's event loop.
        QTimer::singleShot(0, &w, [&] {
            auto* dlg = qobject_cast<frmZEMAGetMovie*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            search(*dlg, "txtTitle", QStringLiteral("second"));
            clickHit(*dlg, 0);
            QTest::mouseClick(child<QPushButton>(*dlg, "cmdAdd"), Qt::LeftButton);
            // With close-after-add at 1, a hidden dialog means the add went through. Otherwise the
            // dialog is rejected so that keyClick can return.
            added = !dlg->isVisible();
            if (dlg->isVisible())
                dlg->reject();
        });
        QTest::keyClick(&w, Qt::Key_F7);
        QVERIFY(added);
        // The list holds exactly one row, the added movie, and the status label shows "1 / 1".
        QCOMPARE(w.listModel().rowCount(), 1);
        QCOMPARE(w.listModel().cell(0, ListColumn::MovieTitle), QStringLiteral("Second Film"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("staStd_2"))->text(), QStringLiteral("1 / 1"));
        // A trailing " *" in the title marks unsaved changes, which is why closing asks about
        // saving.
        QVERIFY(w.windowTitle().endsWith(QLatin1String(" *")));
        prompter.answer(Prompter::Answer::No); // do not save the collection
        QVERIFY(w.close());
    }

    // F7 with "View all images and select": the add clears the pane, and the movie shown again shows
    // the thumbnail the chooser stored.
    void mainWindowShowsTheChosenThumbnail() {
        ScriptedPrompter prompter;
        const QString thumb = Paths::inProgramFolder(QStringLiteral("Thumbs/0000042.png"));
        QFile::remove(thumb);
        Settings::save(QStringLiteral("Settings"), QStringLiteral("ZEMAbCloseAfterAdd"), QStringLiteral("1"));
        Settings::save(QStringLiteral("Settings"), QStringLiteral("ShowTipsAtStartup"), QStringLiteral("0"));
        frmMain w;
        w.show();
        w.startUp();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTimer::singleShot(0, &w, [&] {
            auto* dlg = qobject_cast<frmZEMAGetMovie*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            QTest::mouseClick(child<QRadioButton>(*dlg, "optImage_1"), Qt::LeftButton);
            search(*dlg, "txtTitle", QStringLiteral("kalle")); // movie 42, which has a picture
            clickHit(*dlg, 0);
            QTest::mouseClick(child<QPushButton>(*dlg, "cmdAdd"), Qt::LeftButton);
            if (dlg->isVisible())
                dlg->reject();
        });
        QTest::keyClick(&w, Qt::Key_F7);
        // Saved after the dialog has closed.
        Settings::save(QStringLiteral("Settings"), QStringLiteral("ZEMAbSelectThumb"), QStringLiteral("0"));
        QVERIFY(QFile::exists(thumb));
        auto* picture = w.findChild<QLabel*>(QStringLiteral("imgCover_2"));
        // Right after the add the cover label has no picture; selecting the row shows the stored
        // thumbnail.
        QVERIFY(picture->pixmap().isNull());
        auto* list = w.findChild<MovieListView*>();
        QCOMPARE(list->model()->rowCount(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        QVERIFY(!picture->pixmap().isNull());
        prompter.answer(Prompter::Answer::No); // do not save the collection
        QVERIFY(w.close());
    }

    void expiredSessionLogsInOnceAndRepeats() {
        ScriptedPrompter prompter;
        auto dlg = dialog();
        search(*dlg, "txtTitle", QStringLiteral("kalle"));
        QCOMPARE(status(*dlg), QStringLiteral("ZEMAb: 1 movie found"));
        // After one successful search, every session is expired through the admin tool. Log lines
        // are then counted before and after the next search.
        QCOMPARE(m_server->admin({QStringLiteral("expire-sessions")}), 0);
        // The trailing space after the path matches only the plain search request line, not a
        // longer path that begins with it.
        const QByteArray search275 = "GET " + QByteArray(Protocol::Path::SearchMovie) + ' ';
        const qsizetype logins = m_server->log().count("/_login274.asp");
        const qsizetype searches = m_server->log().count(search275);
        search(*dlg, "txtUPC", QStringLiteral("012345678905"));
        QCOMPARE(status(*dlg), QStringLiteral("ZEMAb: 1 movie found"));
        // The UPC search went twice, the same request before and after one login. The server writes
        // its log line as it answers: waited for, not timed.
        QTRY_COMPARE(int(m_server->log().count(search275) - searches), 2);
        // Exactly one new login happens between the two attempts, and the retry path is never
        // used.
        QCOMPARE(int(m_server->log().count("/_login274.asp") - logins), 1);
        QVERIFY(!m_server->log().contains(Protocol::Path::SearchMovieRetry));
    }

    // Each row replaces one of the default answers below with a hostile body; the other answers
    // stay well-formed.
    void hostileAnswersChangeNothing_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("id with a path") << QByteArray(Protocol::Path::GetMovie) << recordAnswer("../x");
        QTest::newRow("image number 1;2") << QByteArray(Protocol::Path::CheckThumb) << QByteArray("1;2##0");
        // 5 << 20 puts 5 MiB of 'x' into the tagline.
        QTest::newRow("5 MiB body") << QByteArray(Protocol::Path::GetMovie)
                                    << recordAnswer("77").replace("<Tagline></Tagline>",
                                                                  "<Tagline>" + QByteArray(5 << 20, 'x') +
                                                                      "</Tagline>");
        // mid(21) drops the 21-character XML declaration of the normal record, so the doctype sits
        // after this row's own declaration.
        QTest::newRow("doctype") << QByteArray(Protocol::Path::GetMovie)
                                 << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"e\">]>") +
                                        recordAnswer("77").mid(21);
        QTest::newRow("no movie element")
            << QByteArray(Protocol::Path::GetMovie) << QByteArray("<?xml version=\"1.0\"?><Movies></Movies>");
        QTest::newRow("picture that is not one")
            << QByteArray(Protocol::Path::GetImage) << QByteArray("GIF89a junk");
    }
    void hostileAnswersChangeNothing() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        StandInService service;
        // The search answer lists movie 77 twice.
        service.answers[Protocol::Path::SearchMovie] = QByteArray("<?xml version=\"1.0\"?><Movies>") +
                                                       hitAnswer("77", "Hostile") +
                                                       hitAnswer("77", "Hostile") + "</Movies>";
        service.answers[Protocol::Path::GetMovie] = recordAnswer("77");
        service.answers[Protocol::Path::CheckThumb] = "9##0";
        service.answers[Protocol::Path::GetImage] = pngBytes(Qt::red);
        service.answers[path] = body;
        useService(service.address());
        // For picture rows the movie is expected to be stored and only the picture refused. For
        // the other rows nothing may be stored, and the status must show an error.
        const bool pictureCase = path == Protocol::Path::CheckThumb || path == Protocol::Path::GetImage;
        // Taken before the dialog opens and compared at the end.
        const QString before = snapshot();
        ScriptedPrompter prompter;
        auto dlg = dialog();
        search(*dlg, "txtTitle", QStringLiteral("hostile"));
        // The same movie twice in the answer is listed once.
        QCOMPARE(child<QTreeWidget>(*dlg, "lvwMovies")->topLevelItemCount(), 1);
        clickHit(*dlg, 0);
        QTest::mouseClick(child<QPushButton>(*dlg, "cmdAdd"), Qt::LeftButton);
        QVERIFY2(!prompter.calls.isEmpty(), "the user is told");
        if (pictureCase) {
            // The movie itself is fine; only the picture is refused.
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Filmer WHERE MovZEMAbID='0000077'")), 1);
            QVERIFY(!QFile::exists(Paths::inProgramFolder(QStringLiteral("Thumbs/0000077.png"))));
            // The movie, its orphaned credit and cast rows, and the two named people are deleted
            // by hand, so the final snapshot equals the one taken before.
            m_db->execute(QStringLiteral("DELETE FROM Filmer WHERE MovZEMAbID='0000077'"));
            m_db->execute(QStringLiteral(
                "DELETE FROM Credits WHERE creMovFilmNr NOT IN (SELECT MovFilmNr FROM Filmer)"));
            m_db->execute(QStringLiteral(
                "DELETE FROM SkadespelareRad WHERE AcrMovFilmNr NOT IN (SELECT MovFilmNr FROM Filmer)"));
            m_db->execute(QStringLiteral("DELETE FROM CreditedPeople WHERE crepName='Evil Person'"));
            m_db->execute(QStringLiteral("DELETE FROM Skadespelare WHERE ActNamn='Evil Actor'"));
        } else {
            QVERIFY(m_stored.isEmpty());
            QVERIFY(child<QLabel>(*dlg, "lblZEMAbStatus")->text().startsWith(QLatin1String("ZEMAb Error: ")));
        }
        QCOMPARE(snapshot(), before);
    }

    // The two pictures and the help button open their pages in the browser.
    void picturesAndHelpOpenTheirPages_data() {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("address");
        QTest::newRow("ZEMAb picture") << QByteArray("imgZEMAb") << "https://www.kestrova.org/zemab";
        QTest::newRow("IMDb picture") << QByteArray("imgIMDb") << "https://www.imdb.com/";
        QTest::newRow("help") << QByteArray("cmdHelp") << "https://www.kestrova.org/help/downloader";
    }
    void picturesAndHelpOpenTheirPages() {
        QFETCH(QByteArray, control);
        QFETCH(QString, address);
        ScriptedPrompter prompter;
        auto dlg = dialog();
        // QAbstractButton covers both picture controls and the push button. Each click must
        // produce exactly one openUrl prompt carrying the address.
        QTest::mouseClick(child<QAbstractButton>(*dlg, control.constData()), Qt::LeftButton);
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls[0].kind, QStringLiteral("openUrl"));
        QCOMPARE(prompter.calls[0].text, address);
    }

    // The movie-list upload dialog's help button opens its article.
    void movieListUploadHelpOpensItsArticle() {
        ScriptedPrompter prompter;
        // The second argument is a callable that returns an empty list of movie numbers.
        frmZEMAbUploadCollection dlg(*m_db, [] { return QList<qint32>(); });
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        shot(dlg, "upload-collection");
        QTest::mouseClick(child<QPushButton>(dlg, "cmdHelp"), Qt::LeftButton);
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls[0].kind, QStringLiteral("openUrl"));
        QCOMPARE(prompter.calls[0].text, QStringLiteral("https://www.kestrova.org/help/online-movie-list"));
    }
};

QTEST_MAIN(tst_Downloader)
#include "tst_Downloader.moc"

#include "ServerProcess.h"

#include "mainwindow/MovieListView.h"
#include "mainwindow/frmEditThumbnail.h"
#include "mainwindow/frmMain.h"
#include "model/Film.h"
#include "model/MovieImport.h"
#include "model/Thumbnails.h"
#include "online/MovieSend.h"
#include "online/OnlineAccount.h"
#include "online/OnlineTestTools.h"
#include "online/OnlineTransport.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "online/ui/ThumbGrid.h"
#include "online/ui/frmZEMASend.h"
#include "online/ui/frmZEMAbThumbGenerator.h"
#include "online/ui/frmZEMAbThumbPreview.h"
#include "store/Database.h"
#include "store/Paths.h"
#include "store/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace kestrova;

namespace {

// A picture with some detail, so that its JPEG size depends on the quality.
QImage picture(int w, int h, quint32 seed) {
    QImage image(w, h, QImage::Format_RGB32);
    // The seeded generator makes each picture reproducible, so the same seed always gives the same
    // pixels and the same JPEG bytes, while the blue noise below 64 supplies the detail.
    QRandomGenerator rnd(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 3 + int(seed) * 40) % 256, (y * 2) % 256, int(rnd.bounded(64))));
    return image;
}

// Encodes into memory at the given quality; callers ask for 90 or 95 where they want a large file.
QByteArray jpeg(const QImage& image, int quality = 60) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// On failure, QVERIFY and QCOMPARE record it and return from this helper only. WriteOnly
// truncates, so each call fully replaces an earlier thumbnail.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A missing file gives an empty array, so comparing it with expected bytes fails instead of
// aborting.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Downloads in progress use thumb_temp* names in the thumbnails folder; tests assert that none are
// left once a dialog is done.
QStringList tempFiles() {
    return QDir(Thumbnails::folder()).entryList({QStringLiteral("thumb_temp*")}, QDir::Files);
}

} // namespace

class tst_OnlineThumbs : public QObject {
    Q_OBJECT

    TestEnvironment m_env;
    // Created in initTestCase; it stays null when that case is skipped.
    std::unique_ptr<ServerProcess> m_server;
    // The same path is imported by the service and later opened by the main window.
    QString m_seed; // a collection holding movie 42

    // Looks the control up by object name. qFatal ends the whole run, because every caller
    // dereferences the result without checking it.
    template <typename T> static T* child(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // A check box is clicked on its box, as a user does.
    static void click(QWidget& w, const char* name) {
        QWidget* c = child<QWidget>(w, name);
        // Eight pixels in from the left edge lands on the box rather than on its text. Other
        // widgets are clicked at their centre.
        if (qobject_cast<QCheckBox*>(c))
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2));
        else
            QTest::mouseClick(c, Qt::LeftButton);
    }
    // The service's picture of that type in a place of movie 42 now.
    QByteArray online(int type, int index) {
        // Type 0 is the full picture, and types 1 and 2 are its small versions: for a 170 x 240
        // upload the tests expect 85 x 120 and 42 x 60.
        const QByteArray url = m_server->baseAddress().toLatin1() + Protocol::Path::ThumbForMovie +
                               "?type=" + QByteArray::number(type) +
                               "&movid=42&ix=" + QByteArray::number(index);
        return OnlineTransport::get(QUrl::fromEncoded(url), OnlineTransport::Kind::Bytes).body;
    }
    // The body lists the filled places, separated by commas, for example "0,1,2".
    QByteArray available() {
        const QByteArray url =
            m_server->baseAddress().toLatin1() + Protocol::Path::AvailableThumbs + "?movid=42";
        return OnlineTransport::get(QUrl::fromEncoded(url), OnlineTransport::Kind::Text).body;
    }
    // The service's flag changes first. Clearing the session id then forces a fresh login, whose
    // answer is what sets IsSupporter.
    void supporter(bool on) {
        QCOMPARE(m_server->admin({QStringLiteral("set-supporter"), QStringLiteral("editor"),
                                  on ? QStringLiteral("1") : QStringLiteral("0")}),
                 0);
        OnlineSession::SessionID.clear();
        QVERIFY(OnlineAccount::ZEMAbLogin(false).ok);
        QCOMPARE(OnlineSession::IsSupporter, on);
    }
    // The admin-tab setting is written before the dialog is built and started. The local data's
    // zemabId matches the file name used by localThumb. A window that is not exposed only gives a
    // warning, and start() still runs after show().
    std::unique_ptr<frmZEMASend> administrator(frmZEMASend::Host host = {}) {
        Settings::save(QStringLiteral("ZEMAb"), QStringLiteral("ZEMAbAdminTab"), QStringLiteral("2"));
        MovieSend::MovieData local;
        local.title = QStringLiteral("Revenge of Kalle");
        local.year = QStringLiteral("1999");
        local.zemabId = QStringLiteral("0000042");
        auto dlg = std::make_unique<frmZEMASend>(local, host);
        dlg->show();
        if (!QTest::qWaitForWindowExposed(dlg.get()))
            qWarning("the administrator was not shown");
        dlg->start();
        return dlg;
    }
    // Named by the seven-digit id, the same one the administrator dialog is given.
    QString localThumb() { return Thumbnails::folder() + QStringLiteral("/0000042.jpg"); }

private slots:
    void initTestCase() {
        // With no service binary, the whole case is skipped rather than failed.
        if (const QString why = ServerProcess::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        // Saved credentials go to an in-memory keyring.
        OnlineAccount::setKeyring(std::make_unique<MemoryKeyring>());
        OnlineTransport::defaults() = {5000, 5000};
        m_server = std::make_unique<ServerProcess>(m_env.scratch(QStringLiteral("data")));
        QVERIFY2(m_server->start(), m_server->log().constData());
        // Kept as a member for the main-window test, and as a local for use here.
        const QString seed = m_seed = m_env.newCollection(QStringLiteral("seed.ksv"));
        {
            // The inner block ends the Database, and with it the open collection, before the
            // service imports the file.
            Database db;
            Database::Options o;
            o.exclusive = false;
            db.open(seed, o);
            ImportedMovie m;
            m.title = m.originalTitle = QStringLiteral("Revenge of Kalle");
            m.year = QStringLiteral("1999");
            // Online id 42 is the movid that every request below asks about.
            m.onlineId = QStringLiteral("42");
            Film film(db);
            MovieImport::write(db, m, {}, film);
        }
        QCOMPARE(m_server->admin({QStringLiteral("import-collection"), seed}), 0);
        // The password goes to the command on standard input. --activated lets this user log in
        // straight away.
        QCOMPARE(m_server->admin({QStringLiteral("add-user"), QStringLiteral("editor"), QStringLiteral("Ed"),
                                  QStringLiteral("e@example.org"), QStringLiteral("--activated")},
                                 "pw\n"),
                 0);
        useService(m_server->baseAddress());
        // Stores the credentials, so later logins inside dialogs need no prompt.
        QVERIFY(OnlineAccount::VerifyAndSave(QStringLiteral("editor"), QStringLiteral("pw")).ok);
        QVERIFY(QDir().mkpath(Thumbnails::folder()));
    }

    void init() { useService(m_server->baseAddress()); }

    // The administrator's tab: compare, an upload into an empty place, the gap-free choice of place,
    // and an upload over a filled place; the service holds each picture with its two small versions.
    void uploadIntoEmptyThenOverFilled() {
        ScriptedPrompter prompter;
        // 170 x 240 is exactly the largest size that refusedBeforeAnyRequest allows.
        const QByteArray first = jpeg(picture(170, 240, 1));
        writeFile(localThumb(), first);
        auto dlg = administrator();
        QCOMPARE(child<QTabWidget>(*dlg, "tabStd")->currentIndex(), 1);
        QCOMPARE(child<QLineEdit>(*dlg, "txtLocalSize")->text(), QString::number(first.size()));
        // Uploading stays disabled until a comparison has run and the confirmation is checked.
        QVERIFY(!child<QPushButton>(*dlg, "cmdUploadThumb")->isEnabled());
        click(*dlg, "cmdCompare");
        auto* confirm = child<QCheckBox>(*dlg, "chkConfirmThumb");
        // The user counts places from 1, while online() counts them from 0.
        QCOMPARE(confirm->text(),
                 QStringLiteral("Confirm that you want to upload your local thumbnail to index # 01"));
        click(*dlg, "chkConfirmThumb");
        QVERIFY(confirm->isChecked());
        QVERIFY(child<QPushButton>(*dlg, "cmdUploadThumb")->isEnabled());
        click(*dlg, "cmdUploadThumb");
        // An upload into an empty place must show no message at all.
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join(u'|')));
        QCOMPARE(online(0, 0), first);
        QCOMPARE(QImage::fromData(online(1, 0)).size(), QSize(85, 120));
        QCOMPARE(QImage::fromData(online(2, 0)).size(), QSize(42, 60));
        // The confirmation is cleared after each upload, so a second upload needs a fresh tick.
        QVERIFY(!confirm->isChecked());
        auto* grid = child<ThumbGrid>(*dlg, "grdThumbs");
        QVERIFY(grid->hasPicture(0));

        // Place 10 while only place 0 is filled: the next free place, 2 as the user counts.
        QTest::mouseClick(grid->cell(9), Qt::LeftButton);
        QCOMPARE(grid->selected(), 1);
        QCOMPARE(confirm->text(),
                 QStringLiteral("Confirm that you want to upload your local thumbnail to index # 02"));

        const QByteArray second = jpeg(picture(170, 240, 2));
        writeFile(localThumb(), second);
        // Choosing a filled place turns the confirmation into a replace and shows the service's
        // size for that place.
        QTest::mouseClick(grid->cell(0), Qt::LeftButton);
        QCOMPARE(confirm->text(),
                 QStringLiteral("Confirm that you want to replace index # 01 with your local thumbnail"));
        QCOMPARE(child<QLineEdit>(*dlg, "txtZEMAbSize")->text(), QString::number(first.size()));
        shot(*dlg, "thumbs-admin");
        click(*dlg, "chkConfirmThumb");
        // The answer is queued before the click, because the question is asked during the upload.
        prompter.answer(Prompter::Answer::Yes);
        click(*dlg, "cmdUploadThumb");
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral("This will replace an existing cover. Are you sure?")});
        QCOMPARE(online(0, 0), second);
        QCOMPARE(QImage::fromData(online(1, 0)).size(), QSize(85, 120));
        // A replacement keeps the picture in its place and adds no new one.
        QCOMPARE(available(), QByteArray("0"));
        dlg->close();
        // Closing the dialog must leave no downloaded temp files behind.
        QVERIFY(tempFiles().isEmpty());
    }

    // A session that ran out while the administrator was open: the upload logs in once, sends the
    // same picture again, and it lands with its small versions.
    void expiredSessionUploadLogsInOnceAndRepeats() {
        ScriptedPrompter prompter;
        const QByteArray sent = jpeg(picture(170, 240, 9));
        writeFile(localThumb(), sent);
        auto dlg = administrator();
        click(*dlg, "cmdCompare");
        auto* grid = child<ThumbGrid>(*dlg, "grdThumbs");
        QTest::mouseClick(grid->cell(0), Qt::LeftButton);
        if (grid->hasPicture(0))
            prompter.answer(Prompter::Answer::Yes); // replacing what an earlier case sent
        click(*dlg, "chkConfirmThumb");
        // The trailing space ends the path, so one path is not counted inside a longer one that
        // starts with it.
        const QByteArray add = "POST " + QByteArray(Protocol::Path::AddImage) + ' ';
        const QByteArray mini = "POST " + QByteArray(Protocol::Path::AddImageMini) + ' ';
        const QByteArray login = "GET " + QByteArray(Protocol::Path::Login) + ' ';
        // Counts taken before the upload; the checks below compare only the growth.
        const qsizetype adds = m_server->log().count(add);
        const qsizetype minis = m_server->log().count(mini);
        const qsizetype logins = m_server->log().count(login);
        // A fresh session is made here so that the command below has one to expire.
        QVERIFY(OnlineAccount::ZEMAbLogin(false).ok); // the session that then runs out
        QCOMPARE(m_server->admin({QStringLiteral("expire-sessions")}), 0);
        click(*dlg, "cmdUploadThumb");
        QVERIFY2(!prompter.texts().contains(QStringLiteral("Error when uploading. Please try again.")),
                 qPrintable(prompter.texts().join(u'|')));
        QCOMPARE(online(0, 0), sent);
        QCOMPARE(QImage::fromData(online(2, 0)).size(), QSize(42, 60));
        // The server writes its log line as it answers: waited for, not timed.
        QTRY_COMPARE(int(m_server->log().count(mini) - minis), 2);
        QCOMPARE(int(m_server->log().count(add) - adds), 2);
        QCOMPARE(int(m_server->log().count(login) - logins), 2); // the first session and one more
        dlg->close();
    }

    // "Edit local thumbnail" opens the manager and then shows the thumbnail as it now is.
    void editLocalRefreshesTheTab() {
        ScriptedPrompter prompter;
        // With no local file, the dialog shows "Err" and comparing is disabled.
        QFile::remove(localThumb());
        const QByteArray made = jpeg(picture(170, 240, 7));
        frmZEMASend::Host host;
        // The callback plays the thumbnail manager: it writes the file that the dialog must then
        // pick up.
        host.editThumbnail = [&] { writeFile(localThumb(), made); };
        auto dlg = administrator(host);
        QCOMPARE(child<QLineEdit>(*dlg, "txtLocalSize")->text(), QStringLiteral("Err"));
        QVERIFY(!child<QPushButton>(*dlg, "cmdCompare")->isEnabled());
        click(*dlg, "cmdEditLocal");
        QCOMPARE(child<QLineEdit>(*dlg, "txtLocalSize")->text(), QString::number(made.size()));
        // The path is shown relative to the data folder.
        QCOMPARE(child<QLineEdit>(*dlg, "txtThumbFile")->text(), QStringLiteral("Thumbs/0000042.jpg"));
        QVERIFY(child<QPushButton>(*dlg, "cmdCompare")->isEnabled());
    }

    // F8 in the main window with a movie shown: the administrator's "Edit local thumbnail" opens the
    // thumbnail manager of that movie.
    void mainWindowAdministratorOpensTheManager() {
        ScriptedPrompter prompter;
        // Tips at startup are switched off, so no dialog stands in the way of F8.
        Settings::save(QStringLiteral("Settings"), QStringLiteral("ShowTipsAtStartup"), QStringLiteral("0"));
        Settings::save(QStringLiteral("ZEMAb"), QStringLiteral("ZEMAbAdminTab"), QStringLiteral("2"));
        frmMain w;
        w.show();
        w.startUp(m_seed);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* list = w.findChild<MovieListView*>();
        QVERIFY(list && list->model()->rowCount() == 1);
        // Clicking the only row selects the movie that F8 works on.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        QString managerId;
        bool managerClosed = false;
        // F8 opens a modal dialog and keyClick returns only after it closes, so the work inside it
        // is queued to run in that dialog's event loop.
        QTimer::singleShot(0, &w, [&] {
            auto* admin = qobject_cast<frmZEMASend*>(QApplication::activeModalWidget());
            if (!admin)
                return;
            // cmdEditLocal opens the manager modally in turn, so this nested single shot runs
            // inside the manager's loop.
            QTimer::singleShot(0, admin, [&] {
                auto* manager = qobject_cast<frmEditThumbnail*>(QApplication::activeModalWidget());
                if (!manager)
                    return;
                // The id is read before exit, since closing may destroy the manager.
                managerId = child<QLineEdit>(*manager, "txtZEMAbID")->text();
                click(*manager, "cmdExit");
                managerClosed = !manager->isVisible();
            });
            click(*admin, "cmdEditLocal");
            // Ends the administrator once the manager has returned, which lets keyClick return.
            admin->reject();
        });
        QTest::keyClick(&w, Qt::Key_F8);
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join(u'|')));
        QCOMPARE(managerId, QStringLiteral("0000042"));
        QVERIFY(managerClosed);
        QVERIFY(w.close());
    }

    // A local thumbnail the service would refuse never leaves the machine.
    void refusedBeforeAnyRequest_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QByteArray large = jpeg(picture(170, 240, 3), 95);
        // Zero bytes pad the JPEG to exactly one byte past kThumbMaxBytes, which the row name and
        // message give as 25,000.
        large.append(QByteArray(Protocol::kThumbMaxBytes + 1 - large.size(), '\0'));
        QTest::newRow("25,001 bytes") << large << "Maximum size of a thumbnail is 25,000 bytes.";
        // Each of these rows is one pixel beyond the limit that the message names.
        QTest::newRow("171 wide") << jpeg(picture(171, 240, 4))
                                  << "Maximum width of a thumbnail is 170 pixels.";
        QTest::newRow("241 high") << jpeg(picture(170, 241, 5))
                                  << "Maximum height of a thumbnail is 240 pixels.";
        QTest::newRow("no picture") << QByteArray("plain text")
                                    << "The local thumbnail is not a picture of a known type.";
    }
    void refusedBeforeAnyRequest() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        ScriptedPrompter prompter;
        // A valid file comes first, so the comparison and the confirmation succeed.
        writeFile(localThumb(), jpeg(picture(170, 240, 6)));
        auto dlg = administrator();
        click(*dlg, "cmdCompare");
        click(*dlg, "chkConfirmThumb");
        StandInService standIn;
        useService(standIn.address());
        // The bad bytes replace the file after confirming, so the check has to happen when
        // uploading.
        writeFile(localThumb(), bytes);
        prompter.clear();
        // Yes is queued in case a replace question comes up; the refusal is still expected as the
        // first message.
        prompter.answer(Prompter::Answer::Yes);
        click(*dlg, "cmdUploadThumb");
        QCOMPARE(prompter.texts().value(0), message);
        QVERIFY2(standIn.paths.isEmpty(), standIn.paths.join(' ').constData());
    }

    // A supporter sees every image, moves with the arrow keys and takes one with a double click.
    void chooserForSupporter() {
        supporter(true);
        const QList<QByteArray> pictures{jpeg(picture(170, 240, 10)), jpeg(picture(170, 240, 11)),
                                         jpeg(picture(170, 240, 12))};
        // Places 0 to 2 filled as the administrator does it.
        for (int ix = 0; ix <= 2; ++ix) {
            ScriptedPrompter setup;
            setup.answer(Prompter::Answer::Yes); // replacing, when an earlier test filled the place
            writeFile(localThumb(), pictures[ix]);
            auto dlg = administrator();
            click(*dlg, "cmdCompare");
            QTest::mouseClick(child<ThumbGrid>(*dlg, "grdThumbs")->cell(ix), Qt::LeftButton);
            click(*dlg, "chkConfirmThumb");
            click(*dlg, "cmdUploadThumb");
            QCOMPARE(online(0, ix), pictures[ix]);
        }
        ScriptedPrompter prompter;
        QCOMPARE(available(), QByteArray("0,1,2"));
        // The local file is removed, so the file checked at the end can only come from the
        // chooser.
        QVERIFY(QFile::remove(localThumb()));

        QString stored;
        frmZEMAbThumbPreview chooser(QStringLiteral("0000042"), 3, [&](const QString& f) { stored = f; });
        chooser.show();
        auto* cancel = child<QPushButton>(chooser, "cmdCancel");
        // Cancel becomes enabled once loading is done, so the test waits for that.
        QTRY_VERIFY(cancel->isEnabled());
        auto* grid = child<ThumbGrid>(chooser, "grdThumbs");
        auto* select = child<QPushButton>(chooser, "cmdSelect");
        QCOMPARE(grid->selected(), 0);
        QVERIFY(grid->hasPicture(0) && grid->hasPicture(1) && grid->hasPicture(2) && !grid->hasPicture(3));
        QVERIFY(select->isEnabled());
        shot(chooser, "thumbs-chooser");
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->selected(), 1);
        // Down adds one row: 1 becomes 7, so a row holds six places, and the next check shows that
        // 7 is already on the bottom row.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->selected(), 7);
        // Selecting is disabled on an empty place.
        QVERIFY(!select->isEnabled());
        QTest::keyClick(grid, Qt::Key_Down); // the bottom row goes no lower
        QCOMPARE(grid->selected(), 7);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(grid->selected(), 1);
        QVERIFY(select->isEnabled());
        // A double click takes the picture and closes the chooser. The callback receives the path
        // of the local thumbnail, and the file holds the full-size picture.
        QTest::mouseDClick(grid->cell(2), Qt::LeftButton);
        QVERIFY(!chooser.isVisible());
        QCOMPARE(stored, localThumb());
        QCOMPARE(readFile(localThumb()), pictures[2]);
        QVERIFY(tempFiles().isEmpty());
        QVERIFY(prompter.texts().isEmpty());
    }

    // Others get the first image only, with a word about why, and the chooser closes by itself.
    void chooserForOthersTakesTheFirst() {
        ScriptedPrompter prompter;
        supporter(false);
        QFile::remove(localThumb());
        // Without a callback, the result can only be seen in the local file.
        frmZEMAbThumbPreview chooser(QStringLiteral("0000042"), 3, {});
        chooser.show();
        QTRY_VERIFY(!chooser.isVisible());
        QVERIFY(prompter.texts().value(0).startsWith(
            QStringLiteral("Previewing all available images is a bandwidth demanding ZEMAb feature")));
        QCOMPARE(readFile(localThumb()), online(0, 0));
        QVERIFY(tempFiles().isEmpty());
        // Restores the supporter flag that later tests expect.
        supporter(true);
    }

    // A movie whose only image stands in place 3: only that place is fetched, shown and framed.
    void chooserWithOnePlaceFurtherOn() {
        ScriptedPrompter prompter;
        supporter(true);
        StandInService standIn;
        standIn.answers[Protocol::Path::AvailableThumbs] = "3";
        standIn.answers[Protocol::Path::ThumbForMovie] = jpeg(picture(42, 60, 50));
        useService(standIn.address());
        frmZEMAbThumbPreview chooser(QStringLiteral("0000042"), 1, {});
        chooser.show();
        QTRY_VERIFY(child<QPushButton>(chooser, "cmdCancel")->isEnabled());
        auto* grid = child<ThumbGrid>(chooser, "grdThumbs");
        for (int i = 0; i < ThumbGrid::kCells; ++i)
            QCOMPARE(grid->hasPicture(i), i == 3);
        // The selection starts on the first filled place, not on place 0.
        QCOMPARE(grid->selected(), 3);
        QVERIFY(child<QPushButton>(chooser, "cmdSelect")->isEnabled());
        QCOMPARE(standIn.paths.count(Protocol::Path::ThumbForMovie),
                 2); // the thumbnail and its small version
        QTest::mouseClick(child<QPushButton>(chooser, "cmdCancel"), Qt::LeftButton);
        QVERIFY(!chooser.isVisible());
        QVERIFY(tempFiles().isEmpty());
    }

    // Whatever the service answers, only checked places and pictures become files.
    void hostileAnswersAreRefused_data() {
        QTest::addColumn<QByteArray>("places");
        QTest::addColumn<QByteArray>("image");
        const QByteArray good = jpeg(picture(42, 60, 20));
        // Each row breaks one rule: a place beyond the grid, a negative place, a repeated place, a
        // path instead of a number, bytes that are no picture, and an empty body.
        QTest::newRow("place 12") << QByteArray("0,12") << good;
        QTest::newRow("negative place") << QByteArray("-1") << good;
        QTest::newRow("place twice") << QByteArray("1,1") << good;
        QTest::newRow("path in place") << QByteArray("../../x") << good;
        QTest::newRow("no picture") << QByteArray("0") << QByteArray("<html>not a picture</html>");
        QTest::newRow("empty picture") << QByteArray("0") << QByteArray();
    }
    void hostileAnswersAreRefused() {
        QFETCH(QByteArray, places);
        QFETCH(QByteArray, image);
        ScriptedPrompter prompter;
        QFile::remove(localThumb());
        StandInService standIn;
        standIn.answers[Protocol::Path::AvailableThumbs] = places;
        standIn.answers[Protocol::Path::ThumbForMovie] = image;
        useService(standIn.address());
        // A listing taken before the test, so that any file written or removed shows up as a
        // difference.
        const QStringList before = QDir(Thumbnails::folder()).entryList(QDir::Files);
        frmZEMAbThumbPreview chooser(QStringLiteral("0000042"), 3, {});
        chooser.show();
        QTRY_VERIFY(!chooser.isVisible());
        // Each refusal produces exactly one message, and the chooser closes.
        QCOMPARE(prompter.texts().size(), 1);
        QCOMPARE(QDir(Thumbnails::folder()).entryList(QDir::Files), before);
    }

    // The administrator's comparison with a service that answers nonsense ends the administrator and
    // keeps nothing.
    void administratorRefusesAHostileCheck_data() {
        QTest::addColumn<QByteArray>("check");
        QTest::addColumn<QByteArray>("places");
        QTest::newRow("image number with a path") << QByteArray("../1##0") << QByteArray("0");
        QTest::newRow("place 99") << QByteArray("7##0") << QByteArray("99");
    }
    void administratorRefusesAHostileCheck() {
        QFETCH(QByteArray, check);
        QFETCH(QByteArray, places);
        ScriptedPrompter prompter;
        writeFile(localThumb(), jpeg(picture(170, 240, 40)));
        StandInService standIn;
        standIn.answers[Protocol::Path::CheckThumb] = check;
        standIn.answers[Protocol::Path::AvailableThumbs] = places;
        standIn.answers[Protocol::Path::ThumbForMovie] = jpeg(picture(42, 60, 41));
        useService(standIn.address());
        auto dlg = administrator();
        click(*dlg, "cmdCompare");
        QCOMPARE(prompter.texts().size(), 1);
        // A refused comparison closes the administrator dialog.
        QVERIFY(!dlg->isVisible());
        // The check is refused before any picture is fetched.
        QVERIFY(!standIn.paths.contains(Protocol::Path::ThumbForMovie));
        QVERIFY(tempFiles().isEmpty());
    }

    // The thumbnail manager's download takes the movie's first image, wherever it stands.
    void managerDownloadsTheFirstImage() {
        ScriptedPrompter prompter;
        QFile::remove(localThumb());
        frmEditThumbnail manager(QStringLiteral("0000042"));
        manager.show();
        auto* download = child<QPushButton>(manager, "cmdDownload");
        // Downloading is offered because no local thumbnail exists.
        QVERIFY(download->isEnabled());
        QTest::mouseClick(download, Qt::LeftButton);
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join(u'|')));
        QCOMPARE(readFile(localThumb()), online(0, 0));
        QCOMPARE(child<QLabel>(manager, "lblStatus")->text(), QStringLiteral("ZEMAb: Download complete."));
        // After a download, the button stays disabled.
        QVERIFY(!download->isEnabled());
    }

    // A large cover becomes a 170 x 240 JPEG under the limit, and is saved where the user says.
    void generatorMakesAndSavesAThumbnail() {
        ScriptedPrompter prompter;
        const QString cover = m_env.scratch(QStringLiteral("cover.jpg"));
        // A large cover at high quality, so it has to be scaled and compressed to fit the limit.
        writeFile(cover, jpeg(picture(1000, 1500, 30), 90));
        const QString target = m_env.scratch(QStringLiteral("out/thumb.jpg"));
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        // An existing file at the target, so saving has to overwrite it.
        writeFile(target, "older file");
        frmZEMAbThumbGenerator generator;
        generator.show();
        QVERIFY(!child<QPushButton>(generator, "cmdSave")->isEnabled());
        // The file dialog's answer is queued before the click that opens it.
        prompter.choose(cover);
        click(generator, "cmdOpen");
        const QByteArray made = generator.output();
        QVERIFY(!made.isEmpty() && made.size() <= Protocol::kThumbMaxBytes);
        QCOMPARE(QImage::fromData(made).size(), QSize(170, 240));
        QCOMPARE(child<QLineEdit>(generator, "txtOutputSize")->text(), QString::number(made.size()));
        QCOMPARE(child<QLabel>(generator, "lblStatus")->text(), QStringLiteral("Opened image: cover.jpg"));
        // Making the thumbnail must leave no .tmp files next to the cover.
        QVERIFY(QDir(m_env.scratch(QString())).entryList({QStringLiteral("*.tmp*")}, QDir::Files).isEmpty());
        shot(generator, "thumbs-generator");
        prompter.choose(target);
        click(generator, "cmdSave");
        QCOMPARE(readFile(target), made);
        QCOMPARE(child<QLabel>(generator, "lblStatus")->text(), QStringLiteral("Saved thumbnail: thumb.jpg"));
        QVERIFY(!child<QPushButton>(generator, "cmdSave")->isEnabled());
        // The folder of the saved file is remembered for the next save.
        QCOMPARE(Settings::read(QStringLiteral("Settings"), QStringLiteral("ThumbnailGeneratorSavePath")),
                 QFileInfo(target).absolutePath());
    }
};

// QTEST_MAIN gives the widget tests a QApplication.
QTEST_MAIN(tst_OnlineThumbs)
#include "tst_OnlineThumbs.moc"

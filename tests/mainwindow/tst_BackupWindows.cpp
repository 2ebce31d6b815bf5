/*
 * Drives the main window the way a user would, through three flows. The first is the hourly
 * automatic backup timer, with the window's clock replaced by a test clock. The second is the
 * Database Maintenance dialog, which checks and compacts a sound file and refuses to compact a
 * damaged one. The third is the ZEMAb online commands, run against a local ServerProcess. Each
 * modal dialog is driven from a zero-delay timer queued before the action that opens it, because
 * triggering that action blocks inside the dialog's event loop. ScriptedPrompter records every
 * message and supplies the file choices and answers queued before the click that asks for them.
 */
#include "ServerProcess.h"
#include "mainwindow/MovieListModel.h"
#include "mainwindow/frmMain.h"
#include "online/OnlineAccount.h"
#include "online/OnlineTransport.h"
#include "online/ServiceRequest.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "store/ui/frmDatabaseMaintenance.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace kestrova;

namespace {

// Settings section that the backup timer reads AutoBackup, BackupPath and AutoBackupHH from.
const QString kSettings = QStringLiteral("Settings");

// A file that cannot be opened gives an empty array, so a comparison against it simply fails.
QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs drive on the modal dialog that trigger opens; false when none opened.
template <class Drive> bool onDialog(QAction* trigger, Drive drive) {
    bool ran = false;
    // The timer is queued before trigger because trigger does not return until the modal dialog
    // closes. The timer fires inside that dialog's event loop, while ran is still alive. If no
    // modal widget is active at that moment, drive is skipped and false comes back.
    QTimer::singleShot(0, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            drive(*dialog);
            ran = true;
        }
    });
    trigger->trigger();
    return ran;
}

void click(QWidget& dialog, const QString& name) {
    auto* b = dialog.findChild<QAbstractButton*>(name);
    // A missing or disabled button fails the test, with the button's name as the message.
    QVERIFY2(b && b->isEnabled(), qPrintable(name));
    // A radio button reacts on its indicator and caption, not on the empty space beside them.
    const bool choice = qobject_cast<QRadioButton*>(b);
    // Radio buttons are clicked 8 pixels in from the left at half their height; other buttons are
    // clicked at their centre.
    QTest::mouseClick(b, Qt::LeftButton, {}, choice ? QPoint(8, b->height() / 2) : b->rect().center());
}

} // namespace

// The main window's hourly backup timer and the maintenance window, driven as a user does.
class tst_BackupWindows : public QObject {
    Q_OBJECT

private slots:
    // The timer runs from the start; its ticks copy once per hour and say when the copy fails.
    void timerBacksUpAndTellsOfFailures() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        const QString folder = env.scratch(QStringLiteral("hourly"));
        QVERIFY(QDir().mkpath(folder));
        Settings::save(kSettings, QStringLiteral("AutoBackup"), QStringLiteral("1"));
        // The backup folder is given with a trailing slash.
        Settings::save(kSettings, QStringLiteral("BackupPath"), folder + u'/');
        frmMain w;
        QDateTime now(QDate(2026, 5, 1), QTime(9, 15));
        // The window reads the time only through this clock, which returns now by reference, so
        // moving now later moves the window's time too.
        w.setAutoBackupClock([&] { return now; });
        w.startUp();
        auto* timer = w.findChild<QTimer*>(QStringLiteral("tmrAutoBackup"));
        QVERIFY(timer && timer->isActive());
        // startUp leaves the timer running at one tick per minute.
        QCOMPARE(timer->interval(), 60000);

        const QString backup = folder + QStringLiteral("/noname.ksv");
        // A 1 ms interval lets QTRY_VERIFY see a tick within its wait.
        timer->setInterval(1);
        QTRY_VERIFY(QFile::exists(backup));
        // The 9:15 clock gives hour 09, which is recorded after the copy; further ticks within
        // hour 09 make no new copy.
        QCOMPARE(Settings::read(kSettings, QStringLiteral("AutoBackupHH")), QStringLiteral("09"));

        // A read-only backup file makes the next copy over it fail.
        QVERIFY(QFile::setPermissions(backup, QFileDevice::ReadOwner));
        // One hour on, 10:15 falls in a new hour, so the next tick copies again and meets the
        // read-only file.
        now = now.addSecs(3600);
        QTRY_VERIFY(!prompter.calls.isEmpty());
        timer->stop();
        const ScriptedPrompter::Call& call = prompter.calls.first();
        QCOMPARE(call.title, QStringLiteral("Automatic Backup"));
        QCOMPARE(call.icon, Prompter::Icon::Warning);
        QVERIFY2(call.text.startsWith(QStringLiteral("75\r\n")), qPrintable(call.text));
        // The failed copy does not record hour 10.
        QCOMPARE(Settings::read(kSettings, QStringLiteral("AutoBackupHH")), QStringLiteral("09"));
        // The collection is still there to work on.
        w.collection().db().execute(
            QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (1, 'X')"));
        QVERIFY(w.close());
    }

    // File > Database maintenance: browse to a file, check it, compact it; a damaged file is
    // reported and stays as it was.
    void maintenanceWindowChecksAndCompacts() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        const QString good = env.newCollection(QStringLiteral("good.ksv"));
        {
            // 3000 rows, each with a 200-character comment, are written and then all but the first
            // five deleted, leaving the file mostly empty pages; compacting must bring it below
            // half its size.
            Database db;
            db.open(good);
            Transaction t(db);
            for (int i = 1; i <= 3000; ++i)
                db.execute(QStringLiteral(
                               "INSERT INTO Filmer (MovFilmNr, MovFilmNamn, MovKommentar1) VALUES (?, ?, ?)"),
                           {i, QStringLiteral("M%1").arg(i), QString(200, u'c')});
            db.execute(QStringLiteral("DELETE FROM Filmer WHERE MovFilmNr > 5"));
            t.commit();
        }
        // Size before compacting; the copy kept in the Backup folder must match it.
        const qint64 before = QFileInfo(good).size();
        // Garbage over pages that hold movies (free pages hold nothing a check could miss).
        const QString bad = env.newCollection(QStringLiteral("bad.ksv"));
        {
            Database db;
            db.open(bad);
            Transaction t(db);
            for (int i = 1; i <= 600; ++i)
                db.execute(QStringLiteral(
                               "INSERT INTO Filmer (MovFilmNr, MovFilmNamn, MovKommentar1) VALUES (?, ?, ?)"),
                           {i, QStringLiteral("B%1").arg(i), QString(200, u'b')});
            t.commit();
        }
        {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // 3 x 16384 = 49,152 bytes of one repeated byte are written starting at the file's
            // middle.
            f.seek(f.size() / 2);
            f.write(QByteArray(3 * 16384, '\x5A'));
        }
        // Snapshot proving that the refused compaction left the damaged file unchanged byte for
        // byte.
        const QByteArray badBytes = bytes(bad);

        frmMain w;
        w.startUp();
        QAction* entry = w.action(QStringLiteral("mnuDatabaseMaintenance"));
        QVERIFY(entry && entry->isVisible() && entry->isEnabled());
        QString checked, compacted, refused;
        // Queued before the menu entry is triggered, since trigger blocks in the modal dialog; the
        // whole session runs inside it and ends with cmdExit.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<frmDatabaseMaintenance*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Database Maintenance"));
            auto* result = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtResult"));
            const auto click = [&](const char* name) {
                QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
            };
            // Each path is queued before the Browse click whose file dialog it answers.
            prompter.choose(good);
            click("cmdBrowse");
            QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("txtFile"))->text(), good);
            click("cmdCheck");
            checked = result->toPlainText();
            click("cmdCompact");
            compacted = result->toPlainText();
            prompter.choose(bad);
            click("cmdBrowse");
            // The damaged file is compacted without a check first, and the compaction must be
            // refused.
            click("cmdCompact");
            refused = result->toPlainText();
            click("cmdExit");
        });
        entry->trigger();
        QVERIFY2(checked.contains(QStringLiteral("sound (version v2.7.7)")), qPrintable(checked));
        QVERIFY2(compacted.contains(QStringLiteral("compacted from")), qPrintable(compacted));
        QVERIFY(QFileInfo(good).size() < before / 2);
        // Compacting first keeps a copy of the original under the home folder's Backup, named with
        // a compact_ prefix and of the original size.
        QCOMPARE(bytes(env.home() + QStringLiteral("/Backup/compact_good.ksv")).size(), before);
        QVERIFY2(refused.contains(QStringLiteral("damaged")), qPrintable(refused));
        QCOMPARE(bytes(bad), badBytes);
        // The refusal ends with a warning prompt.
        QCOMPARE(prompter.calls.last().icon, Prompter::Icon::Warning);
        QVERIFY(prompter.unexpected.isEmpty());
        QVERIFY(w.close());
    }

    // The ZEMAb menu as a supporter uses it, against the real server: back up the saved collection,
    // restore it as a new collection, publish the list with own titles in the list's order, delete it.
    void onlineCommandsFromTheMenu() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        OnlineAccount::setKeyring(std::make_unique<MemoryKeyring>());
        // The server keeps its data in the scratch folder, and its base address is stored where
        // ServiceAddress reads it, so the online commands reach it.
        ServerProcess server(env.scratch(QStringLiteral("data")));
        QVERIFY2(server.start(), server.log().constData());
        Settings::save(QString::fromLatin1(ServiceAddress::kSection),
                       QString::fromLatin1(ServiceAddress::kKey), server.baseAddress());
        // The admin command creates the activated user fan, reading the password pw from standard
        // input, and then makes fan a supporter; exit code 0 means each step succeeded.
        QCOMPARE(server.admin({QStringLiteral("add-user"), QStringLiteral("fan"), QStringLiteral("F"),
                               QStringLiteral("f@example.org"), QStringLiteral("--activated")},
                              "pw\n"),
                 0);
        QCOMPARE(server.admin({QStringLiteral("set-supporter"), QStringLiteral("fan")}), 0);
        // Signs in as fan and keeps the credentials in the memory keyring set above.
        QVERIFY(OnlineAccount::VerifyAndSave(QStringLiteral("fan"), QStringLiteral("pw")).ok);
        const QString saved = env.newCollection(QStringLiteral("fan.ksv"));
        {
            Database db;
            db.open(saved);
            db.execute(
                QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn, MovZEMAbID, MovOnline, MovNew, "
                               "MovEditionID) VALUES (1, 'Alpha', '0000042', 1, 1, 3), "
                               "(2, 'Beta', '0000043', 1, 0, 0)"));
        }
        frmMain w;
        // The collection is opened from its saved file and left unchanged, which the backup
        // requires.
        w.startUp(saved);
        QVERIFY(onDialog(w.action(QStringLiteral("mnuOnlineBackup")), [&](QWidget& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("ZEMAb Online Backup"));
            // A wrong confirmation stops before anything is sent.
            click(d, QStringLiteral("optVerify_1"));
            QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("txtLogin_0")), QStringLiteral("fan"));
            QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("txtPassword_0")), QStringLiteral("pw"));
            QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("txtConfirm_0")), QStringLiteral("wp"));
            click(d, QStringLiteral("cmdUpload"));
            QVERIFY(prompter.shown(QStringLiteral("Confirmed password mismatch")));
            // With the first verification option selected, the same upload goes through.
            click(d, QStringLiteral("optVerify_0"));
            click(d, QStringLiteral("cmdUpload"));
        }));
        QVERIFY2(prompter.shown(QStringLiteral("KSV-file was backed up ok")),
                 qPrintable(prompter.texts().join(u'|')));

        // Restored and saved under a new name at once; the verification choice stays as it was.
        const QString restoredAs = env.scratch(QStringLiteral("restored.ksv"));
        // The save-as path for the restore below, queued before the dialog asks for it.
        prompter.choose(restoredAs);
        QVERIFY(onDialog(w.action(QStringLiteral("mnuOnlineRestore")), [&](QWidget& d) {
            click(d, QStringLiteral("optRestore_1"));
            QVERIFY(d.findChild<QRadioButton*>(QStringLiteral("optVerify_2"))->isChecked());
            click(d, QStringLiteral("cmdRestore"));
        }));
        // The restore is saved at once: the title names the new file with no change mark, and the
        // file's size matches the one backed up.
        QCOMPARE(w.windowTitle(), QStringLiteral("QEL Software - Kestrova v2.7.7 - [restored.ksv]"));
        QCOMPARE(bytes(restoredAs).size(), bytes(saved).size());

        // The default restore option loads the backup as an unsaved noname.ksv, marked changed
        // with *, holding both rows, and leaves no temp.dat in the home folder.
        QVERIFY(onDialog(w.action(QStringLiteral("mnuOnlineRestore")),
                         [&](QWidget& d) { click(d, QStringLiteral("cmdRestore")); }));
        QVERIFY2(prompter.shown(QStringLiteral("KSV-file was restored ok")),
                 qPrintable(prompter.texts().join(u'|')));
        QCOMPARE(w.windowTitle(), QStringLiteral("QEL Software - Kestrova v2.7.7 - [noname.ksv] *"));
        QCOMPARE(w.listModel().rowCount(), 2);
        QVERIFY(!QFile::exists(env.home() + QStringLiteral("/temp.dat")));

        // The restored collection is changed: the backup asks for a save first.
        prompter.clear();
        // No dialog opens here, so the action is triggered directly and only the prompt is
        // checked.
        w.action(QStringLiteral("mnuOnlineBackup"))->trigger();
        QVERIFY(prompter.shown(
            QStringLiteral("You need to save your database before entering ZEMAb Online Backup")));

        // Fetches fan's public list page from the server as raw bytes and reads it as UTF-8.
        const auto page = [&] {
            return QString::fromUtf8(
                OnlineTransport::get(QUrl(server.baseAddress() + QStringLiteral("/user/?fan")),
                                     OnlineTransport::Kind::Bytes)
                    .body);
        };
        QVERIFY(onDialog(w.action(QStringLiteral("mnuUploadMovieList")), [&](QWidget& d) {
            // The second upload option forces the second sort order and disables the first;
            // choosing the first upload option again selects the first sort.
            click(d, QStringLiteral("optUpload_1"));
            QVERIFY(d.findChild<QRadioButton*>(QStringLiteral("optSort_1"))->isChecked());
            QVERIFY(!d.findChild<QRadioButton*>(QStringLiteral("optSort_0"))->isEnabled());
            click(d, QStringLiteral("cmdUpload"));
            click(d, QStringLiteral("optUpload_0"));
            QVERIFY(d.findChild<QRadioButton*>(QStringLiteral("optSort_0"))->isChecked());
            click(d, QStringLiteral("cmdExit"));
        }));
        QVERIFY2(prompter.shown(QStringLiteral("Your collection was uploaded ok.")),
                 qPrintable(prompter.texts().join(u'|')));
        QVERIFY2(page().contains(QStringLiteral("Alpha")) && page().contains(QStringLiteral("Beta")),
                 qPrintable(page()));
        // The dialog was closed with the first upload option chosen, and the setting holds 0.
        QCOMPARE(Settings::read(QStringLiteral("ZEMAb"), QStringLiteral("UploadCollAlt")),
                 QStringLiteral("0"));

        // Yes is queued as the answer to the delete confirmation.
        prompter.answer(Prompter::Answer::Yes);
        w.action(QStringLiteral("mnuDeleteMovieList"))->trigger();
        QVERIFY(prompter.shown(QStringLiteral("Your collection was deleted ok.")));
        QVERIFY(!page().contains(QStringLiteral("Alpha")));
        QVERIFY2(prompter.unexpected.isEmpty(), qPrintable(prompter.unexpected.join(u'|')));
        // Clears the changed flag left by the restore, so closing is not held up by it.
        w.collection().gblnDatabaseChanged = false;
        QVERIFY(w.close());
    }
};

QTEST_MAIN(tst_BackupWindows)
#include "tst_BackupWindows.moc"

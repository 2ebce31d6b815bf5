/*
 * Tests the small windows around the main one: the splash, About and its animation, the UPC
 * examples, the ask-question dialog, balloon tool tips, the tip of the day and the working window.
 * Modal dialogs are driven from a zero-delay single-shot timer queued before the call that opens
 * them. The call blocks in the dialog's event loop, the timer fires inside it and closes the
 * dialog, and a "shown" flag proves it ran. Tests that need settings or prompts build their own
 * TestEnvironment and ScriptedPrompter on the stack; the prompter also records outside calls such
 * as opening a link.
 */
#include "mainwindow/DetailPane.h"
#include "mainwindow/clsToolTipFactory.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmAskQuestion.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSplash.h"
#include "mainwindow/frmTip.h"
#include "mainwindow/frmWorking.h"
#include "store/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace kestrova;

namespace {
// Settings section read and written by the tip and tool-tip tests.
const QString kSettings = QStringLiteral("Settings");

// The balloon that a tool-tip request on w brings up; null when none shows.
QLabel* hover(QWidget* w) {
    // Point (2, 2) lies inside the widget; the global position is mapped from it as a real hover
    // would give.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w, &help);
    // The first visible top-level widget named ToolTipBalloon is taken as the balloon.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == u"ToolTipBalloon" && top->isVisible())
            return qobject_cast<QLabel*>(top);
    return nullptr;
}

// QFile's destructor closes and flushes the file before the caller reads it; a failed open returns
// only from this helper.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class tst_SmallWindows : public QObject {
    Q_OBJECT

private slots:
    // The splash starts the main window on its first tick, once, and is gone when that is on screen.
    void splashStartsTheMainWindow() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        std::unique_ptr<frmMain> main;
        // Counts the factory's calls, so the test can check the main window is made once.
        int started = 0;
        // The splash calls this factory to build and start the main window and keeps the returned
        // pointer, read back through mainWindow().
        frmSplash splash([&]() -> QWidget* {
            ++started;
            main = std::make_unique<frmMain>();
            main->show();
            main->startUp();
            return main.get();
        });
        // Not before it is shown; once shown, its painting lets events run, so a loaded machine may
        // reach the first tick at once.
        QVERIFY(!main);
        splash.show();
        QVERIFY(splash.isVisible());
        QCOMPARE(splash.findChild<QLabel*>(QStringLiteral("lblLoading"))->text(),
                 QStringLiteral("Loading..."));
        // The splash has a fixed 350 x 238 size.
        QCOMPARE(splash.size(), QSize(350, 238));
        QTRY_VERIFY_WITH_TIMEOUT(main && main->isVisible(), 30000);
        QCOMPARE(splash.mainWindow(), main.get());
        // Its minimum time on screen, plus a start-up that a loaded machine makes slow.
        QTRY_VERIFY_WITH_TIMEOUT(!splash.isVisible(), 30000);
        // A short extra wait gives a second tick time to run, so started == 1 shows the factory
        // did not run again.
        QTest::qWait(20);
        QCOMPARE(started, 1);
        QVERIFY(main->close());
    }

    // The splash stays up a short while to be read, without holding the main window back: the main
    // window is on screen while the splash still shows; a click on the splash closes it at once.
    void splashStaysLongEnoughToRead() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        std::unique_ptr<frmMain> main;
        frmSplash splash([&]() -> QWidget* {
            main = std::make_unique<frmMain>();
            main->show();
            main->startUp();
            return main.get();
        });
        // 600000 ms is ten minutes, so within the test only the click can close the splash.
        splash.setMinimumShowTime(600000);
        splash.show();
        QTRY_VERIFY(main && main->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QVERIFY(splash.isVisible());
        QTest::mouseClick(&splash, Qt::LeftButton);
        QVERIFY(!splash.isVisible());
        QVERIFY(main->close());
    }

    // Help > About opens the window over the main window; its text starts covered and is uncovered as
    // the timers run; the bottom button opens the product's site; Esc closes it.
    void aboutFromTheMenu() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.startUp();
        QAction* about = w.action(QStringLiteral("mnuHjälp_Om"));
        QVERIFY(about->isEnabled());
        // Besides the menu, About is reachable with F12.
        QCOMPARE(about->shortcut(), QKeySequence(Qt::Key_F12));
        bool shown = false;
        // Queued before trigger(), which returns only after the modal About closes; the lambda
        // runs inside that dialog's loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("About Kestrova"));
            auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtAbout"));
            QVERIFY(!text->isEnabled());
            QVERIFY(text->toPlainText().contains(QStringLiteral("v2.7.7")));
            auto* cover = dialog->findChild<QWidget*>(QStringLiteral("picCover"));
            // The cover starts 276 high and shrinks as the timers run; QTRY_VERIFY polls until the
            // first steps have happened.
            QCOMPARE(cover->height(), 276);
            QTRY_VERIFY(cover->height() < 274);
            // The scan line widget sits where the animation state's scanTop says.
            QCOMPARE(dialog->findChild<QWidget*>(QStringLiteral("linScan"))->y(),
                     dialog->animation().scanTop);
            QVERIFY(dialog->findChild<QWidget*>(QStringLiteral("picSide"))->x() > -69);
            auto* site = dialog->findChild<QPushButton*>(QStringLiteral("cmdStd_0"));
            QCOMPARE(site->text(), QStringLiteral("(www.kestrova.org)"));
            // The link goes through the prompter as an openUrl call, checked after the dialog
            // closes.
            site->click();
            shown = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        about->trigger();
        QVERIFY(shown);
        QVERIFY(!QApplication::activeModalWidget());
        // Exactly one outside call came: the URL opened by the site button.
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls[0].kind, QStringLiteral("openUrl"));
        QCOMPARE(prompter.calls[0].text, QStringLiteral("https://www.kestrova.org"));
        QVERIFY(w.close());
    }

    // The ends of the animation: the side picture stops 10 pixels into the window, the cover goes once
    // it is two pixels high, the scan line turns at 276 and again at 1.
    void aboutAnimationEnds() {
        frmAbout::Animation a;
        // Fifty-eight slide steps leave it sliding; the 59th stops it with sideLeftTwips at -150,
        // and further steps leave that value.
        for (int i = 0; i < 58; ++i)
            a.slideStep();
        QVERIFY(a.sliding);
        a.slideStep();
        QVERIFY(!a.sliding);
        QCOMPARE(a.sideLeftTwips, -150);
        a.slideStep();
        QCOMPARE(a.sideLeftTwips, -150);

        // After 274 steps the cover is 2 high at top 276 and still visible, with the scan line at
        // 275 going down; step 275 hides the cover and turns the scan at 276.
        for (int i = 0; i < 274; ++i)
            a.coverAndScanStep();
        QVERIFY(a.coverVisible);
        QCOMPARE(a.coverHeight, 2);
        QCOMPARE(a.coverTop, 276);
        QVERIFY(a.scanGoingDown);
        QCOMPARE(a.scanTop, 275);
        a.coverAndScanStep();
        QVERIFY(!a.coverVisible);
        QCOMPARE(a.scanTop, 276);
        QVERIFY(!a.scanGoingDown);
        // Going up one per step, 274 steps take the scan from 276 to 2; the next reaches 1 and
        // turns down, and the one after brings it back to 2, with coverTop then reading 277.
        for (int i = 0; i < 274; ++i)
            a.coverAndScanStep();
        QCOMPARE(a.scanTop, 2);
        QVERIFY(!a.scanGoingDown);
        a.coverAndScanStep();
        QCOMPARE(a.scanTop, 1);
        QVERIFY(a.scanGoingDown);
        a.coverAndScanStep();
        QCOMPARE(a.scanTop, 2);
        QCOMPARE(a.coverTop, 277);
    }

    // The link beside the pane's UPC box shows the two example barcodes; Close (the default) ends it.
    void upcExamplesFromThePane() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.startUp();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* link = w.pane().findChild<QLabel*>(QStringLiteral("lblUPCExamples"));
        QVERIFY(link && link->isVisible());
        // The link takes no keyboard focus, so only a mouse click opens the examples.
        QCOMPARE(link->focusPolicy(), Qt::NoFocus);
        bool shown = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("frmUPCExamples"));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("UPC Code Examples..."));
            QStringList texts;
            // Non-empty label texts are collected in child order, which the expected list follows.
            for (const QLabel* l : dialog->findChildren<QLabel*>())
                if (!l->text().isEmpty())
                    texts << l->text();
            QCOMPARE(texts, (QStringList{"Example of a region 1 UPC code:", "(Underlined 10 numbers only)",
                                         "Example of a region 2 UPC code:", "(Underlined 12 numbers only)"}));
            auto* close = dialog->findChild<QPushButton*>(QStringLiteral("cmdClose"));
            QVERIFY(close->isDefault());
            shown = true;
            // Return activates the default button, Close.
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        // Clicking the label's centre is what opens the modal window.
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        QVERIFY(shown);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(w.close());
    }

    // OK and Enter take the trimmed answer, Cancel gives "", the close box leaves Result as it was.
    void askQuestion_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("result");
        // Spaces around the typed text are trimmed, so a blanks-only answer gives an empty Result.
        QTest::newRow("OK trims") << "  Copy 2  "
                                  << "ok"
                                  << "Copy 2";
        QTest::newRow("OK with blanks only") << "   "
                                             << "ok"
                                             << "";
        QTest::newRow("Enter") << "Copy"
                               << "enter"
                               << "Copy";
        QTest::newRow("Cancel") << "Copy"
                                << "cancel"
                                << "";
        // Result starts empty, so leaving it as it was also reads "".
        QTest::newRow("close box") << "Copy"
                                   << "close"
                                   << "";
    }
    void askQuestion() {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, result);
        frmAskQuestion q;
        q.setFormCaption(QStringLiteral("Duplicate Movie"));
        q.setInformationText(QStringLiteral("Duplicate movie to the following name"));
        QCOMPARE(q.windowTitle(), QStringLiteral("Duplicate Movie"));
        QCOMPARE(q.findChild<QLabel*>(QStringLiteral("lblQuestion"))->text(), q.InformationText());
        QVERIFY(q.Result().isEmpty());
        // Using &q as the context ties the timer to the dialog; it fires once exec() has started
        // its loop.
        QTimer::singleShot(0, &q, [&] {
            auto* answer = q.findChild<QLineEdit*>(QStringLiteral("txtAnswer"));
            QTest::keyClicks(answer, typed);
            if (how == u"ok")
                q.findChild<QPushButton*>(QStringLiteral("cmdStd_0"))->click();
            else if (how == u"cancel")
                q.findChild<QPushButton*>(QStringLiteral("cmdStd_1"))->click();
            else if (how == u"enter")
                QTest::keyClick(answer, Qt::Key_Return);
            else
                q.close();
        });
        // Blocks until one of the four ways in the timer closes the dialog.
        q.exec();
        QVERIFY(!q.isVisible());
        QCOMPARE(q.Result(), result);
    }

    // Balloon tips on the pane's fields exactly when "ShowTooltips" is "1" (the default); the buttons'
    // plain tips stay either way. Texts keep their empty lines; each scheme has its colours.
    void paneToolTips_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("shown");
        // A null setting means nothing is saved, which tests the default; "yes" is not "1", so it
        // turns balloons off.
        QTest::newRow("default") << QString() << true;
        QTest::newRow("on") << "1" << true;
        QTest::newRow("off") << "0" << false;
        QTest::newRow("other") << "yes" << false;
    }
    void paneToolTips() {
        QFETCH(QString, setting);
        QFETCH(bool, shown);
        TestEnvironment env;
        ScriptedPrompter prompter;
        // isNull, not isEmpty, separates the default row from a saved empty value.
        if (!setting.isNull())
            Settings::save(kSettings, QStringLiteral("ShowTooltips"), setting);
        frmMain w;
        w.startUp();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Text box 4 is the index field whose tip is checked below.
        QLabel* index = hover(w.pane().txt(4));
        QCOMPARE(index != nullptr, shown);
        // The button's plain Qt tool tip is the same whether or not balloons show.
        QCOMPARE(w.pane().findChild<QPushButton*>(QStringLiteral("cmdActorAdd"))->toolTip(),
                 QStringLiteral("Add actor(s)"));
        if (!shown) {
            // With balloons off, combo 19 keeps a plain tool tip instead.
            QCOMPARE(w.pane().cbo(19)->toolTip(), QStringLiteral("Media file type"));
            QVERIFY(w.close());
            return;
        }
        QCOMPARE(index->text(),
                 QStringLiteral("This field is a complement to the Movie # field.\n"
                                "Use this field to store the index (or order) of your movies on a "
                                "specific media.\nFor example, if you have two movies on one VHS tape, "
                                "set index 1 for the first movie and 2 for the second one.\nThe same "
                                "goes for other media where several movies can be stored."));
        // The index field's balloon is yellow on blue; the IMDb one below is black on gold, so
        // colours are set per field.
        QCOMPARE(index->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        QCOMPARE(index->palette().color(QPalette::Window), QColor(0, 0, 255));
        // A Leave event on the field hides its balloon.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w.pane().txt(4), &leave);
        QVERIFY(!index->isVisible());

        QLabel* imdb = hover(w.pane().txt(2));
        QVERIFY(imdb);
        // The "\n\n" inside the text is kept as an empty line.
        QCOMPARE(imdb->text(),
                 QStringLiteral("IMDb ID.\nThis is the ID for the movie on IMDb.\nIf ID exists, click on "
                                "the IMDb button to visit IMDb.\n\nIMDb ID is always a 7 digit number."));
        QCOMPARE(imdb->palette().color(QPalette::WindowText), QColor(0, 0, 0));
        QCOMPARE(imdb->palette().color(QPalette::Window), QColor(246, 208, 59));
        QLabel* codec = hover(w.pane().cbo(20));
        QVERIFY(codec && codec->text().startsWith(
                             QStringLiteral("Media codec/origin. A complementary field to media.\n\n")));
        QVERIFY(w.close());
    }

    // After each tip the maker's colours return to light yellow on the button face.
    void toolTipColoursReset() {
        clsToolTipFactory factory;
        // The colour value is low byte red: 0x80FFFF comes out below as QColor(255, 255, 128), and
        // 0xFF0000 as blue.
        QCOMPARE(factory.ForeColor(), 0x80FFFFu);
        QWidget a, b;
        a.show();
        b.show();
        factory.setForeColor(0x000000);
        factory.setBackColor(0xFF0000);
        factory.AssignToolTip(&a, QStringLiteral("First"));
        // Assigning a tip puts the colours back to the defaults, so the second tip gets light
        // yellow on the button colour.
        QCOMPARE(factory.ForeColor(), 0x80FFFFu);
        factory.AssignToolTip(&b, QStringLiteral("Second"));
        QLabel* first = hover(&a);
        QVERIFY(first);
        QCOMPARE(first->palette().color(QPalette::WindowText), QColor(0, 0, 0));
        QCOMPARE(first->palette().color(QPalette::Window), QColor(0, 0, 255));
        QLabel* second = hover(&b);
        // Hovering the second widget hides the first balloon, so only one shows at a time.
        QVERIFY(second && second != first && !first->isVisible());
        QCOMPARE(second->text(), QStringLiteral("Second"));
        QCOMPARE(second->palette().color(QPalette::WindowText), QColor(255, 255, 128));
        QCOMPARE(second->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    }

    void tipsFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("tips");
        // CRLF endings are stripped and the empty middle line is kept as an empty tip.
        QTest::newRow("utf-8, crlf, empty line")
            << QByteArray("First \xc3\xa5 tip\r\n\r\nThird\r\n")
            << QStringList{QString::fromUtf8("First å tip"), "", "Third"};
        // Bytes that are not valid UTF-8 are expected to read as "Café “quoted”".
        QTest::newRow("windows-1252")
            << QByteArray("Caf\xe9 \x93quoted\x94\n") << QStringList{QString::fromUtf8("Café “quoted”")};
        // A last line without a newline still counts, and markup stays as text.
        QTest::newRow("single line, no end")
            << QByteArray("Only <b>one</b>") << QStringList{"Only <b>one</b>"};
    }
    void tipsFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, tips);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("TIPOFDAY.TXT"));
        writeFile(path, bytes);
        QStringList read;
        QVERIFY(frmTip::loadTips(path, read));
        QCOMPARE(read, tips);
        // A missing file makes loadTips return false.
        QVERIFY(!frmTip::loadTips(dir.filePath(QStringLiteral("missing.txt")), read));
    }

    // Switched off, the window is not offered at start; Help > Tip of the Day shows it and switches
    // start-up tips on again. Tips are plain text; Next tip on a one-line file shows that line again.
    void tipWindowFromTheMenu() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        // The tips file is written into the environment's home, where the window looks for it.
        writeFile(env.home() + QStringLiteral("/TIPOFDAY.TXT"), "Only <b>one</b> tip\n");
        Settings::save(kSettings, QStringLiteral("ShowTipsAtStartup"), QStringLiteral("0"));
        frmMain w;
        w.startUp();
        // With ShowTipsAtStartup at "0", offering the tip at start opens nothing.
        w.offerTipOfTheDay();
        QVERIFY(!QApplication::activeModalWidget());
        bool shown = false;
        QTimer::singleShot(0, [&] {
            QWidget* tip = QApplication::activeModalWidget();
            QVERIFY(tip);
            QCOMPARE(tip->objectName(), QStringLiteral("frmTip"));
            auto* text = tip->findChild<QLabel*>(QStringLiteral("lblTipText"));
            QCOMPARE(text->text(), QStringLiteral("Only <b>one</b> tip"));
            QCOMPARE(text->textFormat(), Qt::PlainText);
            // Opened from the menu, the start-up checkbox shows as checked.
            QVERIFY(tip->findChild<QCheckBox*>()->isChecked());
            tip->findChild<QPushButton*>(QStringLiteral("cmdNextTip"))->click();
            // Next tip on a one-line file shows that same line again.
            QCOMPARE(text->text(), QStringLiteral("Only <b>one</b> tip"));
            QVERIFY(!tip->findChild<QPushButton*>(QStringLiteral("cmdSubscribe"))->isVisible());
            shown = true;
            tip->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
        w.action(QStringLiteral("mnuHjälp_DagensTips"))->trigger();
        QVERIFY(shown);
        // Opening the tips from the menu saved ShowTipsAtStartup as "1".
        QCOMPARE(Settings::read(kSettings, QStringLiteral("ShowTipsAtStartup")), QStringLiteral("1"));
        QVERIFY(w.close());
    }

    void missingTipsFileExplains() {
        TestEnvironment env;
        QTemporaryDir share;
        // The share path is pointed at an empty temporary directory so no tips file is found; the
        // old value is put back at the end.
        const QByteArray previous = qgetenv("KESTROVA_SHARE");
        qputenv("KESTROVA_SHARE", share.path().toUtf8());
        frmTip tip;
        const QString text = tip.findChild<QLabel*>(QStringLiteral("lblTipText"))->text();
        QVERIFY(text.startsWith(
            QStringLiteral("That the TIPOFDAY.TXT file was not found? \n\nCreate a text file named "
                           "TIPOFDAY.TXT using NotePad")));
        // Clicking the start-up checkbox turns it off, which saves "0" and makes shownAtStartup()
        // false.
        tip.findChild<QCheckBox*>()->click();
        QCOMPARE(Settings::read(kSettings, QStringLiteral("ShowTipsAtStartup")), QStringLiteral("0"));
        QVERIFY(!frmTip::shownAtStartup());
        qputenv("KESTROVA_SHARE", previous);
    }

    // The user cannot close the working window; the program can. Unknown modes show the import label.
    void workingWindow_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("label");
        // Mode 2 and any unknown mode, such as 7, give the CSV import label.
        QTest::newRow("conversion") << 1 << "Please wait, while data is being converted...";
        QTest::newRow("backup") << 3 << "Please wait while backing up KSV-file to ZEMAb...";
        QTest::newRow("restore") << 4 << "Please wait while restoring KSV-file from ZEMAb...";
        QTest::newRow("csv") << 2 << "Please wait while importing CSV data...";
        QTest::newRow("other") << 7 << "Please wait while importing CSV data...";
    }
    void workingWindow() {
        QFETCH(int, mode);
        QFETCH(QString, label);
        frmWorking w(mode);
        QCOMPARE(w.label(), label);
        QCOMPARE(w.windowTitle(), QStringLiteral("Working"));
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("txtCounter"))->text(), QStringLiteral("0 / 0"));
        // start() shows the window modally and makes it the active modal widget.
        w.start();
        QVERIFY(w.isVisible());
        QCOMPARE(QApplication::activeModalWidget(), &w);
        // The bold label fits its window whole.
        auto* text = w.findChild<QLabel*>(QStringLiteral("lblStd"));
        // The label is at least as wide as its size hint, so its text is not cut.
        QVERIFY(text->width() >= text->sizeHint().width());
        w.setPhase(QStringLiteral("Converting movies..."));
        w.setCounter(QStringLiteral("3 / 10"));
        w.setProgress(1, 11, 4);
        // The progress bar holds 4, the last value passed to setProgress.
        QCOMPARE(w.findChild<QProgressBar*>()->value(), 4);
        // close() from outside is refused and Esc is ignored; only finish() hides the window.
        QVERIFY(!w.close());
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        w.finish();
        QVERIFY(!w.isVisible());
    }
};

// Generates main with a QApplication; the moc include is needed for the Q_OBJECT class in this
// .cpp.
QTEST_MAIN(tst_SmallWindows)
#include "tst_SmallWindows.moc"

/*
 * Drives frmMain as a user would inside a TestEnvironment, with a ScriptedPrompter giving the
 * replies to the window's prompts. Each test calls startUp, acts through named QActions or
 * close(), and checks the title, action states, stored Settings and files on disk. Settings left
 * by one window are read by the next window made in the same environment, so a first window is
 * closed in an inner scope before a second one starts.
 */
#include "mainwindow/frmMain.h"
#include "store/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QFile>
#include <QTest>

using namespace kestrova;

// The window as a user drives it: start-up, a change, Save through the menu, the recent menu.
class tst_frmMain : public QObject {
    Q_OBJECT

private slots:
    // With no stored project, start-up shows noname.ksv and Save stays disabled until the
    // collection reports a change.
    void startUpSaveAndReopen() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        const QString target = env.scratch(QStringLiteral("mine.ksv"));
        {
            frmMain w;
            w.show();
            w.startUp();
            QCOMPARE(w.windowTitle(), QStringLiteral("QEL Software - Kestrova v2.7.7 - [noname.ksv]"));
            QAction* save = w.findChild<QAction*>(QStringLiteral("mnuArkiv_SparaProjekt"));
            QVERIFY(save && !save->isEnabled());
            // The row goes straight into the database, so it is setChanged that enables Save and
            // adds the trailing " *" to the title.
            w.collection().db().execute(
                QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (1, 'X')"));
            w.collection().setChanged();
            QVERIFY(save->isEnabled());
            QVERIFY(w.windowTitle().endsWith(QStringLiteral(" *")));
            // Save writes to the path handed to the prompter, then disables itself again and lists
            // that path as the first recent entry, after the accelerator &1 and two spaces.
            prompter.choose(target);
            save->trigger();
            QVERIFY(QFile::exists(target));
            QVERIFY(!save->isEnabled());
            QAction* recent1 = w.findChild<QAction*>(QStringLiteral("mnuRecent1"));
            QVERIFY(recent1 && recent1->isVisible());
            QCOMPARE(recent1->text(), QStringLiteral("&1  ") + target);
            QVERIFY(w.close());
        }
        // A clean close leaves no run.dat in the test home.
        QVERIFY(!QFile::exists(env.home() + QStringLiteral("/run.dat")));

        // With "AutoStartProjekt" the next start opens it again.
        Settings::save(QStringLiteral("Settings"), QStringLiteral("AutoStartProjekt"), QStringLiteral("1"));
        // The next window reopens the saved file, its data included.
        frmMain w;
        w.startUp();
        QCOMPARE(w.windowTitle(), QStringLiteral("QEL Software - Kestrova v2.7.7 - [mine.ksv]"));
        QCOMPARE(w.collection().db().scalar(QStringLiteral("SELECT MovFilmNamn FROM Filmer")).toString(),
                 QStringLiteral("X"));
        w.close();
        QVERIFY(prompter.unexpected.isEmpty());
    }

    // An emptied entry moves the visible entries up: each entry still opens the file of its own stored
    // slot, from the menu and at start-up.
    void recentEntriesOpenTheirOwnSlot() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        const QString a = env.newCollection(QStringLiteral("a.ksv"));
        const QString b = env.newCollection(QStringLiteral("b.ksv"));
        // keep rewrites all four settings before each window, so both starts see the same recent
        // list and only the auto-start flag differs.
        const auto keep = [&](bool autoStart) {
            Settings::save(QStringLiteral("Settings"), QStringLiteral("Recent1"), QString());
            Settings::save(QStringLiteral("Settings"), QStringLiteral("Recent2"), a);
            Settings::save(QStringLiteral("Settings"), QStringLiteral("Recent3"), b);
            Settings::save(QStringLiteral("Settings"), QStringLiteral("AutoStartProjekt"),
                           autoStart ? QStringLiteral("1") : QStringLiteral("0"));
        };
        keep(false);
        {
            frmMain w;
            w.startUp();
            // With Recent1 empty the visible entries move up, so mnuRecent2 shows b, which is
            // stored in Recent3, and must still open b.
            QAction* second = w.findChild<QAction*>(QStringLiteral("mnuRecent2"));
            QVERIFY(second && second->isVisible());
            QCOMPARE(second->text(), QStringLiteral("&2  ") + b);
            second->trigger();
            QCOMPARE(w.windowTitle(), QStringLiteral("QEL Software - Kestrova v2.7.7 - [b.ksv]"));
            QVERIFY(w.close());
        }
        keep(true);
        frmMain w;
        w.startUp();
        // At start-up the empty Recent1 is passed over and a, from Recent2, opens.
        QCOMPARE(w.windowTitle(), QStringLiteral("QEL Software - Kestrova v2.7.7 - [a.ksv]"));
        QVERIFY(w.close());
        QVERIFY2(prompter.calls.isEmpty(), qPrintable(prompter.texts().join(u'|')));
    }

    // A file named on the command line opens in place of the last collection; one that cannot be
    // found is said so, and the program starts with a new collection.
    void fileNamedAtStartUp() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        const QString last = env.newCollection(QStringLiteral("last.ksv"));
        const QString named = env.newCollection(QStringLiteral("named.ksv"));
        Settings::save(QStringLiteral("Settings"), QStringLiteral("Recent1"), last);
        Settings::save(QStringLiteral("Settings"), QStringLiteral("AutoStartProjekt"), QStringLiteral("1"));
        {
            frmMain w;
            // A path given to startUp opens instead of the auto-start entry and becomes Recent1.
            w.startUp(named);
            QCOMPARE(w.windowTitle(), QStringLiteral("QEL Software - Kestrova v2.7.7 - [named.ksv]"));
            QVERIFY(w.close());
        }
        QVERIFY2(prompter.calls.isEmpty(), qPrintable(prompter.texts().join(u'|')));
        QCOMPARE(Settings::read(QStringLiteral("Settings"), QStringLiteral("Recent1")), named);

        frmMain w;
        // A missing file gives exactly one prompt naming it, and start-up then falls back to a new
        // unnamed collection.
        w.startUp(env.scratch(QStringLiteral("gone.ksv")));
        QCOMPARE(w.windowTitle(), QStringLiteral("QEL Software - Kestrova v2.7.7 - [noname.ksv]"));
        QCOMPARE(prompter.calls.size(), 1);
        QVERIFY2(prompter.texts().first().contains(QStringLiteral("gone.ksv")),
                 qPrintable(prompter.texts().first()));
        QVERIFY(w.close());
    }

    // Cancel on the save question makes close() return false and keeps the window open; No lets it
    // close without saving.
    void exitAsksAboutUnsavedChanges() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.startUp();
        w.collection().setChanged();
        prompter.answer(Prompter::Answer::Cancel);
        QVERIFY(!w.close());
        QCOMPARE(prompter.texts().last(),
                 QStringLiteral("Do you want to save changes to the database before you exit?"));
        prompter.answer(Prompter::Answer::No);
        QVERIFY(w.close());
    }
};

QTEST_MAIN(tst_frmMain)
#include "tst_frmMain.moc"

/*
 * Tests the options dialog, frmOptions, opened as a user opens it through the
 * mnuProjekt_Inställningar action from a real frmMain. withOptions schedules a zero-delay timer
 * before the action opens the modal dialog, so the test body runs inside the dialog's event loop;
 * a scope guard then rejects any dialog still open. The helpers click tabs, boxes and buttons with
 * the mouse and keyboard. Results are read from the settings store through setting and the raw
 * file bytes, from the System table row, and from the main window's list, pane and menus. The
 * ScriptedPrompter records every question the window asks and gives the scripted answers.
 */
#include "mainwindow/DetailPane.h"
#include "mainwindow/MovieListModel.h"
#include "mainwindow/detail/InfoPage.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmOptions.h"
#include "model/System.h"
#include "online/ServiceRequest.h"
#include "store/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace kestrova;

namespace {

// The settings group every options key below is read from and written to.
const QString kSettings = QStringLiteral("Settings");

QByteArray settingsBytes() {
    // The raw bytes of the settings file; a file that cannot be opened reads as empty.
    QFile f(Settings::filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString setting(const char* key) {
    return Settings::read(kSettings, QString::fromLatin1(key), QStringLiteral("<none>"));
}

QStringList systemRow(frmMain& w) {
    // Every column of the first System row as text, so any change the dialog writes there shows up
    // as a difference.
    const QueryResult r = w.collection().db().query(QStringLiteral("SELECT * FROM System"));
    QStringList cells;
    for (int c = 0; c < r.columnCount(); ++c)
        cells << r.text(c, 0);
    return cells;
}

// The dialog as the user reaches it: F6's menu command; body runs while it is open. A dialog the body
// leaves open is cancelled, so a failing check never hangs the test.
template <typename Body> bool withOptions(frmMain& w, Body body) {
    bool ran = false;
    // The timer fires once the action's modal dialog is running its own event loop; if the active
    // modal widget is not a frmOptions, ran stays false and the caller's QVERIFY fails.
    QTimer::singleShot(0, &w, [&] {
        auto* d = qobject_cast<frmOptions*>(QApplication::activeModalWidget());
        if (!d)
            return;
        // The guard also runs when a failed check returns early from body, so the dialog is closed
        // and trigger() below returns.
        const auto close = qScopeGuard([d] {
            if (d->isVisible())
                d->reject();
        });
        ran = true;
        body(*d);
    });
    // trigger() returns only after the dialog is closed, so ran holds the timer's result.
    w.action(QStringLiteral("mnuProjekt_Inställningar"))->trigger();
    return ran;
}

template <typename T> T* child(QWidget& d, const QString& name) {
    T* c = d.findChild<T*>(name);
    // Unlike the window helpers, a missing control gives a warning and a null pointer instead of
    // stopping the run.
    if (!c)
        qWarning("no control %s", qPrintable(name));
    return c;
}

void page(frmOptions& d, int i) {
    QTabBar* bar = d.findChild<QTabWidget*>(QStringLiteral("tabOptions"))->tabBar();
    // The tab is clicked at the centre of its tab rectangle, as a user would click it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
}

void click(frmOptions& d, const QString& name) {
    QWidget* c = child<QWidget>(d, name);
    // The click lands 8 pixels from the left edge, halfway down the control.
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2));
}

void type(frmOptions& d, const QString& box, const QString& text) {
    QLineEdit* e = child<QLineEdit>(d, box);
    e->setFocus();
    // Ctrl+A and Delete empty the box the way a user would; no editingFinished is emitted.
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

void ok(frmOptions& d) {
    QTest::mouseClick(child<QPushButton>(d, QStringLiteral("cmdOK")), Qt::LeftButton);
}

// The media column of every row, by movie number, as the list draws it.
QMap<qint32, QString> mediaCells(frmMain& w) {
    QMap<qint32, QString> cells;
    MovieListModel& m = w.listModel();
    for (int row = 0; row < m.rowCount(); ++row)
        cells.insert(m.movieId(row), m.data(m.index(row, ListColumn::Media), Qt::DisplayRole).toString());
    return cells;
}

} // namespace

class tst_Options : public QObject {
    Q_OBJECT

private slots:
    // OK without a change writes nothing, asks nothing and leaves the collection unchanged, whether
    // the store is new or holds the user's own choices.
    void okWithoutChangesChangesNothing_data() {
        QTest::addColumn<bool>("customised");
        QTest::newRow("fresh") << false;
        QTest::newRow("customised") << true;
    }
    void okWithoutChangesChangesNothing() {
        QFETCH(bool, customised);
        TestEnvironment env;
        ScriptedPrompter prompter;
        if (customised) {
            // Ten settings, including a media player with arguments, are stored before the window
            // starts.
            for (const auto& [key, value] : {std::pair{"DefaultMedia", "DVD"},
                                             {"DefaultPictureFormat", "Widescreen"},
                                             {"DontIncludeMediaInFastSearch", "0"},
                                             {"FormatPAL", "S"},
                                             {"AlternativeZEMAURL", "https://movies.example.org"},
                                             {"ZEMAURLDefault", "1"},
                                             {"AutoBackup", "1"},
                                             {"BackupPath", "/b/"},
                                             {"UseGridlines", "0"},
                                             {"MediaPlayer", "mpv --fullscreen"}})
                Settings::save(kSettings, QString::fromLatin1(key), QString::fromLatin1(value));
        }
        frmMain w;
        w.show();
        w.startUp();
        if (customised)
            w.collection().db().execute(QStringLiteral(
                "UPDATE System SET sysCustom3Caption='Shelf',sysDefaultCoverPath='/covers/' WHERE SysID=1"));
        const QByteArray before = settingsBytes();
        const QStringList row = systemRow(w);
        QVERIFY(withOptions(w, [&](frmOptions& d) {
            if (customised) {
                QCOMPARE(child<QComboBox>(d, QStringLiteral("cboStd_1"))->currentText(),
                         QStringLiteral("DVD"));
                // With DefaultMedia set, chkStd_8 is enabled.
                QVERIFY(child<QCheckBox>(d, QStringLiteral("chkStd_8"))->isEnabled());
                QVERIFY(child<QRadioButton>(d, QStringLiteral("optFormat_2"))->isChecked());
                QCOMPARE(child<QLineEdit>(d, QStringLiteral("txtStd_3"))->text(), QStringLiteral("Shelf"));
            }
            ok(d);
            QVERIFY(!d.isVisible());
        }));
        // Identical bytes show that OK with no changes wrote nothing to the settings file.
        QCOMPARE(settingsBytes(), before);
        QCOMPARE(systemRow(w), row);
        QVERIFY(!w.windowTitle().endsWith(QStringLiteral(" *")));
        QVERIFY2(prompter.calls.isEmpty(), qPrintable(prompter.texts().join(u'|')));
        w.close();
    }

    // Every switch and box lands in its setting; Cancel stores nothing.
    void switchesAndBoxesAreStored() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.show();
        w.startUp();
        const QByteArray before = settingsBytes();
        const auto change = [&](frmOptions& d) {
            // The change lambda is applied twice, once ending in Cancel and once in OK, so the
            // same edits show that Cancel stores none of them.
            for (int i : {0, 1, 6})
                click(d, QStringLiteral("chkStd_%1").arg(i));
            // The address is typed with spaces at both ends and is expected back trimmed.
            type(d, QStringLiteral("txtStd_0"), QStringLiteral(" https://movies.example.org "));
            click(d, QStringLiteral("chkStd_7"));
            page(d, 1);
            QComboBox* media = child<QComboBox>(d, QStringLiteral("cboStd_1"));
            // With the default blank media, chkStd_8 is disabled until a media entry is chosen.
            QVERIFY(!child<QCheckBox>(d, QStringLiteral("chkStd_8"))->isEnabled());
            media->setFocus();
            // Typing D picks the DVD entry, which both enables and checks chkStd_8.
            QTest::keyClick(media, Qt::Key_D);
            QCOMPARE(media->currentText(), QStringLiteral("DVD"));
            QVERIFY(child<QCheckBox>(d, QStringLiteral("chkStd_8"))->isChecked());
            QComboBox* picture = child<QComboBox>(d, QStringLiteral("cboStd_0"));
            // Down moves the picture-format combo to its next entry; "Normal" is expected in the
            // table below.
            QTest::keyClick(picture, Qt::Key_Down);
            click(d, QStringLiteral("optFormat_1"));
            type(d, QStringLiteral("txtStd_10"), QStringLiteral("vlc"));
        };
        QVERIFY(withOptions(w, [&](frmOptions& d) {
            change(d);
            QTest::mouseClick(child<QPushButton>(d, QStringLiteral("cmdCancel")), Qt::LeftButton);
        }));
        QCOMPARE(settingsBytes(), before);

        QVERIFY(withOptions(w, [&](frmOptions& d) {
            change(d);
            ok(d);
        }));
        const struct {
            const char* key;
            const char* value;
        } expected[] = {{"OrgtitelFranFilmnamn", "0"},
                        {"AutoStartProjekt", "1"},
                        {"ForceFirstAvailable", "1"},
                        {"AlternativeZEMAURL", "https://movies.example.org"},
                        {"ZEMAURLDefault", "1"},
                        {"DefaultMedia", "DVD"},
                        {"DefaultPictureFormat", "Normal"},
                        {"FormatPAL", "N"},
                        {"MediaPlayer", "vlc"}};
        for (const auto& e : expected)
            QCOMPARE(setting(e.key), QString::fromLatin1(e.value));
        // Checked is what a reader assumes anyway: nothing to write.
        QCOMPARE(setting("DontIncludeMediaInFastSearch"), QStringLiteral("<none>"));
        // The online client uses that address.
        QString error;
        // ServiceAddress::base reads the stored address back, with any error message in error.
        const auto base = ServiceAddress::base(&error);
        QVERIFY2(base, qPrintable(error));
        QCOMPARE(base->toString(), QStringLiteral("https://movies.example.org"));

        // The blank media entry greys the fast-search switch out and unchecks it; emptying the address
        // does the same to its switch.
        QVERIFY(withOptions(w, [&](frmOptions& d) {
            type(d, QStringLiteral("txtStd_0"), QString());
            QCheckBox* zema = child<QCheckBox>(d, QStringLiteral("chkStd_7"));
            QVERIFY(!zema->isEnabled() && !zema->isChecked());
            page(d, 1);
            QComboBox* media = child<QComboBox>(d, QStringLiteral("cboStd_1"));
            // Home selects the first, blank media entry.
            QTest::keyClick(media, Qt::Key_Home);
            QCheckBox* fast = child<QCheckBox>(d, QStringLiteral("chkStd_8"));
            QVERIFY(!fast->isEnabled() && !fast->isChecked());
            ok(d);
        }));
        // The blank entry is stored as an empty string, not left out.
        QCOMPARE(setting("DefaultMedia"), QString());
        QCOMPARE(setting("ZEMAURLDefault"), QStringLiteral("0"));
        QVERIFY(prompter.calls.isEmpty());
        w.close();
    }

    // A service address must be a web address with a host, and https unless the server is on this
    // computer; a refused one keeps the dialog open and stores nothing.
    void serviceAddressChecked_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://movies.example.org/kestrova" << true;
        QTest::newRow("loopback http") << "http://127.0.0.1:8080" << true;
        QTest::newRow("localhost http") << "http://localhost:5000" << true;
        QTest::newRow("remote http") << "http://movies.example.org" << false;
        QTest::newRow("no host") << "https://" << false;
        QTest::newRow("other scheme") << "ftp://movies.example.org" << false;
        QTest::newRow("not an address") << "movies example" << false;
    }
    void serviceAddressChecked() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.show();
        w.startUp();
        bool stayedOpen = false;
        QVERIFY(withOptions(w, [&](frmOptions& d) {
            // chkStd_0 is toggled too, so OrgtitelFranFilmnamn "0" appears only when OK got
            // through; a refused address leaves that key missing.
            click(d, QStringLiteral("chkStd_0"));
            type(d, QStringLiteral("txtStd_0"), typed);
            ok(d);
            stayedOpen = d.isVisible();
        }));
        QCOMPARE(stayedOpen, !accepted);
        QCOMPARE(setting("AlternativeZEMAURL"), accepted ? typed : QStringLiteral("<none>"));
        QCOMPARE(setting("OrgtitelFranFilmnamn"), accepted ? QStringLiteral("0") : QStringLiteral("<none>"));
        // A refused address gives exactly one question, and its text mentions the address.
        QCOMPARE(prompter.calls.size(), accepted ? 0 : 1);
        if (!accepted)
            QVERIFY2(prompter.texts().first().contains(QStringLiteral("address")),
                     qPrintable(prompter.texts().first()));
        w.close();
    }

    // A caption shows on the pane, the list header and the column menu at once, marks the collection
    // changed and is saved with it; folders get their separator.
    void captionsAndFoldersGoIntoTheCollection() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        const QString file = env.scratch(QStringLiteral("mine.ksv"));
        {
            frmMain w;
            w.show();
            w.startUp();
            QVERIFY(withOptions(w, [&](frmOptions& d) {
                // This caption text is later checked on the pane label, the Custom1 header and
                // mnuListColumnItem_17.
                type(d, QStringLiteral("txtStd_1"), QStringLiteral("Disc box"));
                page(d, 1);
                // The folder is typed without a trailing separator; the System row is expected to
                // hold "/data/covers/".
                type(d, QStringLiteral("txtStd_8"), QStringLiteral("/data/covers"));
                // The prompter answers the folder question raised by cmdBrowse_2, and txtStd_9
                // then shows the folder with a separator added.
                prompter.choose(QStringLiteral("/data/movies"));
                click(d, QStringLiteral("cmdBrowse_2"));
                QCOMPARE(child<QLineEdit>(d, QStringLiteral("txtStd_9"))->text(),
                         QStringLiteral("/data/movies/"));
                ok(d);
            }));
            QCOMPARE(w.pane().infoPage().customLabels[0]->text(), QStringLiteral("Disc box"));
            QCOMPARE(
                w.listModel().headerData(ListColumn::Custom1, Qt::Horizontal, Qt::DisplayRole).toString(),
                QStringLiteral("Disc box"));
            QCOMPARE(w.findChild<QAction*>(QStringLiteral("mnuListColumnItem_17"))->text(),
                     QStringLiteral("Disc box"));
            QVERIFY(w.windowTitle().endsWith(QStringLiteral(" *")));
            QCOMPARE(prompter.calls.last().text, QStringLiteral("Open a Folder"));
            // The next file question, raised by saving, gets the scratch file.
            prompter.choose(file);
            w.action(QStringLiteral("mnuArkiv_SparaProjekt"))->trigger();
            QVERIFY(QFile::exists(file));
            QVERIFY(w.close());
        }
        // With AutoStartProjekt on, the restart is expected to open the saved collection, so its
        // caption and folders can be read back.
        Settings::save(kSettings, QStringLiteral("AutoStartProjekt"), QStringLiteral("1"));
        frmMain w;
        w.startUp();
        QCOMPARE(w.listModel().headerData(ListColumn::Custom1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Disc box"));
        // The folders are read straight from the System table of the collection that was opened.
        System system(w.collection().db());
        QVERIFY(system.GetSystemParams());
        QCOMPARE(system.DefaultCoverPath(), QStringLiteral("/data/covers/"));
        QCOMPARE(system.DefaultMoviePath(), QStringLiteral("/data/movies/"));
        QVERIFY2(prompter.unexpected.isEmpty(), qPrintable(prompter.unexpected.join(u'|')));
        w.close();
    }

    // The region switch redraws every row, also rows saved since the list was filled, exactly as
    // Show all draws them.
    void regionColumnEqualsShowAll() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.show();
        w.startUp();
        Database& db = w.collection().db();
        // Movie 5 also refers to this extra MediaFil row, so its cell lists a second entry, "ISO".
        db.execute(QStringLiteral("INSERT INTO MediaFil (MefID, MefNamn) VALUES (99, 'ISO')"));
        db.execute(
            QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn, MovMetID, MovRegID) VALUES "
                           "(1, 'Europe', 1, 3), (2, 'Free', 1, 1), (3, 'Tape', 10, 3), (4, 'None', 1, 0)"));
        db.execute(QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn, MovMetID, MovRegID, MovMefID) "
                                  "VALUES (5, 'File', 1, 2, 99)"));
        w.action(QStringLiteral("mnuVisa_Sökalternativ_VisaAllaFilmer"))->trigger();
        QCOMPARE(w.listModel().rowCount(), 5);
        // A row the list keeps as saved from the pane.
        const int own = w.listModel().rowOfMovie(5);
        w.listModel().updateRow(own, w.listModel().values(own));
        QCOMPARE(mediaCells(w).value(1), QStringLiteral("DVD - 2"));
        QCOMPARE(mediaCells(w).value(5), QStringLiteral("DVD - 1, ISO"));
        // The region switch starts on, as the cells above carry region numbers, so the first pass
        // turns it off and the second turns it on again.
        for (const bool on : {false, true}) {
            QVERIFY(withOptions(w, [&](frmOptions& d) {
                click(d, QStringLiteral("chkStd_2"));
                ok(d);
            }));
            QCOMPARE(setting("AppendRegionToDVD"), on ? QStringLiteral("1") : QStringLiteral("0"));
            const QMap<qint32, QString> toggled = mediaCells(w);
            QCOMPARE(toggled.value(1), on ? QStringLiteral("DVD - 2") : QStringLiteral("DVD"));
            QCOMPARE(toggled.value(5), on ? QStringLiteral("DVD - 1, ISO") : QStringLiteral("DVD, ISO"));
            // Show all rebuilds every row from the database; equal cells show the switch redrew
            // each row the same way.
            w.action(QStringLiteral("mnuVisa_Sökalternativ_VisaAllaFilmer"))->trigger();
            QCOMPARE(toggled, mediaCells(w));
            // Show all replaced row 5, so it is saved from the pane again for the next pass.
            w.listModel().updateRow(w.listModel().rowOfMovie(5),
                                    w.listModel().values(w.listModel().rowOfMovie(5)));
        }
        QVERIFY(prompter.calls.isEmpty());
        w.close();
    }

    // Grid lines switch at once; a tool-tip change asks for a restart; automatic backup without a
    // folder is told.
    void appliedAtOnce() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.show();
        w.startUp();
        QVERIFY(w.list()->showGrid());
        QVERIFY(withOptions(w, [&](frmOptions& d) {
            // These three switches are toggled and the results checked below: grid lines and
            // alternating row colours off, ShowTooltips "0", AutoBackup "1".
            click(d, QStringLiteral("chkStd_3"));
            click(d, QStringLiteral("chkStd_4"));
            page(d, 1);
            click(d, QStringLiteral("chkStd_9"));
            ok(d);
        }));
        QVERIFY(!w.list()->showGrid());
        QVERIFY(!w.pane().castList()->alternatingRowColors());
        QVERIFY(!w.pane().creditList()->alternatingRowColors());
        // Both messages come in this order; no backup path is set in a fresh environment.
        QCOMPARE(prompter.texts(),
                 QStringList({QStringLiteral("Automatic backup is set, but there is no backup path."),
                              QStringLiteral("Some changes requires you to restart Kestrova for "
                                             "them to take effect.")}));
        QCOMPARE(setting("ShowTooltips"), QStringLiteral("0"));
        QCOMPARE(setting("AutoBackup"), QStringLiteral("1"));
        w.close();
    }

    // The sorting switch reloads the list after asking; the pane's unsaved edits are asked about
    // before the pane is cleared, and Cancel there keeps both the edits and the old sorting.
    void sortingAsksBeforeClearingThePane() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.show();
        w.startUp();
        QLineEdit* title = w.pane().txt(1);
        // keyClicks without leaving the box is enough to mark the pane changed.
        QTest::keyClicks(title, QStringLiteral("Unsaved"));
        QVERIFY(w.paneChanged());
        const auto toggle = [&] {
            return withOptions(w, [&](frmOptions& d) {
                click(d, QStringLiteral("chkStd_5"));
                ok(d);
            });
        };
        // Answers are queued in the order the questions come: first the sorting question, then the
        // pane's.
        prompter.answer(Prompter::Answer::Yes);    // reload the list
        prompter.answer(Prompter::Answer::Cancel); // keep the pane's edits
        QVERIFY(toggle());
        QCOMPARE(prompter.texts().size(), 2);
        QVERIFY(
            prompter.texts().at(0).startsWith(QStringLiteral("Changing 'Alfanumeric sorting on Movie #'")));
        QCOMPARE(prompter.texts().at(1), QStringLiteral("Do you want to save changes to Unsaved?"));
        // Cancel to the pane question also undoes the sorting choice: the key stays missing.
        QCOMPARE(setting("AlfanumericMovieNoSorting"), QStringLiteral("<none>"));
        QCOMPARE(title->text(), QStringLiteral("Unsaved"));

        // Each pass starts with a cleared prompter so that texts() and calls count only its own
        // questions.
        prompter.clear();
        prompter.answer(Prompter::Answer::Yes);
        prompter.answer(Prompter::Answer::No); // drop the edits
        QVERIFY(toggle());
        QCOMPARE(setting("AlfanumericMovieNoSorting"), QStringLiteral("1"));
        // No drops the edits, the list reloads with the new sorting and the pane is emptied.
        QCOMPARE(title->text(), QString());
        QVERIFY(!w.paneChanged());

        // No keeps the old value and asks nothing more.
        prompter.clear();
        prompter.answer(Prompter::Answer::No);
        QVERIFY(toggle());
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(setting("AlfanumericMovieNoSorting"), QStringLiteral("1"));
        w.close();
    }

    // A click into a caption box selects its text, ready to be typed over.
    void captionBoxSelectsOnFocus() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.show();
        w.startUp();
        QVERIFY(withOptions(w, [&](frmOptions& d) {
            // The dialog is made active first so that the click gives the box real focus.
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            QLineEdit* box = child<QLineEdit>(d, QStringLiteral("txtStd_4"));
            QTest::mouseClick(box, Qt::LeftButton);
            // QTRY_COMPARE polls, because the selection may be made only after the focus events
            // are handled.
            QTRY_COMPARE(box->selectedText(), QStringLiteral("Custom 4"));
        }));
        w.close();
    }

    // "Search" finds a player on the search path and stores it at once.
    void mediaPlayerSearch() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        const QString bin = env.scratchFolder();
        // The fake player is an executable shell script in a scratch folder, which the test later
        // puts on PATH.
        QFile player(bin + QStringLiteral("/mpv"));
        QVERIFY(player.open(QIODevice::WriteOnly));
        player.write("#!/bin/sh\n");
        player.close();
        player.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        // The guard puts PATH back even if a check fails.
        const auto restore = qScopeGuard([&] { qputenv("PATH", oldPath); });
        frmMain w;
        w.show();
        w.startUp();
        QVERIFY(withOptions(w, [&](frmOptions& d) {
            page(d, 1);
            // With PATH pointing nowhere the search finds nothing and reports it with one message.
            qputenv("PATH", QByteArray("/nonexistent"));
            QTest::mouseClick(child<QPushButton>(d, QStringLiteral("cmdSearchPlayer")), Qt::LeftButton);
            QCOMPARE(prompter.texts(), QStringList{QStringLiteral("No media player was found.")});
            qputenv("PATH", bin.toLocal8Bit());
            QTest::mouseClick(child<QPushButton>(d, QStringLiteral("cmdSearchPlayer")), Qt::LeftButton);
            // The found player is stored with " --fullscreen" after its full path.
            QCOMPARE(child<QLineEdit>(d, QStringLiteral("txtStd_10"))->text(),
                     bin + QStringLiteral("/mpv --fullscreen"));
            // Stored before OK.
            QCOMPARE(setting("MediaPlayer"), bin + QStringLiteral("/mpv --fullscreen"));
            QTest::mouseClick(child<QPushButton>(d, QStringLiteral("cmdCancel")), Qt::LeftButton);
        }));
        // Cancel does not undo the value the search stored.
        QCOMPARE(setting("MediaPlayer"), bin + QStringLiteral("/mpv --fullscreen"));
        w.close();
    }
};

QTEST_MAIN(tst_Options)
#include "tst_Options.moc"

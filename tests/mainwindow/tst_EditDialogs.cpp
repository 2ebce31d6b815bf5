/*
 * Drives the main window's edit dialogs through their own buttons: cast add, remove and role,
 * subtitles, credits, genres for a movie, and upkeep of the genre table. Each check looks at what
 * the pane, the list model, the prompter messages and the saved database rows show. init builds a
 * fresh environment, a scripted prompter and a main window, seeds actors and one credited person,
 * then saves a movie titled "Stored" and selects it. cleanup throws away unsaved edits and fails
 * on any prompt the script did not expect. withDialog queues the driving code on a zero timer
 * before the call that opens a modal dialog, so the code runs inside that dialog's own event loop.
 */
#include "mainwindow/DetailPane.h"
#include "mainwindow/MovieListModel.h"
#include "mainwindow/frmMain.h"
#include "store/Database.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace kestrova;

namespace {

// Runs `drive` on the modal dialog that `open` shows.
template <class Open, class Drive> void withDialog(Open open, Drive drive) {
    // Set only once the driver has run; if open() shows no modal dialog, the timer has not fired
    // by the time open() returns, so the final check fails.
    bool ran = false;
    // Queued before open() because the timer is only served once the dialog's exec loop is
    // spinning, which is while the dialog is shown.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        // A failing QVERIFY inside the lambda returns from the lambda only, so ran stays false and
        // the outer check fails as well.
        QVERIFY(dialog);
        drive(*dialog);
        ran = true;
    });
    // Blocks in the dialog's modal loop until drive closes the dialog.
    open();
    QVERIFY(ran);
}

// The default name is the tree that the dialogs in these tests list their rows in.
QTreeWidget* tree(QWidget& w, const QString& name = QStringLiteral("lvwStd")) {
    return w.findChild<QTreeWidget*>(name);
}

void selectRows(QWidget& dialog, const QStringList& names) {
    QTreeWidget* t = tree(dialog);
    // Cleared first so that rows the dialog preselected on opening do not stay selected alongside
    // the requested ones.
    t->clearSelection();
    for (const QString& n : names) {
        // An exact match must find exactly one row; a missing or duplicated name fails, and that
        // name is the message.
        const auto found = t->findItems(n, Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(n));
        found.first()->setSelected(true);
    }
}

void click(QWidget& w, const char* name) {
    // Buttons are looked up by object name; a missing one fails with that name.
    auto* b = w.findChild<QPushButton*>(QString::fromUtf8(name));
    QVERIFY2(b, name);
    b->click();
}

void choose(QComboBox* c, const QString& text) {
    const int i = c->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    c->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt sends only for user interaction, so it is
    // emitted by hand to act like a user's choice.
    emit c->activated(i);
}

// One "name|role" string per row, for example "Ann O'Neil|" while the role is empty.
QStringList rowsOf(QTreeWidget* t) {
    QStringList out;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        out << t->topLevelItem(i)->text(0) + QStringLiteral("|") + t->topLevelItem(i)->text(1);
    return out;
}

} // namespace

class tst_EditDialogs : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_w = std::make_unique<frmMain>();
        m_w->show();
        m_w->startUp();
        Database& db = m_w->collection().db();
        // The doubled quote is SQL escaping, so the stored name is Ann O'Neil; it also tests
        // quoting further along.
        db.execute(QStringLiteral(
            "INSERT INTO Skadespelare (ActID, ActNamn) VALUES (1, 'Ann O''Neil'), (2, 'Bo Ek'), "
            "(3, 'Cy Dahl')"));
        db.execute(
            QStringLiteral("INSERT INTO CreditedPeople (crepID, crepName, crepIMDbID) VALUES (1, 'Eva Lind', "
                           "'0000123')"));
        // Typing a title and saving stores the movie as number 1, and clicking row 0 shows it, so
        // every test starts from a stored, selected movie.
        QTest::keyClicks(m_w->pane().txt(1), QStringLiteral("Stored"));
        m_w->action(QStringLiteral("mnuFilm_Spara"))->trigger();
        m_w->clickRow(0);
    }
    void cleanup() {
        // The database flag is reset, and No is queued only if the pane holds edits, so close()
        // can finish without saving.
        m_w->collection().gblnDatabaseChanged = false;
        if (m_w->paneChanged())
            m_prompter->answer(Prompter::Answer::No);
        QVERIFY(m_w->close());
        // Any prompt the script did not expect is listed, joined by '|', as the failure message.
        QVERIFY2(m_prompter->unexpected.isEmpty(), qPrintable(m_prompter->unexpected.join(u'|')));
        m_w.reset();
        m_prompter.reset();
        m_env.reset();
    }

    // Cast editing: remove on an empty cast, cancel, add, a repeated add, remove, and a role that
    // must survive save and reload.
    void castAddRemoveAndRole() {
        DetailPane& p = m_w->pane();
        QWidget* add = p.findChild<QPushButton*>(QStringLiteral("cmdActorAdd"));
        QWidget* remove = p.findChild<QPushButton*>(QStringLiteral("cmdActorRemove"));
        // Nothing to remove yet: the message, no dialog.
        static_cast<QPushButton*>(remove)->click();
        QCOMPARE(m_prompter->calls.last().text, QStringLiteral("There are no actors added to this movie"));
        // Cancel changes nothing.
        withDialog([&] { static_cast<QPushButton*>(add)->click(); },
                   [](QWidget& d) {
                       selectRows(d, {"Bo Ek"});
                       click(d, "cmdCancel");
                   });
        // Cancel leaves the cast empty even though a row was selected.
        QCOMPARE(p.castList()->topLevelItemCount(), 0);
        withDialog([&] { static_cast<QPushButton*>(add)->click(); },
                   [](QWidget& d) {
                       QCOMPARE(d.windowTitle(), QStringLiteral("Add actor"));
                       selectRows(d, {"Ann O'Neil", "Bo Ek"});
                       click(d, "cmdOK");
                   });
        QCOMPARE(p.castList()->topLevelItemCount(), 2);
        QVERIFY(m_w->paneChanged());
        // Added again while pre-selected: still once.
        withDialog([&] { static_cast<QPushButton*>(add)->click(); },
                   [](QWidget& d) {
                       // Reopening Add preselects the two actors already in the cast, and OK with
                       // them must not add duplicates.
                       QCOMPARE(tree(d)->selectedItems().size(), 2);
                       click(d, "cmdOK");
                   });
        QCOMPARE(p.castList()->topLevelItemCount(), 2);
        withDialog([&] { static_cast<QPushButton*>(remove)->click(); },
                   [](QWidget& d) {
                       QCOMPARE(d.windowTitle(), QStringLiteral("Remove actor"));
                       // The Remove dialog lists only the actors in the cast: the two just added.
                       QCOMPARE(tree(d)->topLevelItemCount(), 2);
                       selectRows(d, {"Bo Ek"});
                       click(d, "cmdOK");
                   });
        QCOMPARE(rowsOf(p.castList()), QStringList{"Ann O'Neil|"});
        // Role works on the current cast item, so Ann is made current first.
        p.castList()->setCurrentItem(p.castList()->topLevelItem(0));
        withDialog([&] { p.findChild<QPushButton*>(QStringLiteral("cmdActorRole"))->click(); },
                   [](QWidget& d) {
                       auto* role = d.findChild<QLineEdit*>(QStringLiteral("txtRole"));
                       // Leading and trailing spaces are typed on purpose; the query below expects
                       // the stored role trimmed.
                       QTest::keyClicks(role, QStringLiteral("  The doctor's wife "));
                       // accept is called through the meta-object system, without a button.
                       QMetaObject::invokeMethod(&d, "accept");
                   });
        m_w->action(QStringLiteral("mnuFilm_Spara"))->trigger();
        Database& db = m_w->collection().db();
        // One cast row is left after Bo Ek was removed.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SkadespelareRad")).toInt(), 1);
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT AcrRoleText FROM SkadespelareRad WHERE AcrActID=1")).toString(),
            QStringLiteral("The doctor's wife"));
        // Clearing and reselecting reloads from the database, so the role shown comes from the
        // stored rows.
        m_w->RensaFilm();
        m_w->clickRow(0);
        QCOMPARE(rowsOf(p.castList()), QStringList{"Ann O'Neil|The doctor's wife"});
        // The list model's Actors column follows the cast.
        QCOMPARE(m_w->listModel().cell(0, ListColumn::Actors), QStringLiteral("Ann O'Neil"));
    }

    // Subtitles: three are added, two removed, and only the middle one must be left, each removed
    // once.
    void subtitlesRemovedOnceEach() {
        Database& db = m_w->collection().db();
        db.execute(
            QStringLiteral("INSERT INTO Undertexter (UntID, UntNamn) VALUES (1, 'Danish'), (2, 'Finnish'), "
                           "(3, 'Swedish')"));
        DetailPane& p = m_w->pane();
        // Buttons numbered 17 add to and remove from memo 17.
        withDialog([&] { p.findChild<QPushButton*>(QStringLiteral("cmdAdd_17"))->click(); },
                   [](QWidget& d) {
                       selectRows(d, {"Danish", "Finnish", "Swedish"});
                       click(d, "cmdOK");
                   });
        withDialog([&] { p.findChild<QPushButton*>(QStringLiteral("cmdRemove_17"))->click(); },
                   [](QWidget& d) {
                       selectRows(d, {"Danish", "Swedish"});
                       click(d, "cmdOK");
                   });
        QCOMPARE(p.memo(17)->toPlainText(), QStringLiteral("Finnish"));
        QVERIFY(m_w->paneChanged());
        // Remove on the empty list numbered 20 only shows a message and opens no dialog.
        p.findChild<QPushButton*>(QStringLiteral("cmdRemove_20"))->click();
        QCOMPARE(m_prompter->calls.last().text,
                 QStringLiteral("There are no spoken languages added to this film"));
    }

    // Credits of a stored movie and of a new one carry the movie's own number once saved.
    void credits() {
        DetailPane& p = m_w->pane();
        Database& db = m_w->collection().db();
        // Run twice: first for the stored movie, then for a new, unsaved one.
        const auto addDirector = [&] {
            withDialog(
                [&] { m_w->action(QStringLiteral("mnuEditCredits"))->trigger(); },
                [&](QWidget& d) {
                    click(d, "cmdStd_1"); // Save is off at start: nothing happens
                    auto* person = d.findChild<QComboBox*>(QStringLiteral("cboPerson"));
                    auto* type = d.findChild<QComboBox*>(QStringLiteral("cboType"));
                    // setText does not emit textEdited, so the signal is sent by hand to turn Save
                    // on as a typed edit would; the next clicks then reach the missing-person and
                    // missing-type checks.
                    d.findChild<QLineEdit*>(QStringLiteral("txtComment"))
                        ->setText(QStringLiteral("uncredited"));
                    emit d.findChild<QLineEdit*>(QStringLiteral("txtComment"))->textEdited(QString());
                    click(d, "cmdStd_1");
                    QCOMPARE(m_prompter->calls.last().text,
                             QStringLiteral("You must select a person to credit"));
                    choose(person, QStringLiteral("Eva Lind"));
                    click(d, "cmdStd_1");
                    QCOMPARE(m_prompter->calls.last().text, QStringLiteral("You must select credit type"));
                    choose(type, QStringLiteral("Directed by"));
                    d.findChild<QLineEdit*>(QStringLiteral("txtComment"))
                        ->setText(QStringLiteral("uncredited"));
                    click(d, "cmdStd_1");
                    // The dialog's list now holds the one credit, worded as type then person.
                    QCOMPARE(tree(d)->topLevelItemCount(), 1);
                    QCOMPARE(tree(d)->topLevelItem(0)->text(0), QStringLiteral("Directed by Eva Lind"));
                    // This button ends the dialog, so withDialog's open call returns.
                    click(d, "cmdStd_4");
                });
        };
        addDirector();
        QVERIFY(m_w->paneChanged());
        // The list's Director column updates before anything is saved.
        QCOMPARE(m_w->listModel().cell(0, ListColumn::Director), QStringLiteral("Eva Lind"));
        m_w->action(QStringLiteral("mnuFilm_Spara"))->trigger();
        // The saved credit carries number 1, the stored movie's number.
        QCOMPARE(db.scalar(QStringLiteral("SELECT creMovFilmNr FROM Credits WHERE creComment='uncredited'"))
                     .toInt(),
                 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT MovRegissor FROM Filmer WHERE MovFilmNr=1")).toString(),
                 QStringLiteral("Eva Lind"));

        // Clearing the pane starts a new movie, "Fresh", which is given a director while unsaved.
        m_w->RensaFilm();
        QTest::keyClicks(p.txt(1), QStringLiteral("Fresh"));
        addDirector();
        // The unsaved movie is not in the list yet, so row 0 is still "Stored" with its director.
        QCOMPARE(m_w->listModel().rowCount(), 1);
        QCOMPARE(m_w->listModel().cell(0, ListColumn::Director), QStringLiteral("Eva Lind"));
        // Another movie is stored first, taking the number the pane showed when it was cleared.
        db.execute(QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (2, 'Sneaked in')"));
        m_w->action(QStringLiteral("mnuFilm_Spara"))->trigger();
        const int fresh =
            db.scalar(QStringLiteral("SELECT MovFilmNr FROM Filmer WHERE MovFilmNamn='Fresh'")).toInt();
        // Number 2 is taken by the sneaked-in row, so "Fresh" gets 3 and its credit follows it;
        // two credits in all, one per movie.
        QCOMPARE(fresh, 3);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Credits WHERE creMovFilmNr=3")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Credits")).toInt(), 2);
    }

    void genresForTheMovie() {
        DetailPane& p = m_w->pane();
        Database& db = m_w->collection().db();
        QPushButton* edit = p.findChild<QPushButton*>(QStringLiteral("cmdGenres"));
        // Ticks column 0 of every row whose name is in the list.
        const auto check = [](QWidget& d, const QStringList& names) {
            QTreeWidget* t = tree(d);
            for (int i = 0; i < t->topLevelItemCount(); ++i)
                if (names.contains(t->topLevelItem(i)->text(0)))
                    t->topLevelItem(i)->setCheckState(0, Qt::Checked);
        };
        withDialog([&] { edit->click(); },
                   [&](QWidget& d) {
                       // The dialog title quotes the movie's title.
                       QCOMPARE(d.windowTitle(), QStringLiteral("Genres for 'Stored'"));
                       check(d, {"Drama", "Action"});
                       QMetaObject::invokeMethod(&d, "accept");
                   });
        m_w->action(QStringLiteral("mnuFilm_Spara"))->trigger();
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM MovieGenre WHERE mgMovieID=1")).toInt(), 2);
        // Genre names are joined by ", " in alphabetical order: Action before Drama.
        QCOMPARE(db.scalar(QStringLiteral("SELECT MovGenreText FROM Filmer")).toString(),
                 QStringLiteral("Action, Drama"));
        // A genre switched off later stays with the movie when others are picked.
        db.execute(QStringLiteral("UPDATE Genre SET genEnabled=0 WHERE genName='Drama'"));
        // Reloading the movie lets the next dialog see Drama as disabled.
        m_w->RensaFilm();
        m_w->clickRow(0);
        withDialog([&] { edit->click(); },
                   [&](QWidget& d) {
                       // Only Comedy is newly ticked; Drama, now disabled, must stay, which gives
                       // the three names below.
                       check(d, {"Comedy"});
                       QMetaObject::invokeMethod(&d, "accept");
                   });
        m_w->action(QStringLiteral("mnuFilm_Spara"))->trigger();
        QCOMPARE(db.scalar(QStringLiteral("SELECT MovGenreText FROM Filmer")).toString(),
                 QStringLiteral("Action, Comedy, Drama"));
    }

    // Rules of the genre table dialog: names, duplicates, system genres, genres in use, and
    // removing every user-defined genre.
    void genreTableRules() {
        Database& db = m_w->collection().db();
        // Opens the genre table from the maintenance menu, runs body, then closes with cmdStd_4.
        const auto drive = [&](auto body) {
            withDialog([&] { m_w->action(QStringLiteral("mnuUnderhåll_3"))->trigger(); },
                       [&](QWidget& d) {
                           body(d);
                           click(d, "cmdStd_4");
                       });
        };
        const auto name = [](QWidget& d, const QString& text) {
            auto* box = d.findChild<QLineEdit*>(QStringLiteral("txtName"));
            // Cleared and then typed key by key, as a user would enter the name.
            box->clear();
            QTest::keyClicks(box, text);
        };
        const auto pick = [](QWidget& d, const QString& text) {
            const auto found = tree(d)->findItems(text, Qt::MatchExactly);
            QVERIFY2(found.size() == 1, qPrintable(text));
            // Making a row current chooses the genre that the next save or remove acts on.
            tree(d)->setCurrentItem(found.first());
        };
        const int before = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Genre")).toInt();
        drive([&](QWidget& d) {
            // A name of spaces only counts as no name.
            name(d, QStringLiteral("   "));
            click(d, "cmdStd_1");
            QCOMPARE(m_prompter->calls.last().text, QStringLiteral("Genre must have a name"));
            // The duplicate check ignores case: "drama" matches the existing Drama.
            name(d, QStringLiteral("drama"));
            click(d, "cmdStd_1");
            QCOMPARE(m_prompter->calls.last().text, QStringLiteral("Genre already exists"));
            // Two new genres are added here, which the count after the dialog checks as before +
            // 2.
            name(d, QStringLiteral("Mockumentary"));
            click(d, "cmdStd_1");
            name(d, QStringLiteral("Heist"));
            click(d, "cmdStd_1");
            // Renaming Heist to a name that was just added is refused as a duplicate.
            pick(d, QStringLiteral("Heist"));
            name(d, QStringLiteral("Mockumentary"));
            click(d, "cmdStd_1");
            QCOMPARE(m_prompter->calls.last().text, QStringLiteral("Genre already exists"));
            // Action is a system genre and cannot be removed.
            pick(d, QStringLiteral("Action"));
            click(d, "cmdStd_2");
            QCOMPARE(m_prompter->calls.last().text, QStringLiteral("You can not remove a system genre"));
        });
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Genre")).toInt(), before + 2);
        // A changed genre table puts " *" at the end of the main window title.
        QVERIFY(m_w->windowTitle().endsWith(QStringLiteral(" *")));

        const qint32 heist =
            db.scalar(QStringLiteral("SELECT genID FROM Genre WHERE genName='Heist'")).toInt();
        // Links Heist to movie 1 through a bound parameter, so the in-use rules apply.
        db.execute(QStringLiteral("INSERT INTO MovieGenre (mgID, mgMovieID, mgGenreID) VALUES (1, 1, ?)"),
                   {heist});
        drive([&](QWidget& d) {
            pick(d, QStringLiteral("Heist"));
            // Saving a changed Heist while it is linked to a movie is refused with the disable
            // message.
            name(d, QStringLiteral("Caper"));
            click(d, "cmdStd_1");
            QCOMPARE(m_prompter->calls.last().text,
                     QStringLiteral("You can not disable a genre that is added to a movie"));
            click(d, "cmdStd_2");
            QCOMPARE(m_prompter->calls.last().text,
                     QStringLiteral("You can not remove genres added to a movie"));
            // Yes answers the confirmation that cmdStd_3 asks, and the removal is still refused
            // while a user genre is in use.
            m_prompter->answer(Prompter::Answer::Yes);
            click(d, "cmdStd_3");
            QCOMPARE(m_prompter->calls.last().text,
                     QStringLiteral("You must first remove all user-defined genres from your movies."));
        });
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Genre")).toInt(), before + 2);
        // With the links gone, the same command removes both user-defined genres, bringing the
        // count back to before.
        db.execute(QStringLiteral("DELETE FROM MovieGenre"));
        drive([&](QWidget& d) {
            m_prompter->answer(Prompter::Answer::Yes);
            click(d, "cmdStd_3");
        });
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Genre")).toInt(), before);
    }

private:
    // Built in init and reset in cleanup: window first, then prompter, then environment.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<frmMain> m_w;
};

QTEST_MAIN(tst_EditDialogs)
#include "tst_EditDialogs.moc"

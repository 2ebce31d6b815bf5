/*
 * Tests the main window's quick search and list filters end to end by driving menu actions,
 * shortcuts and pane widgets the way a user would. Before each test, init builds a fresh
 * environment, a scripted prompter and a shown frmMain, then seeds six movies straight into its
 * database. Results are read from the sorted list titles, the status label's "listed / total"
 * text, and the questions the prompter recorded. After each test, cleanup clears the change flags
 * and answers any pending save question so the window can close, and it fails the test if any
 * prompt came that the script did not expect.
 */
#include "mainwindow/DetailPane.h"
#include "mainwindow/MovieListModel.h"
#include "mainwindow/frmMain.h"
#include "model/Film.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>

using namespace kestrova;

namespace {

// Settings section that every test writes its options under, read back by the window under test.
const QString kSettings = QStringLiteral("Settings");

// Aborts the whole run with qFatal when the action is missing, because every caller dereferences
// the result at once.
QAction* act(frmMain& w, const QString& name) {
    QAction* a = w.findChild<QAction*>(name);
    if (!a)
        qFatal("no action %s", qPrintable(name));
    return a;
}

// Sorting makes comparisons independent of list order; it is by code point, so "Åsa-Nisse" sorts
// after "Dune", which is why it ends every expected list.
QStringList titles(frmMain& w) {
    QStringList out;
    for (int r = 0; r < w.listModel().rowCount(); ++r)
        out << w.listModel().cell(r, ListColumn::MovieTitle);
    out.sort();
    return out;
}

// Status label text; tests compare it to "n / 6", the listed count over the six seeded movies.
QString count(frmMain& w) {
    return w.findChild<QLabel*>(QStringLiteral("staStd_2"))->text();
}

// Six movies of mixed media, regions (one "0 - Not region coded"), picture formats, loans and marks.
void seed(frmMain& w) {
    // Lookup ids are fetched by name rather than hard-coded, so the rows do not depend on how the
    // lookup tables are numbered.
    Database& db = w.collection().db();
    db.execute(QStringLiteral("INSERT INTO Personer (PerID, PerNamn) VALUES (1, 'Nils'), (2, 'Eva')"));
    const auto id = [&](const char* sql) { return db.scalar(QString::fromUtf8(sql)).toInt(); };
    const int dvd = id("SELECT MetID FROM MediaTyp WHERE MetNamn='DVD'");
    const int vhs = id("SELECT MetID FROM MediaTyp WHERE MetNamn='VHS'");
    const int region0 = id("SELECT RegID FROM Regioner WHERE RegNamn='0 - Not region coded'");
    const int region2 = id("SELECT RegID FROM Regioner WHERE RegNamn='2 - Europe'");
    const int normal = id("SELECT BifID FROM Bildformat WHERE BifNamn='Normal'");
    // The rows mix the region named "0 - Not region coded" (region0) with a region id of 0 (Alien,
    // Brazil), so a search can show it tells them apart; titles and prices with apostrophes test
    // quoting.
    const struct {
        int nr;
        const char* title;
        int media, region, format;
        const char* price;
        int person, lent, recommended, klar, ev, igen;
        const char* original;
    } movies[] = {
        {1, "Don't Look Now", dvd, region2, normal, "1'000", 0, 0, 1, 0, 0, 0, ""},
        {2, "Åsa-Nisse", vhs, region0, 0, "50", 1, 1, 0, 0, 0, 0, ""},
        {3, "Alien", dvd, 0, normal, "", 0, 0, 0, 1, 0, 0, "Rumfang"},
        {4, "Brazil", vhs, 0, 0, "1000", 0, 0, 0, 0, 1, 0, ""},
        {5, "Casablanca", 0, region2, 0, "", 2, 1, 1, 0, 0, 1, ""},
        {6, "Dune", dvd, region0, normal, "", 0, 0, 0, 0, 0, 0, "Rumfang II"},
    };
    // Values are bound positionally, so apostrophes in titles and prices go in unescaped.
    for (const auto& m : movies)
        db.execute(
            QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn, MovMetID, MovRegID, MovBifID, "
                           "MovInkopsPris, MovPerID, MovUtlanad, MovRecommended, MovOverspKlar, MovOverspEv, "
                           "MovOverspIgen, MovOriginalTitel) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {m.nr, QString::fromUtf8(m.title), m.media, m.region, m.format, QString::fromUtf8(m.price),
             m.person, m.lent, m.recommended, m.klar, m.ev, m.igen, QString::fromUtf8(m.original)});
    // Rows were inserted behind the window's back, so the list is reloaded before the pane is
    // reset for the tests.
    w.reloadCollection();
    w.pane().RensaForm();
}

// setCurrentIndex alone does not emit activated, so it is emitted by hand to run the handlers a
// user's pick would; a failed QVERIFY2 here returns only from this helper, though the failure is
// still recorded.
void choose(QComboBox* c, const QString& text) {
    const int i = c->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    c->setCurrentIndex(i);
    emit c->activated(i);
}

} // namespace

class tst_QuickSearch : public QObject {
    Q_OBJECT

private slots:
    // The defaults are saved before frmMain is built so they are in place when it starts up; the
    // cleared pane then shows DVD as its media.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        Settings::save(kSettings, QStringLiteral("DefaultPictureFormat"), QStringLiteral("Widescreen"));
        Settings::save(kSettings, QStringLiteral("DefaultMedia"), QStringLiteral("DVD"));
        m_w = std::make_unique<frmMain>();
        m_w->show();
        m_w->startUp();
        m_w->activateWindow();
        // Keyboard shortcuts sent later (Ctrl+F, Ctrl+M) need the window active.
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        seed(*m_w);
    }
    // Clears the collection's changed flag and, if the pane still holds edits, queues a No so
    // close() can go ahead without an unscripted question.
    void cleanup() {
        m_w->collection().gblnDatabaseChanged = false;
        if (m_w->paneChanged())
            m_prompter->answer(Prompter::Answer::No);
        QVERIFY(m_w->close());
        QVERIFY2(m_prompter->unexpected.isEmpty(), qPrintable(m_prompter->unexpected.join(u'|')));
        // Destroyed in reverse order of creation: the window first, then the prompter and
        // environment it used.
        m_w.reset();
        m_prompter.reset();
        m_env.reset();
    }

    // The defaults a cleared pane shows (media, picture format, the region list's first row) never
    // restrict the list; the media setting is the user's, so it is tried both ways.
    void showAllListsEveryMovie_data() {
        // The setting is "DontInclude...", so "1" leaves media out of the search and "0" includes
        // it.
        QTest::addColumn<QString>("includeMedia");
        QTest::newRow("media left out") << QStringLiteral("1");
        QTest::newRow("media included") << QStringLiteral("0");
    }
    void showAllListsEveryMovie() {
        QFETCH(QString, includeMedia);
        frmMain& w = *m_w;
        Settings::save(kSettings, QStringLiteral("DontIncludeMediaInFastSearch"), includeMedia);
        // A row is selected first so the test can check that Show all drops the selection.
        w.clickRow(0);
        act(w, QStringLiteral("mnuVisa_Sökalternativ_VisaAllaFilmer"))->trigger();
        QCOMPARE(w.listModel().rowCount(), 6);
        QCOMPARE(count(w), QStringLiteral("6 / 6"));
        QVERIFY(!w.list()->selectionModel()->hasSelection());
        QCOMPARE(w.pane().cbo(18)->currentText(), QStringLiteral("DVD"));
        // A fast search on the cleared pane lists them all as well.
        act(w, QStringLiteral("mnuSnabbSökning"))->trigger();
        QCOMPARE(count(w), QStringLiteral("6 / 6"));
    }

    // Pane controls by object name; with includeMedia "1", the VHS pick in the "media left out"
    // row matches all six, while with "0" it matches only the two VHS movies.
    void fastSearchThroughThePane_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("includeMedia");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("title part with apostrophe") << "txtStd_1"
                                                    << "n't L"
                                                    << "1" << QStringList{"Don't Look Now"};
        QTest::newRow("lower case finds upper") << "txtStd_1"
                                                << "åsa"
                                                << "1" << QStringList{"Åsa-Nisse"};
        QTest::newRow("price with apostrophe") << "txtStd_5"
                                               << "1'000"
                                               << "1" << QStringList{"Don't Look Now"};
        // Eva is person 2, who holds only Casablanca.
        QTest::newRow("borrower") << "cboStd_4"
                                  << "Eva"
                                  << "1" << QStringList{"Casablanca"};
        QTest::newRow("media left out")
            << "cboStd_18"
            << "VHS"
            << "1" << QStringList{"Alien", "Brazil", "Casablanca", "Don't Look Now", "Dune", "Åsa-Nisse"};
        QTest::newRow("media included") << "cboStd_18"
                                        << "VHS"
                                        << "0" << QStringList{"Brazil", "Åsa-Nisse"};
        // Matches the two movies with region0; Alien and Brazil, whose region id is 0, stay out.
        QTest::newRow("region zero is a region") << "cboStd_9"
                                                 << "0 - Not region coded"
                                                 << "1" << QStringList{"Dune", "Åsa-Nisse"};
        // Lower-case "rumfang" finds both "Rumfang" and "Rumfang II" when this box was the last
        // one focused.
        QTest::newRow("original title last focused") << "txtStd_8"
                                                     << "rumfang"
                                                     << "1" << QStringList{"Alien", "Dune"};
        QTest::newRow("no match") << "txtStd_1"
                                  << "zzz"
                                  << "1" << QStringList{};
    }
    void fastSearchThroughThePane() {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QString, includeMedia);
        QFETCH(QStringList, expected);
        frmMain& w = *m_w;
        Settings::save(kSettings, QStringLiteral("DontIncludeMediaInFastSearch"), includeMedia);
        act(w, QStringLiteral("mnuFilm_Rensa"))->trigger();
        if (control.startsWith(QStringLiteral("txt"))) {
            auto* box = w.pane().findChild<QLineEdit*>(control);
            // The price box lives on the Diverse tab and the other text boxes on the Film tab; the
            // tab is shown so the box can take focus and key clicks.
            w.pane().showTab(control == u"txtStd_5" ? DetailPane::TabDiverse : DetailPane::TabFilm);
            box->setFocus();
            QTest::keyClicks(box, value);
        } else {
            // The borrower combo is used only after checkbox 3 on the Loan tab is clicked.
            if (control == u"cboStd_4") {
                w.pane().showTab(DetailPane::TabLoan);
                w.pane().chk(3)->click();
            }
            choose(w.pane().findChild<QComboBox*>(control), value);
        }
        act(w, QStringLiteral("mnuSnabbSökning"))->trigger();
        QCOMPARE(titles(w), expected);
        QCOMPARE(count(w), QStringLiteral("%1 / 6").arg(expected.size()));
    }

    // The original title takes part only while its box was the last one focused.
    void originalTitleDroppedAfterTheTitle() {
        frmMain& w = *m_w;
        act(w, QStringLiteral("mnuFilm_Rensa"))->trigger();
        w.pane().txt(8)->setFocus();
        QTest::keyClicks(w.pane().txt(8), QStringLiteral("Rumfang"));
        w.pane().txt(1)->setFocus();
        QTest::keyClicks(w.pane().txt(1), QStringLiteral("a"));
        act(w, QStringLiteral("mnuSnabbSökning"))->trigger();
        QCOMPARE(titles(w), (QStringList{"Alien", "Brazil", "Casablanca", "Åsa-Nisse"}));
    }

    void filters_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("expected");
        // Expected lists follow the seed flags: lent on rows 2 and 5, recommended on 1 and 5, and
        // one of the three replacement marks on rows 3, 4 and 5.
        QTest::newRow("lent out") << "mnuVisa_Sökalternativ_VisaUtlånadeFilmer"
                                  << QStringList{"Casablanca", "Åsa-Nisse"};
        QTest::newRow("recommended") << "mnuShowMovies_Recommended"
                                     << QStringList{"Casablanca", "Don't Look Now"};
        QTest::newRow("replacement") << "mnuVisa_Sökalternativ_MarkeradeFörÖverspelning"
                                     << QStringList{"Alien", "Brazil", "Casablanca"};
        // Rows whose command is not an action name are looked up by text in the media menu;
        // Blu-ray is a media that no seeded movie has.
        QTest::newRow("with media VHS") << "VHS" << QStringList{"Brazil", "Åsa-Nisse"};
        QTest::newRow("with media unused") << "Blu-ray" << QStringList{};
    }
    void filters() {
        QFETCH(QString, command);
        QFETCH(QStringList, expected);
        frmMain& w = *m_w;
        QAction* a = w.findChild<QAction*>(command);
        if (!a) {
            auto* menu = w.findChild<QMenu*>(QStringLiteral("mnuShowMedia"));
            for (QAction* item : menu->actions())
                if (item->text() == command)
                    a = item;
        }
        QVERIFY(a);
        // A selected row before the filter lets the test check that the filter clears both the
        // selection and the pane.
        w.clickRow(0);
        a->trigger();
        QCOMPARE(titles(w), expected);
        QCOMPARE(count(w), QStringLiteral("%1 / 6").arg(expected.size()));
        QVERIFY(!w.list()->selectionModel()->hasSelection());
        QVERIFY(w.pane().film().Ny());
    }

    // A filter clears the pane, so edits there are asked about first; Cancel keeps them and the list.
    void filtersAskAboutPaneEdits() {
        frmMain& w = *m_w;
        w.clickRow(0);
        const QString title = w.pane().txt(1)->text();
        QTest::keyClicks(w.pane().txt(1), QStringLiteral(" edited"));
        // Answers are queued before the trigger, because the question is asked modally during it;
        // Cancel keeps both the edit and the full list.
        m_prompter->answer(Prompter::Answer::Cancel);
        act(w, QStringLiteral("mnuVisa_Sökalternativ_VisaUtlånadeFilmer"))->trigger();
        QCOMPARE(w.pane().txt(1)->text(), title + QStringLiteral(" edited"));
        QCOMPARE(w.listModel().rowCount(), 6);
        m_prompter->answer(Prompter::Answer::Cancel);
        act(w, QStringLiteral("mnuSnabbSökning"))->trigger();
        QCOMPARE(w.pane().txt(1)->text(), title + QStringLiteral(" edited"));
        // No discards the edit; the fast search then runs on a cleared pane and lists all six.
        m_prompter->answer(Prompter::Answer::No);
        act(w, QStringLiteral("mnuSnabbSökning"))->trigger();
        QCOMPARE(w.listModel().rowCount(), 6);
        QVERIFY(w.pane().txt(1)->text().isEmpty());
        QVERIFY(m_prompter->texts().first().startsWith(QStringLiteral("Do you want to save changes to ")));
    }

    // Text typed into the pane for a fast search is the search, not a new movie: Show all and the
    // filters ask nothing afterwards, and Enter (once the default of that question) adds no movie.
    void searchTextIsNotAnEdit_data() {
        // The Ctrl shortcuts: M show all (6), O lent (2), R recommended (2), Q replacement (3), F
        // fast search, which lists 1 because "Brazil" is still in the title box.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("listed");
        QTest::newRow("show all") << int(Qt::Key_M) << 6;
        QTest::newRow("lent out") << int(Qt::Key_O) << 2;
        QTest::newRow("recommended") << int(Qt::Key_R) << 2;
        QTest::newRow("replacement") << int(Qt::Key_Q) << 3;
        QTest::newRow("fast search again") << int(Qt::Key_F) << 1;
    }
    void searchTextIsNotAnEdit() {
        QFETCH(int, key);
        QFETCH(int, listed);
        frmMain& w = *m_w;
        QLineEdit* title = w.pane().txt(1);
        title->setFocus();
        QTest::keyClick(title, Qt::Key_E, Qt::ControlModifier);
        QTest::keyClicks(title, QStringLiteral("Brazil"));
        QVERIFY(act(w, QStringLiteral("mnuFilm_Spara"))->isEnabled()); // typed: could be a new movie
        // Ctrl+F runs the fast search on the typed title and turns off Save, marking the text as a
        // search rather than an edit.
        QTest::keyClick(title, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(titles(w), QStringList{QStringLiteral("Brazil")});
        QVERIFY(!act(w, QStringLiteral("mnuFilm_Spara"))->isEnabled());
        QTest::keyClick(title, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(w.listModel().rowCount(), listed);
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        // Return on whatever has focus must raise no question and add no row; the movie count
        // stays 6.
        QTest::keyClick(focused, Qt::Key_Return);
        QVERIFY2(m_prompter->calls.isEmpty(), qPrintable(m_prompter->texts().join(u'|')));
        QCOMPARE(w.collection().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Filmer")).toInt(), 6);
        // Typing after the search is an edit again, and is asked about.
        title->setFocus();
        QTest::keyClicks(title, QStringLiteral("x"));
        // Cancel is queued so that the question Ctrl+M now raises is answered and recorded.
        m_prompter->answer(Prompter::Answer::Cancel);
        QTest::keyClick(title, Qt::Key_M, Qt::ControlModifier);
        QVERIFY(m_prompter->texts().value(0).startsWith(QStringLiteral("Do you want to save changes to ")));
    }

private:
    // Each pointer lives for exactly one test function, set in init and reset in cleanup.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<frmMain> m_w;
};

// Generates main with a QApplication; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(tst_QuickSearch)
#include "tst_QuickSearch.moc"

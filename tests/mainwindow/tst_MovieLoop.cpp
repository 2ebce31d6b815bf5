/*
 * Runs the cataloguing loop through a real frmMain, with a TestEnvironment and a ScriptedPrompter
 * that supplies answers and chosen file names for the window's questions. The helpers drive
 * controls as a user would: type leaves a box through editingFinished and choose fires activated.
 * fillEverything puts awkward values on every pane page, and snapshot records the pane control by
 * control so a saved and reopened movie can be compared with what was typed. The tests cover a
 * restart that restores window and column layout, the exit and pane-edit questions, numeric id
 * sorting, and copy and delete with credit rows.
 */
#include "mainwindow/DetailPane.h"
#include "mainwindow/MovieListModel.h"
#include "mainwindow/frmMain.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace kestrova;

namespace {

QAction* act(frmMain& w, const char* name) {
    // qFatal stops the whole test run at once when an action is missing, instead of failing later
    // on a null pointer.
    QAction* a = w.action(QString::fromUtf8(name));
    if (!a)
        qFatal("no action %s", name);
    return a;
}

template <class T> T* child(frmMain& w, const QString& name) {
    T* c = w.findChild<T*>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

// keyClicks alone does not finish editing, so editingFinished is emitted by hand. That is what
// runs the field behaviours checked in roundTripEveryControl.
void type(QLineEdit* e, const QString& text) {
    e->clear();
    QTest::keyClicks(e, text);
    emit e->editingFinished();
}

void choose(QComboBox* c, const QString& text) {
    // findText needs the exact entry text; a missing entry fails the check and returns before the
    // index changes.
    const int i = c->findText(text);
    QVERIFY2(i >= 0, qPrintable(c->objectName() + QStringLiteral(": no entry ") + text));
    c->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
    // emitted here to reach handlers that listen for it.
    emit c->activated(i);
}

// Everything the pane shows, control by control.
QMap<QString, QString> snapshot(frmMain& w) {
    QMap<QString, QString> s;
    for (QLineEdit* e : w.pane().findChildren<QLineEdit*>()) {
        // Only line edits named with the txtStd_ prefix are recorded. The map is keyed by object
        // name.
        if (e->objectName().startsWith(QStringLiteral("txtStd_")))
            s.insert(e->objectName(), e->text());
    }
    for (QPlainTextEdit* e : w.pane().findChildren<QPlainTextEdit*>())
        s.insert(e->objectName(), e->toPlainText());
    for (QComboBox* c : w.pane().findChildren<QComboBox*>())
        s.insert(c->objectName(), c->currentText().trimmed());
    for (QAbstractButton* b : w.pane().findChildren<QAbstractButton*>()) {
        // Checkable buttons are recorded as "1" or "0"; other buttons are skipped.
        if (b->isCheckable())
            s.insert(b->objectName(), b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return s;
}

QStringList rowCells(frmMain& w, int row) {
    QStringList cells;
    for (int c = 0; c < ListColumn::Count; ++c)
        cells << w.listModel().cell(row, c);
    return cells;
}

QByteArray digest(const QString& path) {
    QFile f(path);
    // A file that cannot be opened yields an empty array, so two missing files compare equal.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Fills every page with awkward values, as a user would type them.
void fillEverything(frmMain& w) {
    DetailPane& p = w.pane();
    // Values carry apostrophes, double quotes and markup, so the save and the list query must keep
    // them as plain text.
    type(p.txt(1), QStringLiteral("It's <b>x</b> \"night\""));
    type(p.txt(8), QStringLiteral("L'original"));
    choose(p.cbo(0), QStringLiteral("Director's Cut"));
    choose(p.cbo(6), QStringLiteral("2"));
    choose(p.cbo(18), QStringLiteral("VHS"));
    // The order of this page's fields is deliberate: roundTripEveryControl later expects txt(31)
    // "123" to read "0000123" and txt(2) "tt0123456" to read "0123456" once their boxes are left.
    type(p.txt(0), QStringLiteral("A-12"));
    type(p.txt(24), QStringLiteral("7391234567890"));
    type(p.txt(11), QStringLiteral("1999"));
    type(p.txt(9), QStringLiteral("120 min"));
    type(p.txt(4), QStringLiteral("7"));
    p.cbo(5)->setEditText(QStringLiteral("PG-13 'x'"));
    type(p.txt(31), QStringLiteral("123"));
    type(p.txt(2), QStringLiteral("tt0123456"));
    type(p.txt(10), QStringLiteral("Don't blink"));
    child<QCheckBox>(w, QStringLiteral("chkStd_15"))->click();
    child<QCheckBox>(w, QStringLiteral("chkStd_16"))->click();

    // Each page is shown before its controls are used, as a user would have to reach them.
    p.showTab(DetailPane::TabInfo);
    p.cbo(10)->setEditText(QStringLiteral("Widescreen"));
    p.cbo(11)->setEditText(QStringLiteral("Mono"));
    p.cbo(7)->setEditText(QStringLiteral("Swedish"));
    p.cbo(2)->setEditText(QStringLiteral("E-180"));
    type(p.txt(25), QStringLiteral("c1'"));
    type(p.txt(26), QStringLiteral("c2"));
    // The medium was set to VHS above, before "Original" is switched off here.
    p.chk(0)->click(); // "Original" off: a VHS recording with a recording speed
    p.chk(1)->click();
    p.chk(13)->click();
    p.chk(14)->click();
    p.chk(12)->click(); // "Re-record"
    child<QRadioButton>(w, QStringLiteral("opbFormat_2"))->click();
    child<QRadioButton>(w, QStringLiteral("opbInspelningsHastighet_1"))->click();
    child<QRadioButton>(w, QStringLiteral("opbInspelning_2"))->click();
    p.chk(4)->click();

    p.showTab(DetailPane::TabBetyg);
    p.chk(2)->click();
    p.chk(5)->click();
    p.chk(6)->click(); // grade known
    child<QRadioButton>(w, QStringLiteral("opbBetyg_8"))->click();
    p.chk(7)->click();
    child<QRadioButton>(w, QStringLiteral("opbKvalitet_3"))->click();
    QString comment;
    // The 16-character phrase is repeated 63 times, giving 1008 characters, and then cut to
    // exactly 1000.
    while (comment.size() < 1000)
        comment += QStringLiteral("It's a 'quote'. ");
    comment.truncate(1000);
    p.memo(16)->setPlainText(comment);

    p.showTab(DetailPane::TabLoan);
    p.chk(3)->click();
    p.cbo(4)->setEditText(QStringLiteral("Nils O'Hara"));
    // roundTripEveryControl expects this box to read "2005-03-12" once it is left, and txt(7)
    // "20010102" to read "2001-01-02".
    type(p.txt(6), QStringLiteral("050312"));

    p.showTab(DetailPane::TabDiverse);
    type(p.txt(15), QStringLiteral("Attic"));
    type(p.txt(13), QStringLiteral("Box 'B'"));
    type(p.txt(14), QStringLiteral("3"));
    child<QRadioButton>(w, QStringLiteral("opbFärg_1"))->click();
    p.chk(9)->click();
    type(p.txt(5), QStringLiteral("99.50"));
    type(p.txt(7), QStringLiteral("20010102"));
    // Fills txt(27) to txt(30) with "custom 27" to "custom 30".
    for (int n = 27; n <= 30; ++n)
        type(p.txt(n), QStringLiteral("custom %1").arg(n));

    p.showTab(DetailPane::TabSpecial);
    p.memo(18)->setPlainText(QStringLiteral("Line one\nLine 'two'"));
}

} // namespace

// The cataloguing loop through the real window: enter, save, list, save the file, reopen, show.
class tst_MovieLoop : public QObject {
    Q_OBJECT

private slots:
    void coldStartAndRestart() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        {
            frmMain w;
            w.show();
            w.startUp();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // A fresh start with no collection file shows noname.ksv in the title.
            QVERIFY(w.windowTitle().endsWith(QStringLiteral("- [noname.ksv]")));
            QCOMPARE(child<QLabel>(w, QStringLiteral("staStd_2"))->text(), QStringLiteral("0 / 0"));
            QCOMPARE(w.pane().tabs()->currentIndex(), 0);
            QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.pane().txt(1)));
            QHeaderView* h = w.list()->horizontalHeader();
            // These eleven columns are the ones shown on a fresh start. The loop checks every
            // column's header section and its menu item against this list.
            const QList<int> shown{ListColumn::MovieTitle, ListColumn::Genre,    ListColumn::Media,
                                   ListColumn::Runtime,    ListColumn::LentTo,   ListColumn::Actors,
                                   ListColumn::Director,   ListColumn::Producer, ListColumn::Writer,
                                   ListColumn::UPC,        ListColumn::Rating};
            for (int c = 0; c < ListColumn::Count; ++c) {
                QCOMPARE(!h->isSectionHidden(c), shown.contains(c));
                // Menu items are named by column index, so mnuListColumnItem_12 below switches
                // OriginalTitle and mnuListColumnItem_3 switches Genre.
                QCOMPARE(child<QAction>(w, QStringLiteral("mnuListColumnItem_%1").arg(c))->isChecked(),
                         shown.contains(c));
            }
            QCOMPARE(h->sectionSize(ListColumn::Actors), 200);
            // Switching a hidden column on gives it its shown width.
            child<QAction>(w, QStringLiteral("mnuListColumnItem_12"))->trigger();
            QVERIFY(!h->isSectionHidden(ListColumn::OriginalTitle));
            QCOMPARE(h->sectionSize(ListColumn::OriginalTitle), 2000 / 15);
            child<QAction>(w, QStringLiteral("mnuListColumnItem_3"))->trigger();
            QVERIFY(h->isSectionHidden(ListColumn::Genre));
            // Width, column order, position and size are changed here so that each one can be
            // checked after the restart.
            h->resizeSection(ListColumn::Actors, 150);
            h->moveSection(h->visualIndex(ListColumn::MovieTitle), 2);
            w.move(30, 40);
            w.resize(800, 700);
            QVERIFY(w.close());
        }
        frmMain w;
        w.startUp();
        QCOMPARE(w.pos(), QPoint(30, 40));
        QCOMPARE(w.size(), QSize(800, 700));
        QHeaderView* h = w.list()->horizontalHeader();
        QVERIFY(h->isSectionHidden(ListColumn::Genre));
        QVERIFY(!h->isSectionHidden(ListColumn::OriginalTitle));
        QCOMPARE(h->sectionSize(ListColumn::Actors), 150);
        QCOMPARE(h->visualIndex(ListColumn::MovieTitle), 2);
        QVERIFY(w.close());
        // Every prompt during both starts was one the test scripted.
        QVERIFY(prompter.unexpected.isEmpty());
    }

    void negativePositionRestoresAtOrigin() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        // A position far off screen is stored before the window starts.
        Settings::save(QStringLiteral("frmMain"), QStringLiteral("FormPosition"),
                       QStringLiteral("-48000,-48000"));
        frmMain w;
        w.startUp();
        QCOMPARE(w.pos(), QPoint(0, 0));
        QVERIFY(w.close());
    }

    void roundTripEveryControl() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        // The file name has a space in it.
        const QString target = env.scratch(QStringLiteral("round trip.ksv"));
        frmMain w;
        w.show();
        w.startUp();
        fillEverything(w);
        QVERIFY(act(w, "mnuFilm_Spara")->isEnabled());
        // The field behaviours ran on leaving their boxes.
        QCOMPARE(w.pane().txt(31)->text(), QStringLiteral("0000123"));
        QCOMPARE(w.pane().txt(2)->text(), QStringLiteral("0123456"));
        QCOMPARE(w.pane().txt(6)->text(), QStringLiteral("2005-03-12"));
        QCOMPARE(w.pane().txt(7)->text(), QStringLiteral("2001-01-02"));
        const QMap<QString, QString> typed = snapshot(w);

        act(w, "mnuFilm_Spara")->trigger();
        QCOMPARE(w.listModel().rowCount(), 1);
        // A saved movie marks the collection changed, shown as " *" at the end of the title.
        QVERIFY(w.windowTitle().endsWith(QStringLiteral(" *")));
        QCOMPARE(w.pane().txt(1)->text(), QString()); // cleared for the next movie
        QCOMPARE(child<QLabel>(w, QStringLiteral("staStd_2"))->text(), QStringLiteral("1 / 1"));
        const QStringList cells = rowCells(w, 0);
        // The title cell joins the title and the cbo(0) entry with " - ".
        QCOMPARE(cells[ListColumn::MovieTitle], QStringLiteral("It's <b>x</b> \"night\" - Director's Cut"));
        QCOMPARE(cells[ListColumn::MovieNr], QStringLiteral("A-12"));
        QCOMPARE(cells[ListColumn::Media], QStringLiteral("VHS"));
        QCOMPARE(cells[ListColumn::LentTo], QStringLiteral("Nils O'Hara"));
        QCOMPARE(cells[ListColumn::Rating], QStringLiteral("PG-13 'x'"));
        QCOMPARE(cells[ListColumn::PictureFormat], QStringLiteral("Widescreen"));
        QCOMPARE(cells[ListColumn::IMDbID], QStringLiteral("0123456"));
        QCOMPARE(cells[ListColumn::New], QStringLiteral("Yes"));
        QCOMPARE(cells[ListColumn::Online], QStringLiteral("No"));
        QCOMPARE(w.listModel().tag(0), QStringLiteral("1I"));

        // The row built from the record equals the row the list query builds.
        act(w, "mnuVisa_Sökalternativ_VisaAllaFilmer")->trigger();
        QCOMPARE(w.listModel().rowCount(), 1);
        QCOMPARE(rowCells(w, 0), cells);

        // The prompter returns target as the chosen file for the next file question, here Save as
        // and later Open.
        prompter.choose(target);
        act(w, "mnuArkiv_SparaProjektSom")->trigger();
        QVERIFY(QFile::exists(target));
        act(w, "mnuArkiv_Ny")->trigger();
        QCOMPARE(w.listModel().rowCount(), 0);
        prompter.choose(target);
        act(w, "mnuArkiv_Öppna")->trigger();
        QCOMPARE(w.listModel().rowCount(), 1);
        // Clicking the reopened row loads it into the pane, which then has no edits, so saving is
        // off and deleting is on.
        w.clickRow(0);
        QVERIFY(!act(w, "mnuFilm_Spara")->isEnabled());
        QVERIFY(act(w, "mnuFilm_TaBort")->isEnabled());
        const QMap<QString, QString> shown = snapshot(w);
        for (auto it = typed.begin(); it != typed.end(); ++it)
            QCOMPARE(it.key() + QStringLiteral("=") + shown.value(it.key()),
                     it.key() + QStringLiteral("=") + it.value());
        QVERIFY(w.close());
        QVERIFY2(prompter.unexpected.isEmpty(), qPrintable(prompter.unexpected.join(u'|')));
    }

    void exitMatrix_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("cancel keeps the window") << int(Prompter::Answer::Cancel);
        QTest::newRow("no leaves the file") << int(Prompter::Answer::No);
        QTest::newRow("yes saves") << int(Prompter::Answer::Yes);
    }
    void exitMatrix() {
        QFETCH(int, answer);
        TestEnvironment env;
        ScriptedPrompter prompter;
        const QString target = env.scratch(QStringLiteral("exit.ksv"));
        frmMain w;
        w.show();
        w.startUp();
        // The empty collection is first saved to target, so the file exists and its digest is the
        // baseline for the later changes.
        prompter.choose(target);
        act(w, "mnuArkiv_SparaProjektSom")->trigger();
        const QByteArray before = digest(target);
        type(w.pane().txt(1), QStringLiteral("Unsaved"));
        act(w, "mnuFilm_Spara")->trigger();
        QVERIFY(w.windowTitle().endsWith(QStringLiteral(" *")));
        // The scripted answer is the one given to the exit question that close() raises.
        prompter.answer(Prompter::Answer(answer));
        const bool closed = w.close();
        QCOMPARE(prompter.texts().last(),
                 QStringLiteral("Do you want to save changes to the database before you exit?"));
        if (Prompter::Answer(answer) == Prompter::Answer::Cancel) {
            QVERIFY(!closed);
            QVERIFY(w.isVisible());
            QCOMPARE(digest(target), before);
            // After the cancelled close the window is closed for real with No, so the test ends
            // without a window still open.
            prompter.answer(Prompter::Answer::No);
            QVERIFY(w.close());
            return;
        }
        QVERIFY(closed);
        if (Prompter::Answer(answer) == Prompter::Answer::No) {
            QCOMPARE(digest(target), before);
        } else {
            Database db;
            // The saved file is opened with a separate Database to read back the stored title.
            db.open(target, Database::Options{false, false, false, true});
            QCOMPARE(db.scalar(QStringLiteral("SELECT MovFilmNamn FROM Filmer")).toString(),
                     QStringLiteral("Unsaved"));
        }
    }

    void paneEditsAskBeforeTheyAreReplaced() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.show();
        w.startUp();
        // Two movies are saved. Sorted by title, "First" is row 0 and "Second" row 1.
        for (const char* title : {"First", "Second"}) {
            type(w.pane().txt(1), QString::fromLatin1(title));
            act(w, "mnuFilm_Spara")->trigger();
        }
        w.clickRow(0);
        const QString shown = w.pane().txt(1)->text();
        type(w.pane().txt(1), shown + QStringLiteral(" edited"));
        QVERIFY(act(w, "mnuFilm_Spara")->isEnabled());
        QVERIFY(!w.windowTitle().isEmpty());

        // Cancel keeps the pane and the selection.
        prompter.answer(Prompter::Answer::Cancel);
        w.clickRow(1);
        QCOMPARE(w.pane().txt(1)->text(), shown + QStringLiteral(" edited"));
        QCOMPARE(w.list()->selectionModel()->currentIndex().row(), 0);
        // Exit asks about the pane even though the collection question comes after it.
        prompter.answer(Prompter::Answer::Cancel);
        QVERIFY(!w.close());
        QVERIFY(prompter.texts().last().startsWith(QStringLiteral("Do you want to save changes to ")));
        // No drops the edits.
        prompter.answer(Prompter::Answer::No);
        w.clickRow(1);
        QVERIFY(!w.pane().txt(1)->text().endsWith(QStringLiteral(" edited")));
        QVERIFY(!act(w, "mnuFilm_Spara")->isEnabled());
        // The second No answers the exit question about the collection, which still holds the two
        // saved movies.
        prompter.answer(Prompter::Answer::No);
        QVERIFY(w.close());
    }

    void sortsMovieIdsNumerically() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.startUp();
        // Ids of different lengths would sort as 100000, 1234, 42, 7 if compared as text, so
        // ascending 7, 42, 1234, 100000 shows a numeric comparison.
        for (int id : {1234, 7, 100000, 42})
            w.collection().db().execute(
                QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (?, ?)"),
                {id, QStringLiteral("M%1").arg(id)});
        w.LaddaFilmer();
        QHeaderView* h = w.list()->horizontalHeader();
        const auto ids = [&] {
            QList<int> out;
            for (int r = 0; r < w.listModel().rowCount(); ++r)
                out << w.listModel().movieId(r);
            return out;
        };
        emit h->sectionClicked(ListColumn::MovieID);
        QCOMPARE(ids(), (QList<int>{7, 42, 1234, 100000}));
        emit h->sectionClicked(ListColumn::MovieID);
        QCOMPARE(ids(), (QList<int>{100000, 1234, 42, 7}));
        // Another column keeps the direction.
        emit h->sectionClicked(ListColumn::MovieTitle);
        QCOMPARE(ids(), (QList<int>{7, 42, 1234,
                                    100000})); // text order, descending: "M7" > "M42" > "M1234" > "M100000"
        w.collection().gblnDatabaseChanged = false;
        QVERIFY(w.close());
    }

    void deleteAndDuplicateKeepChildRows() {
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.show();
        w.startUp();
        Database& db = w.collection().db();
        type(w.pane().txt(1), QStringLiteral("Original"));
        act(w, "mnuFilm_Spara")->trigger();
        // The first saved movie is assumed to get id 1, and these credit rows hang off it.
        db.execute(QStringLiteral("INSERT INTO CreditedPeople (crepID, crepName) VALUES (1, 'Eva Lind')"));
        db.execute(
            QStringLiteral("INSERT INTO Credits (creID, creMovFilmNr, creCretID, creCrepID, creComment) "
                           "VALUES (1, 1, 1, 1, 'c')"));
        w.clickRow(0);
        // The copy command opens a modal dialog whose own event loop runs this zero-delay timer.
        // The timer types the new title into txtAnswer and accepts the dialog.
        QTimer::singleShot(0, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("txtAnswer")),
                             QStringLiteral("Copy"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        // The copy gets id 2 and its own copy of the credit row, while the original keeps its row.
        act(w, "mnuKopieraFilm")->trigger();
        QCOMPARE(w.listModel().rowCount(), 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Credits WHERE creMovFilmNr=2")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Credits WHERE creMovFilmNr=1")).toInt(), 1);
        // After the copy the pane shows the new movie, so the delete below acts on the copy.
        QCOMPARE(w.pane().txt(1)->text(), QStringLiteral("Copy"));

        // Cancel to the delete question leaves both rows.
        prompter.answer(Prompter::Answer::Cancel);
        act(w, "mnuFilm_TaBort")->trigger();
        QCOMPARE(w.listModel().rowCount(), 2);
        prompter.answer(Prompter::Answer::Ok);
        act(w, "mnuFilm_TaBort")->trigger();
        QCOMPARE(w.listModel().rowCount(), 1);
        // Deleting the copy also removes its credit rows.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Credits WHERE creMovFilmNr=2")).toInt(), 0);
        QCOMPARE(child<QLabel>(w, QStringLiteral("staStd_2"))->text(), QStringLiteral("1 / 1"));
        w.collection().gblnDatabaseChanged = false;
        QVERIFY(w.close());
    }
};

QTEST_MAIN(tst_MovieLoop)
#include "tst_MovieLoop.moc"

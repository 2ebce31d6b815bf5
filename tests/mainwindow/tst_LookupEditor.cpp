/*
 * Qt Test cases for the lookup-table editor frmUnderhall, each run against a freshly started main
 * window. The helpers in the anonymous namespace find the editor's buttons, text boxes and list by
 * object name and replay user steps on them. init builds the environment, the scripted prompter
 * and the window for every test function and data row; cleanup tears them down in reverse. Results
 * are checked three ways: the editor's list, SQL counts on the window's database, and the
 * questions and messages the prompter recorded.
 */
#include "mainwindow/DetailPane.h"
#include "mainwindow/MovieListModel.h"
#include "mainwindow/WidgetPrompter.h"
#include "mainwindow/clsToolTipFactory.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmUnderhall.h"
#include "store/Database.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace kestrova;

namespace {

// Buttons are named "cmdStd_<n>"; as the tests use them, 0 starts a new entry, 1 saves, 2 deletes,
// 3 clears all and 4 closes. findChild gives nullptr when no such button exists.
QPushButton* cmd(QWidget& w, int n) {
    return w.findChild<QPushButton*>(QStringLiteral("cmdStd_%1").arg(n));
}
// Box 0 holds the name; in the actor editor box 1 holds the IMDb id.
QLineEdit* box(QWidget& w, int n) {
    return w.findChild<QLineEdit*>(QStringLiteral("txtStd_%1").arg(n));
}
QTreeWidget* list(QWidget& w) {
    return w.findChild<QTreeWidget*>(QStringLiteral("lvwStd"));
}

// Gives the first-column texts in the order the editor lists them, so comparisons such as
// {"E-180", "VHS"} also check the editor's sorting.
QStringList names(QWidget& w) {
    QStringList out;
    for (int i = 0; i < list(w)->topLevelItemCount(); ++i)
        out << list(w)->topLevelItem(i)->text(0);
    return out;
}

// Button 0 is forced on first, so the helper works whatever state the previous step left it in.
// With an empty imdb, box 1 is not typed into.
void add(QWidget& w, const QString& name, const QString& imdb = QString()) {
    cmd(w, 0)->setEnabled(true);
    cmd(w, 0)->click();
    QTest::keyClicks(box(w, 0), name);
    if (!imdb.isEmpty())
        QTest::keyClicks(box(w, 1), imdb);
    cmd(w, 1)->click();
}

// Exactly one exact match is required; otherwise QVERIFY2 records the failure and leaves only this
// helper.
void pick(QWidget& w, const QString& name) {
    const QList<QTreeWidgetItem*> found = list(w)->findItems(name, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(name));
    list(w)->setCurrentItem(found.first());
    // setCurrentItem does not raise itemClicked, so the signal is emitted by hand to run the
    // editor's selection handling.
    emit list(w)->itemClicked(found.first(), 0);
}

void type(QLineEdit* e, const QString& text) {
    e->clear();
    QTest::keyClicks(e, text);
    // Typing alone does not finish the edit, so editingFinished is emitted to run the pane's
    // handler.
    emit e->editingFinished();
}

} // namespace

class tst_LookupEditor : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_w = std::make_unique<frmMain>();
        m_w->show();
        m_w->startUp();
    }
    // The changed flag is cleared, and if the pane holds unsaved edits a No answer is queued, so
    // close() can go ahead without an unscripted question. Any unexpected prompt the test caused
    // then fails it here.
    void cleanup() {
        m_w->collection().gblnDatabaseChanged = false;
        if (m_w->paneChanged())
            m_prompter->answer(Prompter::Answer::No);
        QVERIFY(m_w->close());
        QVERIFY2(m_prompter->unexpected.isEmpty(), qPrintable(m_prompter->unexpected.join(u'|')));
        // Teardown runs in reverse order of creation: the window before the prompter and the
        // environment it may still use.
        m_w.reset();
        m_prompter.reset();
        m_env.reset();
    }

    // The actor editor's importance combo explains itself in a balloon, yellow on blue.
    void importanceTip() {
        auto e = editor(frmUnderhall::Actors);
        e->show();
        auto* importance = e->findChild<QComboBox*>(QStringLiteral("cboStd_0"));
        // A ToolTip help event is sent straight to the combo, so no real mouse hover is needed.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), importance->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(importance, &help);
        QLabel* balloon = importance->findChild<BalloonTip*>()->shown();
        QVERIFY(balloon);
        QCOMPARE(balloon->text(),
                 QStringLiteral("Importance.\nHigher value gives a higher importance.\nImportance "
                                "controls the sorting in your movie cast list."));
        QCOMPARE(balloon->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        QCOMPARE(balloon->palette().color(QPalette::Window), QColor(0, 0, 255));
    }

    // The callback marks the collection changed, which later shows as " *" at the end of the main
    // window's title.
    std::unique_ptr<frmUnderhall> editor(int kind) {
        return std::make_unique<frmUnderhall>(
            m_w->collection().db(), kind, [this] { m_w->collection().setChanged(); }, m_w.get());
    }

    // Enter after typing a name saves it and keeps the editor open for the next one, as Save does;
    // with nothing typed, Enter is OK and closes it.
    void enterSavesTheTypedName() {
        QStringList afterFirst, afterSecond;
        bool openAfterEnter = false;
        // trigger() below blocks in the editor's modal loop, so this zero-delay timer runs inside
        // it and drives the open editor.
        QTimer::singleShot(0, this, [&] {
            auto* ed = qobject_cast<frmUnderhall*>(QApplication::activeModalWidget());
            if (!ed)
                return;
            QTest::keyClicks(box(*ed, 0), QStringLiteral("Nils"));
            QTest::keyClick(box(*ed, 0), Qt::Key_Return);
            openAfterEnter = ed->isVisible();
            afterFirst = names(*ed);
            QTest::keyClicks(box(*ed, 0), QStringLiteral("Eva"));
            QTest::keyClick(box(*ed, 0), Qt::Key_Enter, Qt::KeypadModifier);
            afterSecond = names(*ed);
            // The box is empty after the second save, so this Return acts as OK and should close
            // the editor; reject() makes sure trigger() returns even if it did not.
            QTest::keyClick(box(*ed, 0), Qt::Key_Return);
            if (ed->isVisible())
                ed->reject();
        });
        m_w->action(QStringLiteral("mnuUnderhåll_2"))->trigger();
        QVERIFY(openAfterEnter);
        QCOMPARE(afterFirst, QStringList{QStringLiteral("Nils")});
        // Both Return and keypad Enter saved, so two rows are listed, sorted by name.
        QCOMPARE(afterSecond, (QStringList{"Eva", "Nils"}));
        QCOMPARE(m_w->collection().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Personer")).toInt(), 2);
        QVERIFY(m_w->pane().cbo(4)->findText(QStringLiteral("Eva")) >= 0);
        QVERIFY(m_prompter->calls.isEmpty());
    }

    // Clear all asks a Yes/No warning, and the window program's prompter makes No the default button
    // of such a question, so Enter never clears a table; a plain question keeps Yes.
    void clearAllDefaultsToNo_data() {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("enterAnswers");
        QTest::newRow("warning") << int(Prompter::Icon::Warning) << int(Prompter::Answer::No);
        QTest::newRow("question") << int(Prompter::Icon::Question) << int(Prompter::Answer::Yes);
    }
    void clearAllDefaultsToNo() {
        QFETCH(int, icon);
        QFETCH(int, enterAnswers);
        // With the No answer queued, Clear all must leave VHS in place while the question is still
        // recorded as a Yes/No warning.
        auto ed = editor(frmUnderhall::TapeTypes);
        add(*ed, QStringLiteral("VHS"));
        m_prompter->answer(Prompter::Answer::No);
        cmd(*ed, 3)->click();
        QCOMPARE(m_prompter->calls.last().buttons, Prompter::Buttons::YesNo);
        QCOMPARE(m_prompter->calls.last().icon, Prompter::Icon::Warning);
        QCOMPARE(names(*ed), QStringList{QStringLiteral("VHS")});

        // The real prompter shows a message box. Return presses its default button, which must be
        // No for a warning and Yes for a question.
        WidgetPrompter real;
        QTimer::singleShot(0, this, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(int(real.ask(QStringLiteral("Clear?"), Prompter::defaultTitle(), Prompter::Buttons::YesNo,
                              Prompter::Icon(icon))),
                 enterAnswers);
    }

    // Duplicates, the in-use rule, Clear all of rows in use, and the collection marked as changed.
    void tapeTypes() {
        Database& db = m_w->collection().db();
        auto ed = editor(frmUnderhåll::TapeTypes);
        QCOMPARE(ed->windowTitle(), QStringLiteral("Edit tape types"));
        add(*ed, QStringLiteral("VHS"));
        add(*ed, QStringLiteral("E-180"));
        QCOMPARE(names(*ed), (QStringList{"E-180", "VHS"}));
        QVERIFY(m_w->windowTitle().endsWith(QStringLiteral(" *")));
        // The lower-case duplicate is refused, so the comparison ignores case and the table still
        // holds 2 rows.
        add(*ed, QStringLiteral("vhs"));
        QCOMPARE(m_prompter->calls.last().text, QStringLiteral("Tape type already listed in database"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Bandtyper")).toInt(), 2);
        ed.reset();

        // The reload makes the pane's tape combo list the new types before a movie is saved with
        // VHS.
        m_w->reloadCollection();
        DetailPane& p = m_w->pane();
        type(p.txt(1), QStringLiteral("Taped"));
        p.cbo(2)->setEditText(QStringLiteral("VHS"));
        m_w->action(QStringLiteral("mnuFilm_Spara"))->trigger();
        QCOMPARE(db.scalar(QStringLiteral("SELECT MovBatID FROM Filmer")).toInt(),
                 db.scalar(QStringLiteral("SELECT BatID FROM Bandtyper WHERE BatNamn='VHS'")).toInt());

        // VHS is now used by a movie, so deleting it is refused; E-180 is unused and goes.
        ed = editor(frmUnderhåll::TapeTypes);
        pick(*ed, QStringLiteral("VHS"));
        QVERIFY(cmd(*ed, 2)->isEnabled());
        cmd(*ed, 2)->click();
        QCOMPARE(m_prompter->calls.last().text,
                 QStringLiteral("You can not delete tape types that are added to a movie"));
        QCOMPARE(names(*ed).size(), 2);
        pick(*ed, QStringLiteral("E-180"));
        cmd(*ed, 2)->click();
        QCOMPARE(names(*ed), QStringList{"VHS"});

        m_prompter->answer(Prompter::Answer::No);
        cmd(*ed, 3)->click();
        QCOMPARE(m_prompter->calls.last().text,
                 QStringLiteral("You are removing all tapetypes!\nDo you want to continue?"));
        QCOMPARE(names(*ed).size(), 1);
        // A Yes to Clear all removes even the in-use row, and the movie's MovBatID is reset to 0.
        m_prompter->answer(Prompter::Answer::Yes);
        cmd(*ed, 3)->click();
        QVERIFY(names(*ed).isEmpty());
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Bandtyper")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT MovBatID FROM Filmer")).toInt(), 0);
        ed.reset();
        // After the pane is told the table changed, reselecting the movie shows an empty tape
        // type.
        m_w->pane().lookupEdited(frmUnderhåll::TapeTypes);
        m_w->clickRow(0);
        QCOMPARE(m_w->pane().cbo(2)->currentText().trimmed(), QString());
    }

    void reservedRowsAreLocked_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        // These built-in rows get a read-only name box and a disabled Delete; clicking Delete
        // anyway must leave them listed.
        QTest::newRow("media DVD") << int(frmUnderhåll::MediaKind) << "DVD";
        QTest::newRow("region 0") << int(frmUnderhåll::Regions) << "0 - Not region coded";
    }
    void reservedRowsAreLocked() {
        QFETCH(int, kind);
        QFETCH(QString, name);
        auto ed = editor(kind);
        pick(*ed, name);
        QVERIFY(box(*ed, 0)->isReadOnly());
        QVERIFY(!cmd(*ed, 2)->isEnabled());
        cmd(*ed, 2)->click();
        QVERIFY(names(*ed).contains(name));
    }

    void actorIds() {
        Database& db = m_w->collection().db();
        auto ed = editor(frmUnderhåll::Actors);
        QVERIFY(box(*ed, 1)->isVisibleTo(ed.get()));
        // "123456" has six digits and is refused for its length; "12a4567" is refused as
        // non-numeric; nothing is stored.
        add(*ed, QStringLiteral("Ann O'Neil"), QStringLiteral("123456"));
        QCOMPARE(m_prompter->calls.last().text, QStringLiteral("Invalid IMDb ID length"));
        add(*ed, QStringLiteral("Ann O'Neil"), QStringLiteral("12a4567"));
        QCOMPARE(m_prompter->calls.last().text, QStringLiteral("IMDb ID must be numeric"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Skadespelare")).toInt(), 0);
        add(*ed, QStringLiteral("Ann O'Neil"));
        // Seven digits with leading zeros are stored as text, so "0012345" keeps its zeros; an
        // actor saved without an id is stored with ''.
        add(*ed, QStringLiteral("Bo Ek"), QStringLiteral("0012345"));
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT ActIMDbID FROM Skadespelare WHERE ActNamn='Bo Ek'")).toString(),
            QStringLiteral("0012345"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT ActNamn FROM Skadespelare WHERE ActIMDbID=''")).toString(),
                 QStringLiteral("Ann O'Neil"));
        pick(*ed, QStringLiteral("Bo Ek"));
        auto* picture = ed->findChild<QToolButton*>(QStringLiteral("imgIMDb"));
        QVERIFY(picture->isEnabled());
        picture->click();
        QCOMPARE(m_prompter->calls.last().kind, QStringLiteral("openUrl"));
        // The link is built as "nm" followed by the stored id.
        QCOMPARE(m_prompter->calls.last().text, QStringLiteral("https://www.imdb.com/name/nm0012345/"));
        // Rename keeps the id; the new name must not exist yet.
        box(*ed, 0)->clear();
        QTest::keyClicks(box(*ed, 0), QStringLiteral("Ann O'Neil"));
        cmd(*ed, 1)->click();
        QCOMPARE(m_prompter->calls.last().text, QStringLiteral("Actor already listed in database"));
    }

    void commaRefusedForEveryKind_data() {
        QTest::addColumn<int>("kind");
        // One row for each editor kind, numbered 1 to 13.
        for (int k = 1; k <= 13; ++k)
            QTest::newRow(qPrintable(QString::number(k))) << k;
    }
    void commaRefusedForEveryKind() {
        QFETCH(int, kind);
        auto ed = editor(kind);
        const qsizetype before = names(*ed).size();
        add(*ed, QStringLiteral("Smith, John"));
        QVERIFY(m_prompter->calls.last().text.startsWith(
            QStringLiteral("Names may not contain comma signs (,).\n")));
        QCOMPARE(names(*ed).size(), before);
        // A refused name must not mark the collection as changed.
        QVERIFY(!m_w->windowTitle().endsWith(QStringLiteral(" *")));
    }

    // Closing the borrower editor reloads the pane's combo, which keeps showing its text.
    void comboKeepsItsTextAfterTheEditor() {
        Database& db = m_w->collection().db();
        // Movie 1 is lent to Nils (PerID 1), so the pane's borrower combo shows Nils once the row
        // is clicked.
        db.execute(QStringLiteral("INSERT INTO Personer (PerID, PerNamn) VALUES (1, 'Nils'), (2, 'Eva')"));
        db.execute(QStringLiteral(
            "INSERT INTO Filmer (MovFilmNr, MovFilmNamn, MovPerID, MovUtlanad) VALUES (1, 'Lent', 1, 1)"));
        m_w->reloadCollection();
        m_w->clickRow(0);
        QCOMPARE(m_w->pane().cbo(4)->currentText(), QStringLiteral("Nils"));
        // This runs inside the borrower editor's modal loop: it adds Adam, renames Eva to "Eva B",
        // saves, and closes with button 4.
        QTimer::singleShot(0, this, [this] {
            auto* ed = qobject_cast<frmUnderhall*>(QApplication::activeModalWidget());
            QVERIFY(ed);
            QCOMPARE(ed->windowTitle(), QStringLiteral("Edit borrowers"));
            add(*ed, QStringLiteral("Adam"));
            pick(*ed, QStringLiteral("Eva"));
            box(*ed, 0)->clear();
            QTest::keyClicks(box(*ed, 0), QStringLiteral("Eva B"));
            cmd(*ed, 1)->click();
            cmd(*ed, 4)->click();
        });
        m_w->action(QStringLiteral("mnuUnderhåll_2"))->trigger();
        QCOMPARE(m_w->pane().cbo(4)->currentText(), QStringLiteral("Nils"));
        // The reloaded combo must list the new and renamed borrowers while still showing Nils.
        QVERIFY(m_w->pane().cbo(4)->findText(QStringLiteral("Eva B")) > 0);
        QVERIFY(m_w->pane().cbo(4)->findText(QStringLiteral("Adam")) > 0);
        // The reload does not count as an edit of the pane, but the collection is marked changed.
        QVERIFY(!m_w->paneChanged());
        QVERIFY(m_w->windowTitle().endsWith(QStringLiteral(" *")));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<frmMain> m_w;
};

QTEST_MAIN(tst_LookupEditor)
#include "tst_LookupEditor.moc"

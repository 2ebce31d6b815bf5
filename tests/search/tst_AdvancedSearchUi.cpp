/*
 * Drives the add, search, and remove dialogs and the main window's advanced search through widgets
 * found by object name. A ScriptedPrompter records the text of every prompt and supplies Yes or No
 * answers. init gives each test a fresh collection and closes it again in cleanup, so criteria and
 * data never carry over between tests. The tests check the order of validation in the add dialog,
 * what list fields store, the search string shown, removal, reset, and a complete search started
 * by key press and by menu.
 */
#include "mainwindow/DetailPane.h"
#include "mainwindow/MovieListModel.h"
#include "mainwindow/frmMain.h"
#include "search/ui/frmAdvancedSearch.h"
#include "store/Database.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kestrova;

// The three search dialogs as a user drives them.
class tst_AdvancedSearchUi : public QObject {
    Q_OBJECT

    TestEnvironment* m_env = nullptr;
    Database m_db;
    const std::array<QString, 6> m_captions = {QStringLiteral("Custom 1"), QStringLiteral("Custom 2"),
                                               QStringLiteral("Custom 3"), QStringLiteral("Custom 4"),
                                               QStringLiteral("Custom 5"), QStringLiteral("Custom 6")};

    // Selects the item whose text matches exactly, and marks the test failed when no such item
    // exists.
    static void choose(QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }

private slots:
    void init() {
        m_env = new TestEnvironment;
        m_db.open(m_env->newCollection(QStringLiteral("ui.ksv")));
        // The actor has id 4, so the add dialog is expected to store "4" while showing the name.
        m_db.execute(QStringLiteral("INSERT INTO Skadespelare (ActID, ActNamn) VALUES (4, 'Bo O''Neil')"));
    }
    void cleanup() {
        m_db.close();
        delete m_env;
    }

    void addDialogChecksInOrder() {
        ScriptedPrompter prompter;
        Criterias set;
        frmAdvancedSearchAdd dialog(set, m_db, m_captions);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* field = dialog.findChild<QComboBox*>(QStringLiteral("cboField"));
        auto* condition = dialog.findChild<QComboBox*>(QStringLiteral("cboCondition"));
        auto* value = dialog.findChild<QComboBox*>(QStringLiteral("cboValue"));
        auto* text = dialog.findChild<QLineEdit*>(QStringLiteral("txtValue"));
        auto* add = dialog.findChild<QPushButton*>(QStringLiteral("cmdAdd"));
        QCOMPARE(field->currentText(), QStringLiteral("<Select field>"));

        // The checks run in a fixed order: field, then numeric value, then condition. Each failure
        // shows its message and moves focus to the widget at fault.
        add->click();
        QCOMPARE(prompter.texts().last(), QStringLiteral("You must select a field"));
        QCOMPARE(QApplication::focusWidget(), field);

        choose(field, QStringLiteral("Movie ID"));
        QVERIFY(text->isVisibleTo(&dialog) && !value->isVisibleTo(&dialog));
        // Movie ID is typed into the text box and offers five conditions, none of them
        // preselected.
        QCOMPARE(condition->count(), 5);
        QCOMPARE(condition->itemText(0), QStringLiteral("=      (EQUALS)"));
        QCOMPARE(condition->itemText(2), QStringLiteral(">=    (HIGHER THAN OR EQUALS)"));
        QCOMPARE(condition->currentIndex(), -1);
        text->setText(QStringLiteral("12a"));
        add->click();
        // The value is checked before the condition, so "12a" is reported first. Its text is then
        // selected whole for retyping.
        QCOMPARE(prompter.texts().last(), QStringLiteral("Field must be numeric"));
        QCOMPARE(QApplication::focusWidget(), text);
        QCOMPARE(text->selectedText(), QStringLiteral("12a"));
        text->setText(QStringLiteral("5"));
        add->click();
        QCOMPARE(prompter.texts().last(), QStringLiteral("You must select a condition"));
        QCOMPARE(QApplication::focusWidget(), condition);

        choose(field, QStringLiteral("Movie title"));
        // Movie title comes with CONTAINS STRING already selected, so only the value is missing.
        QCOMPARE(condition->currentText(), QStringLiteral("CONTAINS STRING"));
        add->click();
        QCOMPARE(prompter.texts().last(), QStringLiteral("You must select a value"));
        QCOMPARE(QApplication::focusWidget(), text);
        QCOMPARE(set.Count(), 0);
        text->setText(QStringLiteral("a"));
        add->click();
        QCOMPARE(set.Count(), 1);
        QCOMPARE(set.Item(1).Condition, QStringLiteral("CONTAINS STRING"));
        // A valid Add stores the criterion and accepts the dialog.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void listFieldsStoreWhatTheComposerNeeds() {
        ScriptedPrompter prompter;
        Criterias set;
        {
            frmAdvancedSearchAdd dialog(set, m_db, m_captions);
            choose(dialog.findChild<QComboBox*>(QStringLiteral("cboField")), QStringLiteral("Actor"));
            auto* value = dialog.findChild<QComboBox*>(QStringLiteral("cboValue"));
            QCOMPARE(value->count(), 1);
            choose(value, QStringLiteral("Bo O'Neil"));
            dialog.findChild<QPushButton*>(QStringLiteral("cmdAdd"))->click();
        }
        {
            frmAdvancedSearchAdd dialog(set, m_db, m_captions);
            choose(dialog.findChild<QComboBox*>(QStringLiteral("cboField")), QStringLiteral("Grade"));
            choose(dialog.findChild<QComboBox*>(QStringLiteral("cboValue")), QStringLiteral("7"));
            dialog.findChild<QPushButton*>(QStringLiteral("cmdAdd"))->click();
        }
        QCOMPARE(set.Count(), 2);
        // The actor list shows the name but stores its id.
        QCOMPARE(set.Item(1).Value, QStringLiteral("4"));
        // Grade is picked from a list, so no condition is chosen, and the stored condition is "=".
        QCOMPARE(set.Item(2).Condition, QStringLiteral("="));

        frmAdvancedSearch search(set, m_db, m_captions);
        QCOMPARE(search.findChild<QPlainTextEdit*>(QStringLiteral("txtSearchString"))->toPlainText(),
                 QStringLiteral("SELECT ALL Movies WHERE\nActor = \"Bo O'Neil\" AND\nGrade = 7"));

        frmAdvancedSearchRemove remove(set, m_db);
        auto* list = remove.findChild<QComboBox*>(QStringLiteral("cboCriteria"));
        QCOMPARE(list->currentText(), QStringLiteral("Actor = \"Bo O'Neil\""));
        // Index 1 is the Grade criterion, so only the Actor criterion remains.
        list->setCurrentIndex(1);
        remove.findChild<QPushButton*>(QStringLiteral("cmdRemove"))->click();
        QCOMPARE(set.Count(), 1);
        QCOMPARE(set.Item(1).FieldId, SearchFieldId::Actor);

        // Reset: No keeps the criteria, Yes removes them all.
        prompter.answer(Prompter::Answer::No);
        search.findChild<QPushButton*>(QStringLiteral("cmdReset"))->click();
        QCOMPARE(set.Count(), 1);
        prompter.answer(Prompter::Answer::Yes);
        search.findChild<QPushButton*>(QStringLiteral("cmdReset"))->click();
        QCOMPARE(set.Count(), 0);
        QCOMPARE(search.findChild<QPlainTextEdit*>(QStringLiteral("txtSearchString"))->toPlainText(),
                 QStringLiteral("SELECT ALL Movies"));
        QCOMPARE(prompter.texts().last(),
                 QStringLiteral("Are you sure you want to reset your search string?"));
        search.findChild<QPushButton*>(QStringLiteral("cmdSearch"))->click();
        QVERIFY(search.DoSearch());
    }

    // Ctrl+A from a text box, Search in the window, the list and the status panels.
    void searchFromTheMainWindow() {
        // The main window opens its own collection at start-up, and movies are inserted through
        // that window's database.
        m_db.close();
        ScriptedPrompter prompter;
        frmMain w;
        w.show();
        w.startUp();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Database& db = w.collection().db();
        db.execute(
            QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (1, 'Alpha'), (2, 'Beta'), "
                           "(3, 'Gamma')"));
        w.LaddaFilmer();
        // "mm" matches only Gamma, movie 3.
        w.criterias().Add(SearchFieldId::Title, QStringLiteral("Movie title"),
                          QStringLiteral("CONTAINS STRING"), QStringLiteral("mm"));
        // Arms a one-shot timer before the call that opens the modal search dialog. That call does
        // not return while the dialog runs, so the timer fires inside the dialog's event loop,
        // finds the dialog and presses Search.
        const auto pressSearch = [] {
            QTimer::singleShot(0, [] {
                auto* dialog = qobject_cast<frmAdvancedSearch*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                dialog->findChild<QPushButton*>(QStringLiteral("cmdSearch"))->click();
            });
        };
        auto* title = w.findChild<QLineEdit*>(QStringLiteral("txtStd_1"));
        QVERIFY(title);
        title->setFocus();
        pressSearch();
        // Ctrl+A in a text box opens the search dialog. The status bar then shows the found count
        // out of the loaded total.
        QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w.listModel().rowCount(), 1);
        QCOMPARE(w.listModel().movieId(0), 3);
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("staStd_1"))->text(),
                 QStringLiteral("Search complete."));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("staStd_2"))->text(), QStringLiteral("1 / 3"));

        w.criterias().Add(SearchFieldId::Grade, QStringLiteral("Grade"), QStringLiteral("="),
                          QStringLiteral("9"));
        pressSearch();
        // The menu action opens the same dialog. With a grade of 9, nothing is found and the
        // status bar says so.
        w.action(QStringLiteral("mnuAvanceradSökning"))->trigger();
        QCOMPARE(w.listModel().rowCount(), 0);
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("staStd_1"))->text(),
                 QStringLiteral("Search complete. No movies found!"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("staStd_2"))->text(), QStringLiteral("0 / 3"));
        // Every prompt during the run was one the script expected.
        QVERIFY(prompter.unexpected.isEmpty());
        w.collection().gblnDatabaseChanged = false;
        w.close();
    }
};

// QTEST_MAIN creates a full QApplication, which the widget tests need.
QTEST_MAIN(tst_AdvancedSearchUi)
#include "tst_AdvancedSearchUi.moc"

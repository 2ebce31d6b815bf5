#include "mainwindow/DetailPane.h"
#include "mainwindow/MovieListModel.h"
#include "mainwindow/frmMain.h"
#include "model/Film.h"
#include "store/Database.h"
#include "support/ListClick.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace kestrova;

namespace {

QAction* act(frmMain& w, const char* name) {
    QAction* a = w.action(QString::fromUtf8(name));
    if (!a)
        qFatal("no action %s", name);
    return a;
}

} // namespace

// The movie list and the detail pane as a user drives them: the mouse on the list's rows, the keys
// that move through it, and the commands that act on the movie shown.
class tst_MouseAndKeys : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_w = std::make_unique<frmMain>();
        m_w->show();
        m_w->startUp();
        m_w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        // Numbers out of title order, so a row's place and its movie number differ.
        int nr = 5;
        for (const char* title : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"})
            m_w->collection().db().execute(
                QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (?, ?)"),
                {nr--, QString::fromLatin1(title)});
        m_w->LaddaFilmer();
        // A wide Actors column: the list can scroll sideways, so End could wrongly go there.
        m_w->list()->horizontalHeader()->resizeSection(ListColumn::Actors, 2000);
    }
    void cleanup() {
        m_w->collection().gblnDatabaseChanged = false;
        if (m_w->paneChanged())
            m_prompter->answer(Prompter::Answer::No);
        QVERIFY(m_w->close());
        QVERIFY2(m_prompter->unexpected.isEmpty(), qPrintable(m_prompter->unexpected.join(u'|')));
        m_w.reset();
        m_prompter.reset();
        m_env.reset();
    }

    // A click shows the clicked movie; Delete, however it is given, removes exactly that one.
    void clickShowsAndDeleteRemovesTheClickedMovie_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("toolbar button") << QStringLiteral("toolbar");
        QTest::newRow("Movie menu") << QStringLiteral("menu");
        QTest::newRow("Ctrl+D in the list") << QStringLiteral("key");
    }
    void clickShowsAndDeleteRemovesTheClickedMovie() {
        QFETCH(QString, how);
        frmMain& w = *m_w;
        click(row("Bravo"));
        QCOMPARE(shown(), QStringLiteral("Bravo"));
        QVERIFY(act(w, "mnuFilm_TaBort")->isEnabled());
        click(row("Delta"));
        QCOMPARE(shown(), QStringLiteral("Delta"));
        QCOMPARE(selectedRows(), QList<int>{row("Delta")});

        QAction* del = act(w, "mnuFilm_TaBort");
        m_prompter->answer(Prompter::Answer::Ok);
        if (how == u"toolbar") {
            QWidget* button = w.findChild<QToolBar*>(QStringLiteral("tlbStd"))->widgetForAction(del);
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (how == u"menu") {
            auto* menu = w.findChild<QMenu*>(QStringLiteral("mnuFilm"));
            menu->popup(w.mapToGlobal(QPoint(10, 10)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(del).center());
        } else {
            QTest::keyClick(w.list(), Qt::Key_D, Qt::ControlModifier);
        }
        QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("Do you want to delete this movie?")});
        QCOMPARE(titles(), (QStringList{"Alpha", "Bravo", "Charlie", "Echo"}));
        QCOMPARE(w.collection()
                     .db()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM Filmer WHERE MovFilmNamn='Delta'"))
                     .toInt(),
                 0);
        QCOMPARE(w.collection().db().scalar(QStringLiteral("SELECT COUNT(*) FROM Filmer")).toInt(), 4);
        QVERIFY(w.pane().txt(1)->text().isEmpty());
        QVERIFY(!del->isEnabled());
        QVERIFY(selectedRows().isEmpty());
    }

    // The navigation keys move the selection, and the pane follows it; End and Home go to the last and
    // first movie and keep the column (the list does not scroll sideways).
    void keysMoveTheShownMovie_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");
        QTest::newRow("down") << "Bravo" << int(Qt::Key_Down) << 0 << "Charlie";
        QTest::newRow("up") << "Bravo" << int(Qt::Key_Up) << 0 << "Alpha";
        QTest::newRow("end") << "Bravo" << int(Qt::Key_End) << 0 << "Echo";
        QTest::newRow("home") << "Delta" << int(Qt::Key_Home) << 0 << "Alpha";
        QTest::newRow("ctrl+end") << "Alpha" << int(Qt::Key_End) << int(Qt::ControlModifier) << "Echo";
        QTest::newRow("page down") << "Alpha" << int(Qt::Key_PageDown) << 0 << "Echo";
    }
    void keysMoveTheShownMovie() {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        click(row(start.toLatin1().constData()));
        QCOMPARE(shown(), start);
        QTest::keyClick(m_w->list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(shown(), expected);
        QCOMPARE(selectedRows(), QList<int>{row(expected.toLatin1().constData())});
        QCOMPARE(m_w->list()->currentIndex().column(), int(ListColumn::MovieTitle));
        QCOMPARE(m_w->list()->horizontalScrollBar()->value(), 0);
        QVERIFY(act(*m_w, "mnuFilm_TaBort")->isEnabled());
    }

    // Whatever the user does in the list, one row stays marked and it is the movie the pane shows.
    void theMarkedRowIsAlwaysTheShownMovie() {
        frmMain& w = *m_w;
        click(row("Bravo"));
        // Ctrl+click on the marked row would take the mark away.
        click(row("Bravo"), Qt::ControlModifier);
        QCOMPARE(selectedRows(), QList<int>{row("Bravo")});
        QCOMPARE(shown(), QStringLiteral("Bravo"));
        // Ctrl+A in the list is the advanced search, not a selection of every row.
        QString opened;
        QTimer::singleShot(0, this, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                opened = dialog->objectName();
                dialog->close();
            }
        });
        QTest::keyClick(w.list(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(opened, QStringLiteral("frmAdvancedSearch"));
        QCOMPARE(selectedRows(), QList<int>{row("Bravo")});
        QCOMPARE(shown(), QStringLiteral("Bravo"));
        // A sort keeps the mark on the same movie.
        emit w.list()->horizontalHeader()->sectionClicked(ListColumn::MovieTitle);
        QCOMPARE(row("Bravo"), 3); // descending now
        QCOMPARE(selectedRows(), QList<int>{row("Bravo")});
    }

    // Ctrl+E clears the pane for a new movie from a text box too (a text box would take it for itself).
    void ctrlEFromATextBox() {
        frmMain& w = *m_w;
        click(row("Bravo"));
        QLineEdit* original = w.pane().txt(8);
        original->setFocus();
        QTest::keyClick(original, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(w.pane().txt(1)->text().isEmpty());
        QVERIFY(w.pane().film().Ny());
        QVERIFY(selectedRows().isEmpty());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.pane().txt(1)));
    }

private:
    int row(const char* title) const {
        for (int r = 0; r < m_w->listModel().rowCount(); ++r)
            if (m_w->listModel().cell(r, ListColumn::MovieTitle) == QLatin1String(title))
                return r;
        return -1;
    }
    void click(int r, Qt::KeyboardModifiers modifiers = {}) {
        QVERIFY(clickListRow(m_w->list(), r, ListColumn::MovieTitle, modifiers));
    }
    QString shown() const { return m_w->pane().txt(1)->text(); }
    QList<int> selectedRows() const {
        QList<int> rows;
        for (const QModelIndex& i : m_w->list()->selectionModel()->selectedRows())
            rows << i.row();
        return rows;
    }
    QStringList titles() const {
        QStringList out;
        for (int r = 0; r < m_w->listModel().rowCount(); ++r)
            out << m_w->listModel().cell(r, ListColumn::MovieTitle);
        out.sort();
        return out;
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<frmMain> m_w;
};

QTEST_MAIN(tst_MouseAndKeys)
#include "tst_MouseAndKeys.moc"

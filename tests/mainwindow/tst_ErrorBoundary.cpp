#include "mainwindow/MovieListModel.h"
#include "mainwindow/frmMain.h"
#include "support/ListClick.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace kestrova;

namespace {

// Closes each modal window the moment its own event loop runs: a zero timer after every show.
class ModalCloser : public QObject {
public:
    ModalCloser() { qApp->installEventFilter(this); }
    ~ModalCloser() override { qApp->removeEventFilter(this); }
    QStringList closed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            QTimer::singleShot(0, this, [this] { closeModal(); });
        return false;
    }

private:
    void closeModal() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        closed << modal->objectName();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
};

// Answers every question the way that goes on (Yes, OK), or the way that leaves things (No), so a
// command gets as far as the database; records everything as the scripted prompter does.
class GoOnPrompter : public ScriptedPrompter {
public:
    bool goOn = true;
    Answer ask(const QString& text, const QString& title, Buttons buttons, Icon icon) override {
        if (buttons != Buttons::Ok && allAnswersUsed())
            answer(goOn ? (buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes)
                        : (buttons == Buttons::OkCancel ? Answer::Cancel : Answer::No));
        return ScriptedPrompter::ask(text, title, buttons, icon);
    }
    // The procedure names of the error reports so far ("number, description, source, procedure").
    QStringList reports() const {
        QStringList out;
        for (const Call& c : calls) {
            const QStringList parts = c.text.split(QStringLiteral("\r\r"));
            if (c.kind == u"ask" && c.buttons == Buttons::Ok && parts.size() == 4)
                out << parts.last();
        }
        return out;
    }
};

// Every action of the menus and the toolbar, the recent files and Exit left out (Exit runs last).
QList<QPointer<QAction>> commandsOf(frmMain& w) {
    QList<QPointer<QAction>> out;
    const auto walk = [&](auto&& self, const QList<QAction*>& actions) -> void {
        for (QAction* a : actions) {
            if (a->menu())
                self(self, a->menu()->actions());
            else if (!a->isSeparator() && !out.contains(a) &&
                     !a->objectName().startsWith(QStringLiteral("mnuRecent")) &&
                     a->objectName() != u"mnuArkiv_Avsluta")
                out << a;
        }
    };
    walk(walk, w.menuBar()->actions());
    walk(walk, w.findChild<QToolBar*>(QStringLiteral("tlbStd"))->actions());
    return out;
}

} // namespace

// The database goes away under the open window: every command and every combo box of the window
// reports its failure through the error report, nothing escapes, and the program goes on working.
class tst_ErrorBoundary : public QObject {
    Q_OBJECT

private slots:
    void databaseGoneUnderTheWindow_data() {
        QTest::addColumn<bool>("closeConnection");
        QTest::newRow("connection closed") << true;
        QTest::newRow("tables dropped") << false;
    }

    void databaseGoneUnderTheWindow() {
        QFETCH(bool, closeConnection);
        TestEnvironment env;
        GoOnPrompter prompter;
        const QString file = env.newCollection(QStringLiteral("real.ksv"));
        frmMain w;
        w.show();
        w.startUp(file);
        QVERIFY(w.windowTitle().endsWith(QStringLiteral("[real.ksv]")));
        w.collection().db().execute(
            QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (1, 'Alpha'), (2, 'Beta')"));
        w.reloadCollection();
        QCOMPARE(w.listModel().rowCount(), 2);
        QVERIFY(clickListRow(w.list(), 0, ListColumn::MovieTitle));
        QVERIFY(w.action(QStringLiteral("mnuFilm_TaBort"))->isEnabled());
        QVERIFY(prompter.reports().isEmpty());

        Database& db = w.collection().db();
        const auto breakDatabase = [&] {
            if (closeConnection) {
                db.close();
                return;
            }
            if (!db.isOpen())
                return;
            for (const QString& table : db.tables())
                db.execute(QStringLiteral("DROP TABLE \"%1\"").arg(table));
        };

        ModalCloser closer;
        QStringList escaped;
        const auto fire = [&](const QString& what, auto&& body) {
            breakDatabase();
            try {
                body();
            } catch (const std::exception& e) {
                escaped << what + QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
            } catch (...) {
                escaped << what;
            }
        };

        // The combo boxes first, each changed as the user changes it: the keyboard moves to another
        // entry and activates it, or types into an editable one with nothing else to choose.
        int changeable = 0;
        int combosChanged = 0;
        for (QComboBox* combo : w.findChildren<QComboBox*>()) {
            const int before = combo->currentIndex();
            const QString textBefore = combo->currentText();
            const bool canChoose = combo->count() > (before < 0 ? 0 : 1);
            if (!combo->isEnabled() || (!canChoose && !combo->isEditable()))
                continue;
            ++changeable;
            fire(combo->objectName(), [&] {
                if (canChoose)
                    QTest::keyClick(combo, before + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
                else
                    QTest::keyClicks(combo->lineEdit(), QStringLiteral("Zed"));
            });
            combosChanged += combo->currentIndex() != before || combo->currentText() != textBefore;
            // What the combos changed would be offered for saving before every command below.
            w.FixaKnappar({}, false);
        }
        QVERIFY2(changeable >= 8, qPrintable(QString::number(changeable)));
        QCOMPARE(combosChanged, changeable);

        // The list: another movie clicked, and a column caption clicked to sort by it.
        bool clicked = false;
        fire(QStringLiteral("lvwStd"), [&] { clicked = clickListRow(w.list(), 1); });
        QVERIFY(clicked);
        QHeaderView* header = w.list()->horizontalHeader();
        fire(QStringLiteral("lvwStd header"), [&] {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        });
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QVERIFY(prompter.reports().contains(QStringLiteral("frmMain_lvwStd_ItemClick")));

        // The commands on the shown movie go first, while it is still shown; Save gets an edit to write,
        // every other command a pane with nothing to ask about. A reload rebuilds the media submenu:
        // its old items go.
        QList<QPointer<QAction>> commands = commandsOf(w);
        QVERIFY2(commands.size() >= 60, qPrintable(QString::number(commands.size())));
        for (const char* first : {"mnuFilm_TaBort", "mnuKopieraFilm", "mnuFilm_Spara"})
            commands.move(commands.indexOf(w.action(QString::fromUtf8(first))), 0);
        int fired = 0;
        for (QAction* a : std::as_const(commands)) {
            const bool save = a && a->objectName() == u"mnuFilm_Spara";
            if (a)
                w.FixaKnappar({}, save);
            if (!a || !a->isEnabled())
                continue;
            fire(a->objectName(), [&] { a->trigger(); });
            ++fired;
        }
        fire(QStringLiteral("mnuArkiv_Avsluta"),
             [&] { w.action(QStringLiteral("mnuArkiv_Avsluta"))->trigger(); });
        QVERIFY2(escaped.isEmpty(), qPrintable(escaped.join(u'\n')));
        QVERIFY(fired >= 40);

        // The failures were reported, each under the procedure that failed; the windows the commands
        // opened came up and were closed again.
        const QStringList reports = prompter.reports();
        QVERIFY2(reports.size() >= 20, qPrintable(reports.join(u'|')));
        for (const QString& procedure : reports)
            QVERIFY2(procedure.startsWith(QStringLiteral("frm")), qPrintable(procedure));
        for (const char* expected : {"frmMain_SparaFilm", "frmMain_mnuFilm_TaBort_Click", "frmMain_Sök",
                                     "frmCredits_Form_Load", "frmEdit_Form_Load", "frmEditGenres_Form_Load"})
            QVERIFY2(reports.contains(QString::fromUtf8(expected)), expected);
        for (const char* window :
             {"frmAskQuestion", "frmUnderhåll", "frmCredits", "frmEditGenres", "frmImportCSV", "frmAbout"})
            QVERIFY2(closer.closed.contains(QString::fromUtf8(window)), window);
        QVERIFY(!QApplication::activeModalWidget());

        // Still usable: a new collection takes a movie as before.
        prompter.goOn = false;
        w.show();
        const qsizetype reported = reports.size();
        w.action(QStringLiteral("mnuArkiv_Ny"))->trigger();
        QVERIFY(w.windowTitle().endsWith(QStringLiteral("[noname.ksv]")));
        QVERIFY(db.isOpen());
        w.action(QStringLiteral("mnuFilm_Rensa"))->trigger();
        auto* title = w.findChild<QLineEdit*>(QStringLiteral("txtStd_1"));
        QVERIFY(title);
        title->setFocus();
        QTest::keyClicks(title, QStringLiteral("Gamma"));
        emit title->editingFinished();
        QVERIFY(w.action(QStringLiteral("mnuFilm_Spara"))->isEnabled());
        w.action(QStringLiteral("mnuFilm_Spara"))->trigger();
        QCOMPARE(w.listModel().rowCount(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT MovFilmNamn FROM Filmer")).toString(),
                 QStringLiteral("Gamma"));
        QVERIFY2(prompter.reports().size() == reported,
                 qPrintable(prompter.reports().mid(reported).join(u'|')));
    }
};

QTEST_MAIN(tst_ErrorBoundary)
#include "tst_ErrorBoundary.moc"

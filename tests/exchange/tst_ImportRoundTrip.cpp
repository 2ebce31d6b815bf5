/*
 * Drives the real frmMain through the CSV import wizard, a pane edit and a project save, then
 * reads the saved collection with ExchangeTools::sqlite and opens it in a second frmMain. Modal
 * dialogs are handled by queuing a zero-delay timer before the action that opens them, so the
 * lambda runs inside the dialog's own event loop and finds it as the active modal widget.
 * ScriptedPrompter supplies the file names asked for and records every message, which lets the
 * test check the success text and that no unscripted prompt appeared.
 */
#include "ExchangeTools.h"

#include "exchange/ui/frmImportCSV.h"
#include "exchange/ui/frmImportCSVSelect.h"
#include "mainwindow/DetailPane.h"
#include "mainwindow/MovieListModel.h"
#include "mainwindow/frmMain.h"
#include "store/Settings.h"
#include "support/ListClick.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace kestrova;

// A CSV file imported through File > Import > CSV of the real main window, a field edited in the pane
// and saved, the collection saved and opened again: the people, the media and every text are still
// there and shown, whatever character set the file came in.
class tst_ImportRoundTrip : public QObject {
    Q_OBJECT

    static void click(QTreeWidget* list, QTreeWidgetItem* item) {
        // Scrolling first keeps visualItemRect inside the viewport, so the click lands on the
        // item.
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    // Clicks the field's row in the wizard and, in the picker that opens, the entry of the column.
    static void assign(frmImportCSV& w, CsvTarget target, int column) {
        // The timer must be queued before the click, because the click opens the modal picker and
        // does not return until it closes; the lambda then runs inside the picker's loop. Without
        // a picker it does nothing.
        QTimer::singleShot(0, &w, [column] {
            auto* picker = qobject_cast<frmImportCSVSelect*>(QApplication::activeModalWidget());
            if (picker)
                click(picker->findChild<QTreeWidget*>(QStringLiteral("lvwStd")), picker->entry(column));
        });
        click(w.findChild<QTreeWidget*>(QStringLiteral("lvwStd")), w.fieldRow(target));
    }
    static QJsonObject row(const QString& ksv, const QString& sql) {
        // Only the first row of the result is returned.
        return ExchangeTools::sqlite(ksv, sql).toArray().first().toObject();
    }
    static QStringList credits(DetailPane& pane) {
        QStringList out;
        for (int i = 0; i < pane.creditList()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = pane.creditList()->topLevelItem(i);
            // Each credit becomes "column 0: column 1", sorted so the result does not depend on
            // list order.
            out << item->text(0) + QStringLiteral(": ") + item->text(1);
        }
        out.sort();
        return out;
    }

private slots:
    void initTestCase() {
        for (const char* tool : {"python3", "sqlite3"}) {
            const QString why = ExchangeTools::missing(QString::fromLatin1(tool));
            if (!why.isEmpty())
                QSKIP(qPrintable(why));
        }
    }

    void importEditSaveReopen_data() {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("chosen");
        // The first value names the file's encoding for writeCsv; the second is the text of the
        // entry picked in the wizard's character-set box.
        QTest::newRow("UTF-8 with byte-order mark") << "utf-8-sig"
                                                    << "Automatic";
        QTest::newRow("UTF-8") << "utf-8"
                               << "Automatic";
        QTest::newRow("Windows-1252") << "cp1252"
                                      << "Automatic";
        QTest::newRow("UTF-8 chosen") << "utf-8"
                                      << "UTF-8";
    }
    void importEditSaveReopen() {
        QFETCH(QString, encoding);
        QFETCH(QString, chosen);
        TestEnvironment env;
        ScriptedPrompter prompter;
        const QString csv = env.scratch(QStringLiteral("movies.csv"));
        // The comment holds a line break and the writer field a comma, so both must survive
        // quoting; lines end in CRLF with ';' as separator.
        QVERIFY(ExchangeTools::writeCsv(csv,
                                        {{"Title", "Comment", "Director", "Producer", "Writer", "Media"},
                                         {"Fåglar över Sverige", "Line one\nLine two", "Åsa Öberg", "Bo Ek",
                                          "Cilla Ström, Dan Ås", "Betamax"}},
                                        ";", "\r\n", encoding)
                    .ok());
        const QString saved = env.scratch(QStringLiteral("saved.ksv"));
        {
            frmMain w;
            w.show();
            w.startUp();
            // The scripted prompter answers the file dialog opened by cmdBrowse with the CSV path.
            prompter.choose(csv);
            bool driven = false;
            // Triggering the menu action below opens the modal wizard, inside whose loop this
            // lambda runs.
            QTimer::singleShot(0, &w, [&] {
                auto* wizard = qobject_cast<frmImportCSV*>(QApplication::activeModalWidget());
                if (!wizard)
                    return;
                wizard->findChild<QPushButton*>(QStringLiteral("cmdBrowse"))->click();
                auto* encodings = wizard->findChild<QComboBox*>(QStringLiteral("cboEncoding"));
                encodings->setCurrentIndex(encodings->findText(chosen));
                wizard->findChild<QPushButton*>(QStringLiteral("cmdStd_2"))->click();
                // ++column numbers the targets 1 to 6, matching the CSV's column order from Title
                // to Media.
                int column = 0;
                for (CsvTarget t : {CsvTarget::FilmNamn, CsvTarget::Kommentar, CsvTarget::Regissör,
                                    CsvTarget::Producent, CsvTarget::Writer, CsvTarget::Media})
                    assign(*wizard, t, ++column);
                wizard->findChild<QCheckBox*>(QStringLiteral("chkSkipFirstRow"))->setChecked(true);
                wizard->findChild<QPushButton*>(QStringLiteral("cmdStd_3"))->click();
                // Set last, so the check below proves the wizard was found and every step ran.
                driven = true;
            });
            w.action(QStringLiteral("mnuImporteraCSV"))->trigger();
            QVERIFY(driven);
            QCOMPARE(prompter.calls.last().text, QStringLiteral("CSV Import was successful"));

            // The list and the pane show the media; the pane lists the people as credits.
            QCOMPARE(w.listModel().rowCount(), 1);
            QCOMPARE(
                w.listModel().data(w.listModel().index(0, ListColumn::Media), Qt::DisplayRole).toString(),
                QStringLiteral("Betamax"));
            QVERIFY(clickListRow(w.list(), 0, ListColumn::MovieTitle));
            DetailPane& pane = w.pane();
            QCOMPARE(pane.txt(1)->text(), QStringLiteral("Fåglar över Sverige"));
            QCOMPARE(pane.cbo(18)->currentText(), QStringLiteral("Betamax"));
            QCOMPARE(pane.memo(16)->toPlainText(), QStringLiteral("Line one\nLine two"));
            // Four credits: the director, the producer and the two writers split at the comma.
            QCOMPARE(credits(pane).size(), 4);

            // One field edited and the movie saved: the pane rebuilds the people's texts from the
            // credits, so they must all be there.
            pane.txt(11)->setFocus();
            QTest::keyClicks(pane.txt(11), QStringLiteral("1999"));
            w.action(QStringLiteral("mnuFilm_Spara"))->trigger();
            // Answers the save dialog opened by the next action with the saved.ksv path.
            prompter.choose(saved);
            w.action(QStringLiteral("mnuArkiv_SparaProjekt"))->trigger();
            QVERIFY(QFile::exists(saved));
            // close returns false if the window refused to close, which would mean unsaved work
            // remained.
            QVERIFY(w.close());
        }
        // The LEFT JOIN keeps the movie row even without a media link; MetNamn then reads empty
        // and its check fails.
        const QJsonObject movie =
            row(saved, "SELECT MovFilmNamn,MovProdAr,MovRegissor,MovProducent,MovCret10,"
                       "MovKommentar1,MetNamn FROM Filmer LEFT JOIN MediaTyp ON MovMetID=MetID");
        QCOMPARE(movie["MovFilmNamn"].toString(), QStringLiteral("Fåglar över Sverige"));
        QCOMPARE(movie["MovProdAr"].toString(), QStringLiteral("1999"));
        QCOMPARE(movie["MovRegissor"].toString(), QStringLiteral("Åsa Öberg"));
        QCOMPARE(movie["MovProducent"].toString(), QStringLiteral("Bo Ek"));
        QCOMPARE(movie["MovCret10"].toString(), QStringLiteral("Cilla Ström, Dan Ås"));
        QCOMPARE(movie["MovKommentar1"].toString(), QStringLiteral("Line one\nLine two"));
        QCOMPARE(movie["MetNamn"].toString(), QStringLiteral("Betamax"));
        // The subquery orders by credit type and name so group_concat gives a fixed string: the
        // director under 1, the producer under 2, both writers under 10.
        QCOMPARE(
            row(saved,
                "SELECT group_concat(creCretID || ':' || crepName, '|') AS c FROM (SELECT * FROM Credits "
                "JOIN CreditedPeople ON creCrepID=crepID ORDER BY creCretID, crepName)")["c"]
                .toString(),
            QStringLiteral("1:Åsa Öberg|2:Bo Ek|10:Cilla Ström|10:Dan Ås"));

        // Opened again, the pane shows all of it.
        Settings::save(QStringLiteral("Settings"), QStringLiteral("AutoStartProjekt"), QStringLiteral("1"));
        frmMain w;
        w.show();
        w.startUp();
        QCOMPARE(w.listModel().rowCount(), 1);
        QVERIFY(clickListRow(w.list(), 0, ListColumn::MovieTitle));
        QCOMPARE(w.pane().txt(11)->text(), QStringLiteral("1999"));
        QCOMPARE(w.pane().cbo(18)->currentText(), QStringLiteral("Betamax"));
        QCOMPARE(credits(w.pane()).size(), 4);
        QVERIFY(w.close());
        // Any prompt the script did not expect is recorded, and the joined list is shown on
        // failure.
        QVERIFY2(prompter.unexpected.isEmpty(), qPrintable(prompter.unexpected.join(u'|')));
    }
};

// QTEST_MAIN creates a QApplication, which the widgets in this test need.
QTEST_MAIN(tst_ImportRoundTrip)
#include "tst_ImportRoundTrip.moc"

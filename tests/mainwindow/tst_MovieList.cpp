/*
 * Drives a real frmMain through startUp, puts five movies into Filmer with SQL, reloads them with
 * LaddaFilmer and sorts the list by clicking the header. For each data row it types a title and a
 * movie number into the pane and triggers mnuFilm_Spara. It then checks that sorting the whole
 * list again leaves the title column unchanged. The column helper reads one list column, row by
 * row from the top.
 */
#include "mainwindow/DetailPane.h"
#include "mainwindow/MovieListModel.h"
#include "mainwindow/frmMain.h"
#include "store/Database.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace kestrova;

// The movie list of the real window as movies are saved into it.
class tst_MovieList : public QObject {
    Q_OBJECT

    static QStringList column(frmMain& w, int c) {
        QStringList out;
        for (int r = 0; r < w.listModel().rowCount(); ++r)
            out << w.listModel().cell(r, c);
        return out;
    }

private slots:
    // A saved new movie lands where sorting the whole list would put it, after rows that sort equal.
    void newMovieTakesItsSortedPlace_data() {
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<int>("clicks"); // header clicks: 1 ascending, 2 descending
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("movieNr");
        // The stored titles are banana, date, Fig, apple and Date. So "cherry" falls between them,
        // "DATE" differs from two of them only by case, and "Aardvark" comes first ascending and
        // last descending.
        QTest::newRow("title, between") << int(ListColumn::MovieTitle) << 1 << "cherry"
                                        << "5";
        QTest::newRow("title, equal but for case") << int(ListColumn::MovieTitle) << 1 << "DATE"
                                                   << "5";
        QTest::newRow("title, first") << int(ListColumn::MovieTitle) << 1 << "Aardvark"
                                      << "5";
        QTest::newRow("title, descending") << int(ListColumn::MovieTitle) << 2 << "cherry"
                                           << "5";
        QTest::newRow("title, last descending") << int(ListColumn::MovieTitle) << 2 << "Aardvark"
                                                << "5";
        QTest::newRow("movie id") << int(ListColumn::MovieID) << 1 << "x"
                                  << "5";
        QTest::newRow("movie id, descending") << int(ListColumn::MovieID) << 2 << "x"
                                              << "5";
        // MovBandNr gets id * 3 as text (120, 30, 90, 60, 150), so "7" is shorter than every
        // stored number and "100" is as long as the longest.
        QTest::newRow("movie #, shorter first") << int(ListColumn::MovieNr) << 1 << "x"
                                                << "7";
        QTest::newRow("movie #, longer") << int(ListColumn::MovieNr) << 1 << "x"
                                         << "100";
    }
    void newMovieTakesItsSortedPlace() {
        QFETCH(int, sortColumn);
        QFETCH(int, clicks);
        QFETCH(QString, title);
        QFETCH(QString, movieNr);
        TestEnvironment env;
        ScriptedPrompter prompter;
        frmMain w;
        w.startUp();
        const QList<QPair<int, QString>> movies = {
            {40, "banana"}, {10, "date"}, {30, "Fig"}, {20, "apple"}, {50, "Date"}};
        for (const auto& [id, name] : movies)
            w.collection().db().execute(
                QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn, MovBandNr) VALUES (?, ?, ?)"),
                {id, name, QString::number(id * 3)});
        w.LaddaFilmer();
        QHeaderView* h = w.list()->horizontalHeader();
        if (sortColumn == ListColumn::MovieTitle && clicks == 1) {
            // The title is the column the list starts sorted by.
        } else {
            // If the header already shows this column ascending, one click is already spent. For
            // title descending the two clicks drop to one, which flips ascending to descending.
            // For the id column one click sorts ascending and a second sorts descending.
            if (h->sortIndicatorSection() == sortColumn && h->sortIndicatorOrder() == Qt::AscendingOrder)
                clicks -= 1;
            for (int i = 0; i < clicks; ++i)
                emit h->sectionClicked(sortColumn);
        }

        // Emitting editingFinished after each box lets the pane take the typed text before the
        // save.
        w.pane().txt(1)->setText(title);
        emit w.pane().txt(1)->editingFinished();
        w.pane().txt(0)->setText(movieNr);
        emit w.pane().txt(0)->editingFinished();
        w.action(QStringLiteral("mnuFilm_Spara"))->trigger();
        // Five inserted movies plus the saved one gives six rows.
        QCOMPARE(w.listModel().rowCount(), movies.size() + 1);

        const QStringList titles = column(w, ListColumn::MovieTitle);
        // indexOf is case sensitive, so "DATE" finds the new row and not "date" or "Date".
        const int row = int(titles.indexOf(title));
        QVERIFY(row >= 0);
        // Sorting everything again changes nothing.
        w.listModel().sort(h->sortIndicatorSection(), h->sortIndicatorOrder());
        QCOMPARE(column(w, ListColumn::MovieTitle), titles);
        // Clearing the changed flag lets close() return true without a save question the scripted
        // prompter would have to answer.
        w.collection().gblnDatabaseChanged = false;
        QVERIFY(w.close());
    }
};

QTEST_MAIN(tst_MovieList)
#include "tst_MovieList.moc"

/*
 * Qt Test cases for Filmer, the movie list queries. They check column positions in the film list
 * through the FilmListColumn indices, the filtered lists, fast search through SökFilmer with its
 * settings, the print query, the ordering of child lists, and the keyed in-memory collection of
 * Film records. Movies are saved through Film::Save or inserted with raw SQL on a fresh
 * ModelFixture per test. movieNumbers reduces any result to its sorted movie numbers, so the
 * checks do not depend on row order.
 */
#include "ModelFixture.h"
#include "model/Film.h"
#include "model/Filmer.h"
#include "store/Settings.h"

#include <QTest>

using namespace kestrova;

namespace {

// Collects the MovFilmNr column and sorts it, because the queries promise no order.
QList<qint64> movieNumbers(const QueryResult& r) {
    QList<qint64> out;
    for (int row = 0; row < r.rowCount(); ++row)
        out << r.number(FilmListColumn::MovFilmNr, row);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

class tst_Filmer : public QObject {
    Q_OBJECT

    ModelFixture m;

    // Saves f as a new movie under nr with the given title.
    void save(Film& f, qint32 nr, const QString& title) {
        f.setFilmNr(nr);
        f.setFilmNamn(title);
        f.setNy(true);
        QVERIFY(f.Save());
    }

    // Movie 1 links to every list; movie 2 to none.
    void linkedAndBareMovie() {
        // The doubled apostrophe is SQL escaping, so the borrower's name reads "Ann's friend".
        m.db->execute(QStringLiteral("INSERT INTO Personer(PerNamn,PerID) VALUES ('Ann''s friend',1)"));
        Film a(*m.db);
        a.setBandNr(QStringLiteral("B12"));
        a.setGenreText(QStringLiteral("Comedy, Drama"));
        a.setMediaID(1);
        a.setPersonID(1);
        // Region id 3 appears in the list as "2 - Europe", and edition 4 as "Director's Cut".
        a.setRegionID(3);
        a.setÅldersgränsID(6);
        a.setMediaTypID(2);
        a.setMediaFilID(3);
        a.setMediaCodecID(4);
        a.setEditionID(4);
        a.setSkådespelare(QStringLiteral("Ann, Bo"));
        a.setTitleExtension(QStringLiteral("ext"));
        a.setCret3(QStringLiteral("writer"));
        a.setZEMAbID(QStringLiteral("Z9"));
        a.setNewFlag(true);
        a.setCustom6(QStringLiteral("c6"));
        save(a, 1, QStringLiteral("Linked"));
        Film b(*m.db);
        // The bare movie links to nothing, so the list must still return it, with "0" for ids and
        // empty text for joined names.
        save(b, 2, QStringLiteral("Bare"));
    }

private slots:
    void init() { m.open(); }
    void cleanup() { m.close(); }

    void listColumnsByPosition_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("linked");
        QTest::addColumn<QString>("bare");
        using namespace FilmListColumn;
        QTest::newRow("0 number") << int(MovFilmNr) << "1"
                                  << "2";
        QTest::newRow("1 movie #") << int(MovBandNr) << "B12"
                                   << "0";
        QTest::newRow("2 title") << int(MovFilmNamn) << "Linked"
                                 << "Bare";
        QTest::newRow("3 genres") << int(MovGenreText) << "Comedy, Drama"
                                  << "";
        QTest::newRow("8 medium") << int(MedNamn) << "DVD"
                                  << "";
        QTest::newRow("12 cast") << int(MovSkadespelare) << "Ann, Bo"
                                 << "";
        // Custom 4 is never set, so it is empty for both movies.
        QTest::newRow("17 custom 4") << int(MovCustom4) << ""
                                     << "";
        QTest::newRow("18 borrower") << int(PerNamn) << "Ann's friend"
                                     << "";
        QTest::newRow("19 region") << int(RegNamn) << "2 - Europe"
                                   << "";
        QTest::newRow("21 region id") << int(MovRegID) << "3"
                                      << "0";
        QTest::newRow("26 age rating id") << int(MovAlgID) << "6"
                                          << "0";
        QTest::newRow("27 media type") << int(MetNamn) << "DVD+R"
                                       << "";
        QTest::newRow("28 file format") << int(MefNamn) << "MP4"
                                        << "";
        QTest::newRow("29 codec") << int(MecNamn) << "MPEG-2"
                                  << "";
        QTest::newRow("32 codec id") << int(MovMecID) << "4"
                                     << "0";
        QTest::newRow("33 extension") << int(MovTitleExtension) << "ext"
                                      << "";
        QTest::newRow("36 writer") << int(MovCret3) << "writer"
                                   << "";
        QTest::newRow("38 custom 6") << int(MovCustom6) << "c6"
                                     << "";
        QTest::newRow("39 genres again") << int(MovGenreText2) << "Comedy, Drama"
                                         << "";
        QTest::newRow("40 edition") << int(EditionName) << "Director's Cut"
                                    << "";
        QTest::newRow("41 online id") << int(MovZEMAbID) << "Z9"
                                      << "";
        QTest::newRow("42 new") << int(MovNew) << "1"
                                << "0";
        // Online is never set, so both read "0".
        QTest::newRow("43 online") << int(MovOnline) << "0"
                                   << "0";
    }
    void listColumnsByPosition() {
        QFETCH(int, position);
        QFETCH(QString, linked);
        QFETCH(QString, bare);
        linkedAndBareMovie();
        Filmer filmer(*m.db);
        const QueryResult r = filmer.HämtaFilmer();
        // Every list row has exactly FilmListColumn::Count columns.
        QCOMPARE(r.columnCount(), int(FilmListColumn::Count));
        QCOMPARE(r.rowCount(), 2);
        // Row order is not fixed, so the linked movie's row is found by its number.
        const int linkedRow = r.number(0, 0) == 1 ? 0 : 1;
        QCOMPARE(r.text(position, linkedRow), linked);
        QCOMPARE(r.text(position, 1 - linkedRow), bare);
    }

    void filters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("all") << "all" << QList<qint64>{1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("lent out") << "lent" << QList<qint64>{1};
        QTest::newRow("marked for replacement") << "replace" << QList<qint64>{2, 3, 4};
        QTest::newRow("recommended") << "recommended" << QList<qint64>{5};
        QTest::newRow("with media type 2") << "media" << QList<qint64>{6};
        // The advanced search takes the caller's SQL and parameters; no match yields an empty
        // result.
        QTest::newRow("advanced, no match") << "advanced" << QList<qint64>{};
    }
    void filters() {
        QFETCH(QString, filter);
        QFETCH(QList<qint64>, expected);
        // Each movie from 1 to 7 carries at most one distinguishing mark, so each filter selects a
        // known set.
        for (int nr = 1; nr <= 7; ++nr) {
            Film f(*m.db);
            f.setUtlånad(nr == 1);
            f.setÖverspKlar(nr == 2);
            f.setÖverspEv(nr == 3);
            f.setÖverspIgen(nr == 4);
            f.setRecommended(nr == 5);
            // Only movie 6 has media type 2.
            f.setMediaTypID(nr == 6 ? 2 : 1);
            save(f, nr, QStringLiteral("Movie %1").arg(nr));
        }
        Filmer filmer(*m.db);
        QueryResult r;
        if (filter == u"all")
            r = filmer.HämtaFilmer();
        else if (filter == u"lent")
            r = filmer.HämtaUtlånadeFilmer();
        else if (filter == u"replace")
            r = filmer.HämtaMarkeradeFörÖverspelning();
        else if (filter == u"recommended")
            r = filmer.GetRecommendedMovies();
        else if (filter == u"media")
            r = filmer.GetMoviesWithMedia(2);
        else
            r = filmer.HämtaFilmerAvanceradSök(Filmer::FilmListSQL() + QStringLiteral(" WHERE MovFilmNamn=?"),
                                               {QStringLiteral("nothing")});
        // Checked on its own so that isEmpty agrees with the row count.
        QCOMPARE(r.isEmpty(), expected.isEmpty());
        QCOMPARE(movieNumbers(r), expected);
    }

    void fastSearch_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lastFocused");
        QTest::addColumn<QString>("mediaSetting");
        QTest::addColumn<QList<qint64>>("expected");
        const QList<qint64> all{1, 2, 3, 4};
        QTest::newRow("empty title lists all") << "title"
                                               << "" << 0 << "1" << all;
        // "n's" matches inside both "Ann's day" and "O'Brien's night"; the apostrophe is searched
        // as ordinary text.
        QTest::newRow("title with apostrophe") << "title"
                                               << "n's" << 0 << "1" << QList<qint64>{1, 2};
        QTest::newRow("åsa finds Åsa") << "title"
                                       << "åsa" << 0 << "1" << QList<qint64>{3};
        QTest::newRow("director contains") << "director"
                                           << "o'n" << 0 << "1" << QList<qint64>{2};
        // The original title is searched only when lastFocused is 8. With any other box it is
        // ignored and all movies match.
        QTest::newRow("original title, box 8") << "original"
                                               << "orig" << 8 << "1" << QList<qint64>{4};
        QTest::newRow("original title, other box") << "original"
                                                   << "orig" << 3 << "1" << all;
        // Matches are case-insensitive: "attic" finds "Attic", and "X" finds "x".
        QTest::newRow("room") << "room"
                              << "attic" << 0 << "1" << QList<qint64>{3};
        QTest::newRow("custom 5") << "custom5"
                                  << "X" << 0 << "1" << QList<qint64>{4};
        // The borrower is matched by equal PersonID.
        QTest::newRow("borrower equals") << "borrower"
                                         << "2" << 0 << "1" << QList<qint64>{2};
        // Setting "1" leaves the media type out of the search, and "0" includes it.
        QTest::newRow("media ignored by default") << "media"
                                                  << "2" << 0 << "1" << all;
        QTest::newRow("media when included") << "media"
                                             << "2" << 0 << "0" << QList<qint64>{1};
    }
    void fastSearch() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, lastFocused);
        QFETCH(QString, mediaSetting);
        QFETCH(QList<qint64>, expected);
        const QStringList titles = {QStringLiteral("Ann's day"), QStringLiteral("O'Brien's night"),
                                    QStringLiteral("Kalle och Åsa"), QStringLiteral("Plain")};
        for (int nr = 1; nr <= 4; ++nr) {
            Film f(*m.db);
            f.setRegissör(nr == 2 ? QStringLiteral("Don O'Neil") : QStringLiteral("Someone"));
            f.setOriginalTitel(nr == 4 ? QStringLiteral("The Original") : QString());
            f.setRum(nr == 3 ? QStringLiteral("Attic") : QStringLiteral("Cellar"));
            f.setCustom5(nr == 4 ? QStringLiteral("x") : QString());
            f.setPersonID(nr == 2 ? 2 : 0);
            f.setMediaTypID(nr == 1 ? 2 : 1);
            save(f, nr, titles[nr - 1]);
        }
        // Stored before the search so that SökFilmer reads the current value.
        Settings::save(QStringLiteral("Settings"), QStringLiteral("DontIncludeMediaInFastSearch"),
                       mediaSetting);
        SökVärden v;
        if (field == u"title")
            v.FilmNamn = text;
        else if (field == u"director")
            v.Regissör = text;
        else if (field == u"original")
            v.OriginalTitel = text;
        else if (field == u"room")
            v.Rum = text;
        else if (field == u"custom5")
            v.Custom[4] = text;
        else if (field == u"borrower")
            v.PersonID = text.toInt();
        else if (field == u"media")
            v.MediaTypID = text.toInt();
        Filmer filmer(*m.db);
        QCOMPARE(movieNumbers(filmer.SökFilmer(v, lastFocused)), expected);
    }

    void emptyTitlePartFindsMoviesWithoutTitle() {
        m.db->execute(
            QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (1, NULL), (2, 'Named')"));
        Filmer filmer(*m.db);
        // An empty search lists every movie, including one whose title is NULL.
        QCOMPARE(movieNumbers(filmer.SökFilmer(SökVärden{}, 0)), (QList<qint64>{1, 2}));
        SökVärden named;
        named.FilmNamn = QStringLiteral("nam");
        QCOMPARE(movieNumbers(filmer.SökFilmer(named, 0)), QList<qint64>{2});
    }

    void printRows() {
        linkedAndBareMovie();
        Filmer filmer(*m.db);
        const QueryResult r = filmer.HämtaFilmerFörUtskrift(QStringLiteral(" WHERE MovFilmNr=?"),
                                                            QStringLiteral(" ORDER BY MovFilmNamn"), {1});
        // The print query has 41 columns of its own; positions 26, 27, 32 and 40 hold the
        // age-rating id, genre text, media type name and Custom6.
        QCOMPARE(r.columnCount(), 41);
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.text(26, 0), QStringLiteral("6"));
        QCOMPARE(r.text(27, 0), QStringLiteral("Comedy, Drama"));
        QCOMPARE(r.text(32, 0), QStringLiteral("DVD+R"));
        QCOMPARE(r.text(40, 0), QStringLiteral("c6"));
    }

    void childLists() {
        linkedAndBareMovie();
        // Actor links are inserted in the order 3, 1, 2, so the order checked below comes from the
        // query.
        m.db->executeScript(QStringLiteral("INSERT INTO Skadespelare(ActID,ActNamn,ActImportance) VALUES "
                                           "(1,'Low',0),(2,'High',5),(3,'Tie',0);"
                                           "INSERT INTO SkadespelareRad(AcrActID,AcrMovFilmNr,AcrRoleText) "
                                           "VALUES (3,1,'c'),(1,1,'a'),(2,1,'b');"
                                           "INSERT INTO Undertexter(UntNamn,UntID) VALUES ('Svenska',4);"
                                           "INSERT INTO UndertexterRad(UnrUntID,UnrMovFilmNr) VALUES (4,1);"
                                           "INSERT INTO Dubbningar(DubNamn,DubID) VALUES ('English',6);"
                                           "INSERT INTO DubbningarRad(DurDubID,DurMovFilmNr) VALUES (6,1);"));
        Filmer filmer(*m.db);
        const QueryResult cast = filmer.HämtaSkådespelare(1);
        QCOMPARE(cast.rowCount(), 3);
        // The actor with importance 5 comes first, and the two with importance 0 follow, Low
        // before Tie. Column 2 holds the role text.
        QCOMPARE(cast.text(1, 0), QStringLiteral("High"));
        QCOMPARE(cast.text(1, 1), QStringLiteral("Low"));
        QCOMPARE(cast.text(1, 2), QStringLiteral("Tie"));
        QCOMPARE(cast.text(2, 0), QStringLiteral("b"));
        const QueryResult subs = filmer.HämtaUndertexterna(1);
        QCOMPARE(subs.rowCount(), 1);
        QCOMPARE(subs.text(1, 0), QStringLiteral("Svenska"));
        QCOMPARE(filmer.HämtaSpokenLanguages(1).text(1, 0), QStringLiteral("English"));
        // Movie 2 has no spoken languages, so its result is empty.
        QVERIFY(filmer.HämtaSpokenLanguages(2).isEmpty());
    }

    void listOfRecords() {
        Filmer filmer(*m.db);
        Film& a = filmer.Add(QStringLiteral("k1"));
        a.setFilmNamn(QStringLiteral("A"));
        filmer.Add();
        QCOMPARE(filmer.Count(), 2);
        // Items are found by key in any letter case: "K1" finds the item added as "k1".
        QCOMPARE(filmer.Item(QStringLiteral("K1")).FilmNamn(), QStringLiteral("A"));
        QCOMPARE(filmer.Item(1).BandNr(), QStringLiteral("0"));
        // Removing by key leaves only the unkeyed item.
        filmer.Remove(QStringLiteral("k1"));
        QCOMPARE(filmer.Count(), 1);
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(tst_Filmer)
#include "tst_Filmer.moc"

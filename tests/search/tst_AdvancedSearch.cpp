/*
 * Checks the advanced search against a small movie collection built once in initTestCase. Each
 * compose row feeds criteria into a Criterias set and runs the SQL and parameters from
 * AdvancedSearch::compose against the database. The resulting movie numbers are then compared with
 * the expected list. Further tests cover the text form of criteria from searchString and describe,
 * 1-based removal from the set, the value list offered for writers, and a custom field whose
 * caption equals a built-in one. Every slot shares the same database, so changes made by one slot
 * stay visible to the slots after it.
 */
#include "search/Criteria.h"
#include "store/Database.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace kestrova;

using Id = SearchFieldId;
// Registers the field identifier so QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(SearchFieldId)

namespace {
// One criterion row: the field, its condition text and its value as typed.
struct C {
    Id id;
    QString condition;
    QString value;
};
} // namespace
Q_DECLARE_METATYPE(QList<C>)

// The composer against a small collection: each case names the movies it must find.
class tst_AdvancedSearch : public QObject {
    Q_OBJECT

    TestEnvironment* m_env = nullptr;
    // One connection serves every slot, and it stays open from initTestCase until cleanupTestCase.
    Database m_db;

    // Inserts a movie with its number and title, then runs one UPDATE for each extra column. Each
    // key is spliced in as a column name, while each value is bound as a parameter.
    void movie(int nr, const QString& title, const QVariantMap& columns = {}) {
        m_db.execute(QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (?, ?)"),
                     {nr, title});
        for (auto it = columns.begin(); it != columns.end(); ++it)
            m_db.execute(QStringLiteral("UPDATE Filmer SET %1=? WHERE MovFilmNr=?").arg(it.key()),
                         {it.value(), nr});
    }
    void link(const char* sql, const QVariantList& values) { m_db.execute(QString::fromLatin1(sql), values); }

private slots:
    void initTestCase() {
        m_env = new TestEnvironment;
        m_db.open(m_env->newCollection(QStringLiteral("search.ksv")));
        // Lookup names for the link tables. Apostrophes are doubled inside the SQL literals.
        link("INSERT INTO Skadespelare (ActID, ActNamn) VALUES (1, 'Anna Åberg'), (2, 'Bo O''Neil')", {});
        link("INSERT INTO Dubbningar (DubID, DubNamn) VALUES (1, 'English'), (2, 'Svenska')", {});
        link("INSERT INTO Undertexter (UntID, UntNamn) VALUES (1, 'Finnish')", {});
        link("INSERT INTO Personer (PerID, PerNamn) VALUES (1, 'Pat O''Hara')", {});
        link("INSERT INTO CreditedPeople (crepID, crepName) VALUES (1, 'Ann Writer'), (2, 'Bea Booker'), "
             "(3, 'Cid Composer')",
             {});

        // Movie 1 is the only movie that is lent out or has a cover picture. It also carries a
        // person, a dubbing, and a media id.
        movie(1, QStringLiteral("O'Brien's Day"),
              {{"MovBetyg", 7},
               {"MovUtlanad", 1},
               {"MovPerID", 1},
               {"MovOmslagSokvag", "a.jpg"},
               {"MovFarg", "F"},
               {"MovFormat", "P"},
               {"MovInspelning", "K"},
               {"MovDubID", 2},
               {"MovMetID", 1}});
        // Movie 2 shares recording code K with movie 1 but is the only original.
        movie(2, QStringLiteral("Obelix"),
              {{"MovBetyg", 5},
               {"MovFarg", "S"},
               {"MovFormat", "N"},
               {"MovInspelning", "K"},
               {"MovOriginal", 1}});
        movie(3, QStringLiteral("The 100% #1 Movie"),
              {{"MovBetyg", 7}, {"MovFarg", "E"}, {"MovInspelning", "T"}, {"MovDubID", 1}});
        // Movie 3's cover path becomes NULL, so the "FALSE" row must treat NULL as having no
        // cover.
        m_db.execute(QStringLiteral("UPDATE Filmer SET MovOmslagSokvag=NULL WHERE MovFilmNr=3"));
        movie(5, QStringLiteral("Abc"));
        // The first comment piece is 250 characters and ends in "Hel"; the second begins with
        // "lo". So "Hello" exists only where the two pieces join.
        movie(8, QStringLiteral("Hello"),
              {{"MovKommentar1", QString(247, u'x') + QStringLiteral("Hel")}, {"MovKommentar2", "lo there"}});

        // Actor 1 plays in movies 1 and 2, actor 2 in movies 1 and 3. Only movie 1 has both.
        link("INSERT INTO SkadespelareRad (AcrActID, AcrMovFilmNr) VALUES (1, 1), (2, 1), (1, 2), (2, 3)",
             {});
        link("INSERT INTO UndertexterRad (UnrUntID, UnrMovFilmNr) VALUES (1, 1), (1, 3)", {});
        link("INSERT INTO DubbningarRad (DurDubID, DurMovFilmNr) VALUES (1, 1), (1, 3), (2, 3)", {});
        // Movie 1 and movie 2 each get one genre id. The Music and Musical rows tell these two
        // apart.
        link("INSERT INTO MovieGenre (mgID, mgMovieID, mgGenreID) VALUES (1, 1, 14), (2, 2, 15)", {});
        // Writers come as "Written by" (3) and, from the import and the conversion, "Based on book by" (10).
        link("INSERT INTO Credits (creID, creMovFilmNr, creCretID, creCrepID) VALUES (1, 1, 3, 1), (2, 2, 1, "
             "1), "
             "(3, 3, 10, 2), (4, 5, 8, 3), (5, 900000008, 10, 3)",
             {});
    }
    void cleanupTestCase() {
        m_db.close();
        delete m_env;
    }

    void compose_data() {
        QTest::addColumn<QList<C>>("criteria");
        QTest::addColumn<QList<int>>("expected");
        const QString contains = QStringLiteral("CONTAINS STRING"), begins = QStringLiteral("BEGINS WITH");
        // With no criteria, every movie is returned.
        QTest::newRow("no criteria") << QList<C>{} << QList<int>{1, 2, 3, 5, 8};
        QTest::newRow("title contains O'B") << QList<C>{{Id::Title, contains, "O'B"}} << QList<int>{1};
        // "o" finds both O'Brien's Day and Obelix, so the match ignores case.
        QTest::newRow("title begins with o") << QList<C>{{Id::Title, begins, "o"}} << QList<int>{1, 2};
        QTest::newRow("movie id >= 5") << QList<C>{{Id::MovieId, ">=", "5"}} << QList<int>{5, 8};
        // A value that is not a number leaves the result as if the criterion were absent: no rows
        // are lost and none are added.
        QTest::newRow("movie id not a number")
            << QList<C>{{Id::MovieId, ">=", "5 OR 1=1"}} << QList<int>{1, 2, 3, 5, 8};
        QTest::newRow("grade = 7") << QList<C>{{Id::Grade, "=", "7"}} << QList<int>{1, 3};
        QTest::newRow("spoken language and dubbing")
            << QList<C>{{Id::SpokenLanguage, "=", "1"}, {Id::Dubbing, "=", "Svenska"}} << QList<int>{1};
        // Two criteria on the same field must both hold, which only movie 1 does.
        QTest::newRow("two actors") << QList<C>{{Id::Actor, "=", "1"}, {Id::Actor, "=", "2"}}
                                    << QList<int>{1};
        // Movie 1 appears once even though it has two actor rows.
        QTest::newRow("one actor, each movie once") << QList<C>{{Id::Actor, "=", "1"}} << QList<int>{1, 2};
        QTest::newRow("subtitle") << QList<C>{{Id::Subtitle, "=", "1"}} << QList<int>{1, 3};
        QTest::newRow("writer then grade")
            << QList<C>{{Id::Writer, "=", "Ann Writer"}, {Id::Grade, "=", "7"}} << QList<int>{1};
        // Ann Writer's type 1 credit on movie 2 does not make it match.
        QTest::newRow("writer is not the director")
            << QList<C>{{Id::Writer, "=", "Ann Writer"}} << QList<int>{1};
        QTest::newRow("writer based on a book") << QList<C>{{Id::Writer, "=", "Bea Booker"}} << QList<int>{3};
        // Cid Composer has no writer credit on any listed movie, so nothing is found.
        QTest::newRow("a composer is no writer")
            << QList<C>{{Id::Writer, "=", "Cid Composer"}} << QList<int>{};
        QTest::newRow("cover FALSE with NULL")
            << QList<C>{{Id::CoverPictureAdded, "=", "FALSE"}} << QList<int>{2, 3, 5, 8};
        QTest::newRow("cover true") << QList<C>{{Id::CoverPictureAdded, "=", "true"}} << QList<int>{1};
        QTest::newRow("genre Music") << QList<C>{{Id::Genre, "=", "Music"}} << QList<int>{1};
        // "Musical" does not also find the movie with the "Music" genre, so genre names match
        // exactly.
        QTest::newRow("genre Musical") << QList<C>{{Id::Genre, "=", "Musical"}} << QList<int>{2};
        // "#" and "%" are taken literally, so only the title that contains them matches.
        QTest::newRow("value with #") << QList<C>{{Id::Title, contains, "#1"}} << QList<int>{3};
        QTest::newRow("value with %") << QList<C>{{Id::Title, contains, "100%"}} << QList<int>{3};
        QTest::newRow("lent to with apostrophe")
            << QList<C>{{Id::LentTo, "=", "Pat O'Hara"}} << QList<int>{1};
        QTest::newRow("lent out TRUE") << QList<C>{{Id::LentOut, "=", "TRUE"}} << QList<int>{1};
        QTest::newRow("original TRUE") << QList<C>{{Id::Original, "=", "TRUE"}} << QList<int>{2};
        // Movies without the original mark, including those never given one, count as FALSE.
        QTest::newRow("original FALSE") << QList<C>{{Id::Original, "=", "FALSE"}} << QList<int>{1, 3, 5, 8};
        // Movie 2 shares recording code K but is an original, so only movie 1 matches.
        QTest::newRow("recording copy, not originals")
            << QList<C>{{Id::Recording, "=", "Copy"}} << QList<int>{1};
        QTest::newRow("recording from TV") << QList<C>{{Id::Recording, "=", "From TV"}} << QList<int>{3};
        QTest::newRow("color black/white") << QList<C>{{Id::Color, "=", "Black/White"}} << QList<int>{2};
        QTest::newRow("color postcolored") << QList<C>{{Id::Color, "=", "Postcolored"}} << QList<int>{3};
        QTest::newRow("format NTSC") << QList<C>{{Id::Format, "=", "NTSC"}} << QList<int>{2};
        QTest::newRow("media type by name") << QList<C>{{Id::Media, "=", "dvd"}} << QList<int>{1};
        // The comment criterion finds text that runs across both stored pieces.
        QTest::newRow("comment across pieces") << QList<C>{{Id::Comment, contains, "Hello"}} << QList<int>{8};
        QTest::newRow("comment begins") << QList<C>{{Id::Comment, begins, "xxx"}} << QList<int>{8};
        // An unknown color is skipped, and the grade criterion after it still joins the query
        // correctly.
        QTest::newRow("a criterion without a rule first")
            << QList<C>{{Id::Color, "=", "Plaid"}, {Id::Grade, "=", "5"}} << QList<int>{2};
    }
    void compose() {
        QFETCH(QList<C>, criteria);
        QFETCH(QList<int>, expected);
        Criterias set;
        // The caption is a placeholder here, because the composed query does not depend on it.
        for (const C& c : criteria)
            set.Add(c.id, QStringLiteral("caption"), c.condition, c.value);
        const ComposedQuery q = AdvancedSearch::compose(set);
        // A criterion dropped at the front must not leave a dangling AND after WHERE.
        QVERIFY(!q.sql.contains(QStringLiteral("WHERE AND")));
        // The ORDER BY makes the comparison independent of row order. The query returns 44
        // columns, and the movie number is read from the first.
        const QueryResult r = m_db.query(q.sql + QStringLiteral(" ORDER BY MovFilmNr"), q.params);
        QCOMPARE(r.columnCount(), 44);
        QList<int> ids;
        for (int i = 0; i < r.rowCount(); ++i)
            ids << int(r.number(0, i));
        QCOMPARE(ids, expected);
    }

    void searchStringAndRemoveList() {
        Criterias set;
        // With an empty set the text is just the heading. Each criterion is then added on its own
        // line, joined by AND.
        QCOMPARE(AdvancedSearch::searchString(set, m_db), QStringLiteral("SELECT ALL Movies"));
        set.Add(Id::Title, QStringLiteral("Movie title"), QStringLiteral("CONTAINS STRING"),
                QStringLiteral("a"));
        set.Add(Id::Grade, QStringLiteral("Grade"), QStringLiteral("="), QStringLiteral("7"));
        set.Add(Id::Actor, QStringLiteral("Actor"), QStringLiteral("="), QStringLiteral("2"));
        set.Add(Id::LentTo, QStringLiteral("Lent to"), QStringLiteral("="), QStringLiteral("Pat O'Hara"));
        // The actor id "2" is shown as its quoted name from the database. The numeric grade stays
        // unquoted, and the apostrophe is left as typed.
        QCOMPARE(
            AdvancedSearch::searchString(set, m_db),
            QStringLiteral("SELECT ALL Movies WHERE\nMovie title CONTAINS STRING \"a\" AND\nGrade = 7 AND\n"
                           "Actor = \"Bo O'Neil\" AND\nLent to = \"Pat O'Hara\""));
        // Items are numbered from 1.
        QCOMPARE(AdvancedSearch::describe(set.Item(1), m_db),
                 QStringLiteral("Movie title CONTAINS STRING \"a\""));
        QCOMPARE(AdvancedSearch::describe(set.Item(2), m_db), QStringLiteral("Grade = 7"));
        QCOMPARE(AdvancedSearch::describe(set.Item(3), m_db), QStringLiteral("Actor = \"Bo O'Neil\""));
        // Each removal shifts the rest down, so removing item 1 four times empties the set.
        set.Remove(1);
        set.Remove(1);
        set.Remove(1);
        set.Remove(1);
        QCOMPARE(set.Count(), 0);
        QCOMPARE(AdvancedSearch::searchString(set, m_db), QStringLiteral("SELECT ALL Movies"));
    }

    // Both kinds of writer credit are offered; a temporary credit row and other credit types are not.
    void writerValues() {
        QCOMPARE(SearchFields::listValues(Id::Writer, m_db), (QStringList{"Ann Writer", "Bea Booker"}));
    }

    void customCaptionsDoNotHijackBuiltInFields() {
        // Custom field 1 is given the caption of the built-in title field.
        const std::array<QString, 6> captions = {QStringLiteral("Movie title"), QStringLiteral("Custom 2"),
                                                 QStringLiteral("Custom 3"),    QStringLiteral("Custom 4"),
                                                 QStringLiteral("Custom 5"),    QStringLiteral("Custom 6")};
        const QList<SearchField> fields = SearchFields::all(captions);
        int titles = 0;
        for (const SearchField& f : fields) {
            if (f.caption == u"Movie title") {
                ++titles;
                // Both fields keep their own identifiers, and two entries now read "Movie title".
                QVERIFY(f.id == Id::Title || f.id == Id::Custom1);
            }
        }
        QCOMPARE(titles, 2);
        // This change to movie 5 stays in the shared database.
        m_db.execute(QStringLiteral("UPDATE Filmer SET MovCustom1='zz' WHERE MovFilmNr=5"));
        Criterias set;
        set.Add(Id::Custom1, QStringLiteral("Movie title"), QStringLiteral("CONTAINS STRING"),
                QStringLiteral("zz"));
        // The composer picks the column by field id, not by caption, so only movie 5 matches.
        const ComposedQuery q = AdvancedSearch::compose(set);
        const QueryResult r = m_db.query(q.sql, q.params);
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.number(0, 0), 5);
    }
};

QTEST_GUILESS_MAIN(tst_AdvancedSearch)
#include "tst_AdvancedSearch.moc"

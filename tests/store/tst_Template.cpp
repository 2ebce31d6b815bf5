/*
 * Checks the generated template collection against its expected format: the set of tables, each
 * table's columns with types in declared order, column defaults, the reserved rows and fixed ids
 * of the lookup tables, the single System row and the empty movie tables. Every test reads through
 * the one Database member, which init() opens on the template and cleanup() closes, so each test
 * function and each data row gets its own connection and TestEnvironment. The last test feeds
 * malformed schema source to Schema::parse and checks that the thrown error names the offending
 * line.
 */
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/Schema.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace kestrova;

// The generated template against the collection format as documented: tables, columns in order,
// types, defaults, reserved rows and fixed ids.
class tst_Template : public QObject {
    Q_OBJECT

    TestEnvironment* m_env = nullptr;
    // Qt Test runs init() before and cleanup() after every test function and every data row, so
    // this connection is opened and closed once per row.
    Database m_db;

    // Runs the query with params bound in order and returns the first column of each row as text,
    // in the order the query yields them; a query with no rows gives an empty list.
    QStringList names(const QString& sql, const QVariantList& params = {}) {
        const QueryResult r = m_db.query(sql, params);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(0, i);
        return out;
    }

private slots:
    void init() {
        // Created before the template is opened and deleted only after the connection is closed in
        // cleanup().
        m_env = new TestEnvironment;
        Database::Options o;
        // Read-only and not exclusive, the same options the other tests use to read a collection
        // without holding it.
        o.readOnly = true;
        o.exclusive = false;
        m_db.open(Paths::templateFile(), o);
    }
    void cleanup() {
        m_db.close();
        delete m_env;
    }

    // Each row pairs a table name with its expected columns as "name:TYPE" entries joined by
    // single spaces, in column-id order.
    void columnsInOrder_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::newRow("Filmer")
            << "Filmer"
            << "MovFilmNr:INTEGER MovBandNr:VARCHAR(10) MovUPC:VARCHAR(15) MovFilmNamn:VARCHAR(100) "
               "MovGenreText:VARCHAR(255) MovShortPlay:BIT MovBetyg:SMALLINT MovKvalitet:SMALLINT "
               "MovLjudKvalitet:SMALLINT MovRegissor:VARCHAR(100) MovProducent:VARCHAR(100) "
               "MovFilmLangd:VARCHAR(10) "
               "MovBalID:INTEGER MovSkadespelare:VARCHAR(255) MovBatID:INTEGER MovMedID:INTEGER "
               "MovUntID:INTEGER "
               "MovOriginal:BIT MovPerID:INTEGER MovRegID:INTEGER MovBifID:INTEGER MovLjfID:INTEGER "
               "MovUtlanad:BIT "
               "MovInspelning:VARCHAR(1) MovPaus:BIT MovOrdning:SMALLINT MovProdAr:VARCHAR(4) "
               "MovBildFormat:VARCHAR(255) MovOklippt:BIT MovAlgID:INTEGER MovOriginalTitel:VARCHAR(100) "
               "MovTitleExtension:VARCHAR(60) MovFormat:VARCHAR(1) MovLjud:VARCHAR(255) MovDubID:INTEGER "
               "MovSettFilmen:BIT MovRecommended:BIT MovVetEjBetyg:BIT MovVetEjKvalitet:BIT "
               "MovVetEjLjudKvalitet:BIT MovUtlaningsDatum:VARCHAR(10) MovFarg:VARCHAR(1) "
               "MovInkopsPris:VARCHAR(10) MovInforskDatum:VARCHAR(10) MovGava:BIT MovRum:VARCHAR(15) "
               "MovPlats:VARCHAR(15) MovHylla:VARCHAR(15) MovOverspKlar:BIT MovOverspEv:BIT "
               "MovOverspIgen:BIT "
               "MovOmslagSokvag:VARCHAR(255) MovOmslagSokvag2:VARCHAR(255) MovKommentar1:VARCHAR(250) "
               "MovKommentar2:VARCHAR(250) MovKommentar3:VARCHAR(250) MovKommentar4:VARCHAR(250) "
               "MovEnhancedForWSTV:BIT MovSpecFeat1:VARCHAR(250) MovSpecFeat2:VARCHAR(250) "
               "MovSpecFeat3:VARCHAR(250) MovSpecFeat4:VARCHAR(250) MovDigitallyMastered:BIT "
               "MovCustom1:VARCHAR(50) MovCustom2:VARCHAR(50) MovCustom3:VARCHAR(50) MovCustom4:VARCHAR(50) "
               "MovMetID:INTEGER MovMefID:INTEGER MovMecID:INTEGER MovCret10:VARCHAR(100) "
               "MovIMDbID:VARCHAR(9) "
               "MovTagline:VARCHAR(250) MovCret3:VARCHAR(100) MovCustom5:VARCHAR(50) MovCustom6:VARCHAR(50) "
               "movMoviePath:VARCHAR(255) MovZEMAbID:VARCHAR(9) MovOnline:BIT MovNew:BIT "
               "MovEditionID:INTEGER "
               "MovDiscs:SMALLINT MovFordral:BIT MovOmslag:BIT MovEtikett:BIT MovFofID:INTEGER";
        // Each pair is a table name and its column prefix; for example {"Bandtyper", "Bat"}
        // expects "BatNamn:VARCHAR(255) BatID:INTEGER".
        const char* lookups[][2] = {{"Bandtyper", "Bat"},   {"Bandlangder", "Bal"}, {"Personer", "Per"},
                                    {"Undertexter", "Unt"}, {"Dubbningar", "Dub"},  {"Aldersgranser", "Alg"},
                                    {"Forfattare", "Fof"}};
        for (const auto& l : lookups)
            QTest::newRow(l[0]) << l[0] << QStringLiteral("%1Namn:VARCHAR(255) %1ID:INTEGER").arg(l[1]);
        // Same shape as the plain lookups plus a trailing BIT column; {"Media", "Med"} expects
        // "MedNamn:VARCHAR(255) MedID:INTEGER MedSystem:BIT".
        const char* flagged[][2] = {
            {"Media", "Med"}, {"Regioner", "Reg"}, {"Bildformat", "Bif"}, {"Ljudformat", "Ljf"}};
        for (const auto& l : flagged)
            QTest::newRow(l[0]) << l[0]
                                << QStringLiteral("%1Namn:VARCHAR(255) %1ID:INTEGER %1System:BIT").arg(l[1]);
        // These tables declare the id before the name; {"MediaTyp", "Met"} expects "MetID:INTEGER
        // MetNamn:VARCHAR(255)".
        const char* keyFirst[][2] = {{"MediaTyp", "Met"}, {"MediaFil", "Mef"}, {"MediaCodec", "Mec"}};
        for (const auto& l : keyFirst)
            QTest::newRow(l[0]) << l[0] << QStringLiteral("%1ID:INTEGER %1Namn:VARCHAR(255)").arg(l[1]);
        QTest::newRow("Edition") << "Edition"
                                 << "editionID:INTEGER editionName:VARCHAR(255) editionSort:SMALLINT";
        QTest::newRow("CreditType") << "CreditType"
                                    << "cretID:INTEGER cretName:VARCHAR(255)";
        QTest::newRow("Skadespelare")
            << "Skadespelare"
            << "ActID:INTEGER ActNamn:VARCHAR(255) ActIMDbID:VARCHAR(255) ActImportance:SMALLINT";
        QTest::newRow("SkadespelareRad") << "SkadespelareRad"
                                         << "AcrActID:INTEGER AcrMovFilmNr:INTEGER AcrRoleText:VARCHAR(255)";
        QTest::newRow("CreditedPeople") << "CreditedPeople"
                                        << "crepID:INTEGER crepName:VARCHAR(255) crepIMDbID:VARCHAR(255) "
                                           "crepZEMAbID:VARCHAR(255)";
        QTest::newRow("Credits") << "Credits"
                                 << "creID:INTEGER creMovFilmNr:INTEGER creCretID:INTEGER creCrepID:INTEGER "
                                    "creComment:VARCHAR(255)";
        QTest::newRow("UndertexterRad") << "UndertexterRad"
                                        << "UnrUntID:INTEGER UnrMovFilmNr:INTEGER";
        QTest::newRow("DubbningarRad") << "DubbningarRad"
                                       << "DurDubID:INTEGER DurMovFilmNr:INTEGER";
        QTest::newRow("Genre") << "Genre"
                               << "genID:INTEGER genName:VARCHAR(255) genSystem:BIT genEnabled:BIT";
        QTest::newRow("MovieGenre") << "MovieGenre"
                                    << "mgID:INTEGER mgMovieID:INTEGER mgGenreID:INTEGER";
        QTest::newRow("System") << "System"
                                << "SysID:INTEGER SysVersion:VARCHAR(255) SysSkrivUtKatID:INTEGER "
                                   "SysSkrivUtFilmNr:INTEGER sysCustom1Caption:VARCHAR(255) "
                                   "sysCustom2Caption:VARCHAR(255) sysCustom3Caption:VARCHAR(255) "
                                   "sysCustom4Caption:VARCHAR(255) sysCustom5Caption:VARCHAR(255) "
                                   "sysCustom6Caption:VARCHAR(255) sysAlternativeZEMAURL:VARCHAR(255) "
                                   "sysDefaultCoverPath:VARCHAR(255) sysDefaultMoviePath:VARCHAR(255)";
    }
    void columnsInOrder() {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        const QueryResult r = m_db.query(
            QStringLiteral("SELECT name, type, dflt_value, pk FROM pragma_table_info(?) ORDER BY cid"),
            {table});
        QStringList actual;
        for (int i = 0; i < r.rowCount(); ++i) {
            actual << r.text(0, i) + u':' + r.text(1, i);
            // A VARCHAR column must default to the literal '' (two quote characters); every other
            // type here (INTEGER, SMALLINT, BIT) must default to 0.
            const bool text = r.text(1, i).startsWith(QStringLiteral("VARCHAR"));
            // Every column defaults to 0 or the empty text; keys are assigned by the program.
            if (r.number(3, i) == 0)
                QCOMPARE(r.text(2, i), text ? QStringLiteral("''") : QStringLiteral("0"));
        }
        // Comparing the whole joined string catches a missing, extra, renamed, retyped or
        // reordered column in one check, and a failure prints both strings.
        QCOMPARE(actual.join(u' '), columns);
    }

    void tablesAreExactlyTheDocumentedOnes() {
        // Only entries of type 'table' count, so views, indexes and triggers neither satisfy nor
        // break this list.
        QStringList tables =
            names(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
        QStringList expected = {"Aldersgranser", "Bandlangder",    "Bandtyper",       "Bildformat",
                                "CreditType",    "CreditedPeople", "Credits",         "Dubbningar",
                                "DubbningarRad", "Edition",        "Filmer",          "Forfattare",
                                "Genre",         "Ljudformat",     "Media",           "MediaCodec",
                                "MediaFil",      "MediaTyp",       "MovieGenre",      "Personer",
                                "Regioner",      "Skadespelare",   "SkadespelareRad", "System",
                                "Undertexter",   "UndertexterRad"};
        // ORDER BY name sorts by binary collation, which puts "CreditType" before "CreditedPeople"
        // because 'T' sorts before 'e'; sorting both lists case-insensitively puts them in the
        // same order, so only the set of names is compared.
        tables.sort(Qt::CaseInsensitive);
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(tables, expected);
    }

    void reservedRowsAndFixedIds() {
        // Each lookup's system rows must appear with exactly these names and in this id order;
        // rows with the flag unset are not checked.
        QCOMPARE(names(QStringLiteral("SELECT MedNamn FROM Media WHERE MedSystem=1 ORDER BY MedID")),
                 (QStringList{"DVD", "VHS", "LaserDisc", "SVCD", "VCD", "DivX"}));
        QCOMPARE(names(QStringLiteral("SELECT RegNamn FROM Regioner WHERE RegSystem=1 ORDER BY RegID")),
                 (QStringList{"0 - Not region coded", "1 - USA", "2 - Europe"}));
        QCOMPARE(names(QStringLiteral("SELECT BifNamn FROM Bildformat WHERE BifSystem=1 ORDER BY BifID")),
                 (QStringList{"Normal", "Widescreen"}));
        QCOMPARE(
            names(QStringLiteral("SELECT LjfNamn FROM Ljudformat WHERE LjfSystem=1 ORDER BY LjfID")),
            (QStringList{"Mono", "HiFi Stereo", "Dolby Surround", "Dolby Digital 1.0", "Dolby Digital 2.0",
                         "Dolby Digital 4.0", "Dolby Digital 5.0", "Dolby Digital 5.1"}));
        // Concatenating id and name pins each name to its id, so "1=Directed by" fails if either
        // part differs.
        QCOMPARE(names(QStringLiteral("SELECT cretID || '=' || cretName FROM CreditType ORDER BY cretID")),
                 (QStringList{"1=Directed by", "2=Produced by", "3=Written by", "4=Screenplay by",
                              "5=Story by", "6=Screen story by", "7=Adaptation by", "8=Original music by",
                              "9=Cinematography by", "10=Based on book by", "11=Character by"}));
        // Only membership is checked: other media types may exist and ids may have gaps, as
        // between 7 and 10, but each listed id must carry exactly that name.
        const QStringList mediaTypes = names(QStringLiteral("SELECT MetID || '=' || MetNamn FROM MediaTyp"));
        for (const char* bound : {"1=DVD", "2=DVD+R", "3=DVD+R/W", "4=DVD-R", "5=DVD-R/W", "6=DVD-RAM",
                                  "7=Harddisk", "10=VHS", "11=CD-R", "12=CD-RW"})
            QVERIFY2(mediaTypes.contains(QString::fromLatin1(bound)), bound);
        // Exactly one row is named Other, whatever its id.
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM MediaTyp WHERE MetNamn='Other'")).toInt(),
                 1);
        // Template genres are system genres below 100; editions, file formats and codecs are present.
        QVERIFY(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Genre")).toInt() > 0);
        // Counts genres that break the rule, so any genre with an id of 100 or more or with
        // genSystem not equal to 1 fails.
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Genre WHERE genID>=100 OR genSystem<>1"))
                     .toInt(),
                 0);
        // The table name is appended to a fixed query from this literal list, and QVERIFY2 reports
        // that name when its table is empty.
        for (const char* t : {"Edition", "MediaFil", "MediaCodec"})
            QVERIFY2(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)).toInt() > 0, t);
    }

    void systemRowAndNoMovies() {
        // The template must hold exactly one System row, with SysID 1, this version text and
        // SysSkrivUtKatID 0.
        const QueryResult sys =
            m_db.query(QStringLiteral("SELECT SysID, SysVersion, SysSkrivUtKatID FROM System"));
        QCOMPARE(sys.rowCount(), 1);
        QCOMPARE(sys.number(0, 0), 1);
        QCOMPARE(sys.text(1, 0), QStringLiteral("v2.7.7"));
        QCOMPARE(sys.number(2, 0), 0);
        // The movie table, the tables that link other records to movies, the actor and credit
        // tables and Personer must all be empty.
        for (const char* t : {"Filmer", "Skadespelare", "SkadespelareRad", "CreditedPeople", "Credits",
                              "UndertexterRad", "DubbningarRad", "MovieGenre", "Personer"})
            QVERIFY2(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)).toInt() == 0, t);
    }

    // Each row pairs bad source text with the "line N" text the error must contain.
    void malformedSchemaSourceNamesTheLine_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("line");
        QTest::newRow("no format") << "table T\n  a long"
                                   << "line 1";
        QTest::newRow("unknown type") << "format v1\ntable T\n  a date"
                                      << "line 3";
        QTest::newRow("column twice") << "format v1\ntable T\n  a long\n  A text"
                                      << "line 4";
        // The row sets column b, which table T does not declare.
        QTest::newRow("row of unknown column") << "format v1\ntable T\n  a long\nrow T b=1"
                                               << "line 4";
        // The quoted value opened after a= never closes before the end of the source.
        QTest::newRow("unterminated text") << "format v1\ntable T\n  a text\nrow T a=\"x"
                                           << "line 4";
    }
    void malformedSchemaSourceNamesTheLine() {
        QFETCH(QString, source);
        QFETCH(QString, line);
        // Parsing must throw; if it returns, the row fails through QFAIL, and a thrown
        // KestrovaError passes only when its description contains the expected line text.
        try {
            Schema::parse(source);
            QFAIL("malformed source accepted");
        } catch (const KestrovaError& e) {
            QVERIFY2(e.description().contains(line), qPrintable(e.description()));
        }
    }
};

// Supplies a main that creates a QCoreApplication without a GUI and runs every slot of
// tst_Template.
QTEST_GUILESS_MAIN(tst_Template)
#include "tst_Template.moc"

/*
 * Writes a collection file in one of the older formats and fills it with fixed seeded rows.
 * writeOldCollection derives the version's SchemaFormat and builds its tables, without template
 * rows, in the temporary path that AtomicFile::writeWith hands it. It then seeds everything inside
 * one transaction. The seed functions pass every value they have to Writer. Writer keeps only the
 * tables and columns the format knows, so one seeding serves every version. The order is fixed:
 * System, then the lookup lists, then people and movies. Running counters thread the Credits and
 * MovieGenre ids through the movie loop.
 */
#include "upgrade/OldCollectionGenerator.h"

#include "store/AtomicFile.h"
#include "store/Database.h"
#include "upgrade/OldFormat.h"

#include <QStringList>

namespace kestrova {

namespace {

using Values = QList<QPair<QString, QVariant>>;

// Inserts the values of the columns the format has; the rest are left out, so one seeding serves
// every format.
class Writer {
public:
    // Holds references only, so the database and the format must outlive the Writer.
    Writer(Database& db, const SchemaFormat& format) : m_db(db), m_format(format) {}

    // The seed functions use this to skip whole blocks, such as credits and movie genres, that a
    // format lacks.
    bool has(const QString& table) const { return m_format.table(table) != nullptr; }

    // Builds one parameterised INSERT, so apostrophes in the values need no SQL escaping. If the
    // table is absent, nothing is written.
    void insert(const QString& table, const Values& values) {
        const SchemaTable* t = m_format.table(table);
        if (!t)
            return;
        QStringList cols, marks;
        QVariantList params;
        for (const auto& [name, value] : values) {
            // A value whose column this format lacks is dropped silently; for example, MovMetID
            // before class D.
            const SchemaColumn* c = t->column(name);
            if (!c)
                continue;
            // The column is named with the format's own spelling, not the caller's.
            cols << QStringLiteral("\"%1\"").arg(c->name);
            marks << QStringLiteral("?");
            params << value;
        }
        // The table name also comes from the format, and every value is bound in column order.
        m_db.execute(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                         .arg(t->name, cols.join(u','), marks.join(u',')),
                     params);
    }

    // The rows the current format's template holds for a table.
    void templateRows(const QString& table) {
        // The rows come from the current schema, not from the old format. insert still drops the
        // columns the old format lacks, and skips tables it does not have, such as Edition before
        // class I.
        for (const SchemaRow& r : Schema::current().rows) {
            if (r.table == table)
                insert(table, r.values);
        }
    }

private:
    Database& m_db;
    const SchemaFormat& m_format;
};

// A comment of exactly 1000 characters in four pieces of 250, apostrophes included.
QStringList longComment() {
    // Each sentence holds two apostrophes and is 37 characters for a one-digit part and 38 for two
    // digits. Parts 0 to 9 give 370 characters and parts 10 to 25 bring the total to 978. Part 26
    // brings it to 1016, so the loop stops after 27 sentences.
    QString text;
    for (int i = 0; text.size() < 1000; ++i)
        text += QStringLiteral("It's part %1 of the collector's note. ").arg(i);
    // Cuts 1016 characters to exactly 1000, so the four pieces below are 250 each. The text is
    // plain ASCII.
    text.truncate(1000);
    return {text.mid(0, 250), text.mid(250, 250), text.mid(500, 250), text.mid(750, 250)};
}

// The collection's settings row, with apostrophes in every text.
void seedSystem(Writer& w, const OldCollectionOptions& options) {
    // One row with SysID 1. The empty sysCustom1Caption makes the conversion fall back to its
    // default caption. Custom5, Custom6, the alternative URL and the movie path survive only in
    // formats whose System span keeps them.
    w.insert(QStringLiteral("System"), {{"SysID", 1},
                                        {"SysVersion", options.version},
                                        {"SysSkrivUtKatID", 0},
                                        {"SysSkrivUtFilmNr", 0},
                                        {"sysCustom1Caption", QString()},
                                        {"sysCustom2Caption", "Shelf's row"},
                                        {"sysCustom3Caption", "Owner's mark"},
                                        {"sysCustom4Caption", "Friend's pick"},
                                        {"sysCustom5Caption", "Box's label"},
                                        {"sysCustom6Caption", "Year's list"},
                                        {"sysAlternativeZEMAURL", "http://zema.example/o'brien"},
                                        {"sysDefaultCoverPath", "C:\\Covers's\\"},
                                        {"sysDefaultMoviePath", "D:\\Movie's\\"}});
}

// Lookup lists: the template's reserved rows where the current format has them, plus the user's.
void seedLookups(Writer& w) {
    // Template rows come first. The user rows below use ids the movies refer to: movie 1 points at
    // RegID 7, BifID 3 and LjfID 9.
    for (const char* t : {"Regioner", "Bildformat", "Ljudformat", "Edition", "CreditType", "MediaTyp",
                          "MediaFil", "MediaCodec", "Genre"})
        w.templateRows(QString::fromLatin1(t));
    // Inserts into tables the format lacks, such as Media or Forfattare outside classes B to D,
    // are silently dropped by Writer.
    w.insert("Regioner", {{"RegID", 7}, {"RegNamn", "4 - Australia's"}, {"RegSystem", 0}});
    w.insert("Bildformat", {{"BifID", 3}, {"BifNamn", "Letterbox's"}, {"BifSystem", 0}});
    w.insert("Ljudformat", {{"LjfID", 9}, {"LjfNamn", "DTS's"}, {"LjfSystem", 0}});
    w.insert("Bandtyper", {{"BatID", 1}, {"BatNamn", "E-180's"}});
    w.insert("Bandlangder", {{"BalID", 1}, {"BalNamn", "3 hour's"}});
    w.insert("Personer", {{"PerID", 1}, {"PerNamn", "Borrower O'Hara"}});
    w.insert("Undertexter", {{"UntID", 1}, {"UntNamn", "Swedish's"}});
    w.insert("Undertexter", {{"UntID", 2}, {"UntNamn", "English's"}});
    w.insert("Dubbningar", {{"DubID", 1}, {"DubNamn", "Svenska's"}});
    w.insert("Dubbningar", {{"DubID", 2}, {"DubNamn", "English's"}});
    w.insert("Aldersgranser", {{"AlgID", 1}, {"AlgNamn", "PG-13's"}});
    w.insert("Forfattare", {{"FofID", 1}, {"FofNamn", "Writer O'Neil"}});
    w.insert("Forfattare", {{"FofID", 2}, {"FofNamn", "Writer D'Arcy"}});
    // Media names as users typed them: other case, another language, without the dash, unlisted.
    w.insert("Media", {{"MedID", 1}, {"MedNamn", "dvd"}, {"MedSystem", 1}});
    // Upper-cased it becomes "HÅRDDISK", one of the spellings that map to type 7.
    w.insert("Media", {{"MedID", 2}, {"MedNamn", QStringLiteral("HårdDisk")}, {"MedSystem", 0}});
    // "DVDRW" is the form without the dash and maps to type 5.
    w.insert("Media", {{"MedID", 3}, {"MedNamn", "DVDRW"}, {"MedSystem", 0}});
    // This name is in no media list, so the conversion keeps movie 4's own MovMetID of 13.
    w.insert("Media", {{"MedID", 4}, {"MedNamn", "Betamax's"}, {"MedSystem", 0}});
    // Ids 13, 10 and 10 are the ones movieMore writes into MovMetID, MovMefID and MovMecID.
    w.insert("MediaTyp", {{"MetID", 13}, {"MetNamn", "Mini's DVD"}});
    w.insert("MediaFil", {{"MefID", 10}, {"MefNamn", "Ogg's"}});
    w.insert("MediaCodec", {{"MecID", 10}, {"MecNamn", "VP8's"}});
    // "drama" is a template genre in other case; two movies share "Kid's stuff".
    w.insert("Kategorier", {{"katID", 1}, {"katNamn", "drama"}});
    // Category 2 is shared by movies 1 and 2; see the category formula in movieMain.
    w.insert("Kategorier", {{"katID", 2}, {"katNamn", "Kid's stuff"}});
    w.insert("Kategorier", {{"katID", 3}, {"katNamn", "Cult's"}});
    // User genres from 100; "ACTION" is the template's "Action".
    w.insert("Genre", {{"genID", 100}, {"genName", "Kid's stuff"}, {"genSystem", 0}, {"genEnabled", 1}});
    w.insert("Genre", {{"genID", 101}, {"genName", "ACTION"}, {"genSystem", 0}, {"genEnabled", 1}});
    // genEnabled 0 carries over to the converted genre's Enabled flag.
    w.insert("Genre", {{"genID", 102}, {"genName", "Cult's"}, {"genSystem", 0}, {"genEnabled", 0}});
}

// Built once on first use. Index 0 is the director and 1 the writer of the credit texts; 2 is the
// producer. Indexes 3 and 4 become crepID 4 and 5, the two directors of movie 2.
const QStringList& people() {
    static const QStringList names = {"Steven O'Brien", "Writer O'Neil", "Producer D'Angelo", "Joel O'Coen",
                                      "Ethan O'Coen"};
    return names;
}

// The credited people (where the format has them) and the actors; returns the number of actors.
int seedPeople(Writer& w, int movies) {
    // People get ids 1 to 5 in list order, IMDb ids nm1 to nm5 and ZEMAb ids 500 to 504.
    if (w.has("CreditedPeople")) {
        for (int p = 0; p < people().size(); ++p)
            w.insert("CreditedPeople", {{"crepID", p + 1},
                                        {"crepName", people()[p]},
                                        {"crepIMDbID", QStringLiteral("nm%1").arg(p + 1)},
                                        {"crepZEMAbID", QStringLiteral("%1").arg(500 + p)}});
    }

    // At least three actors. With 4 movies there are 3 actors; with 10 movies there are 5.
    const int actors = std::max(3, movies / 2);
    // ActImportance cycles 1, 2, 0. Formats before class F drop this column and the IMDb id.
    for (int a = 1; a <= actors; ++a)
        w.insert("Skadespelare", {{"ActID", a},
                                  {"ActNamn", QStringLiteral("Actor O'Name %1").arg(a)},
                                  {"ActIMDbID", QStringLiteral("nm%1").arg(1000 + a)},
                                  {"ActImportance", a % 3}});
    return actors;
}

// Movie i's identity, lookups and texts.
Values movieMain(int i) {
    // Movie 2's director text lists two names separated by a comma, so the conversion has to split
    // it into two credits.
    const QString director = i == 2 ? QStringLiteral("Joel O'Coen, Ethan O'Coen") : people()[0];
    // Medium ids cycle over the four Media rows: movie 1 gets 1, movie 4 gets 4 and movie 5 gets 1
    // again.
    const int media = (i - 1) % 4 + 1; // dvd, HårdDisk, DVDRW, unlisted
    // Movies 1 and 2 get category 2, movie 3 gets category 1 ("drama"), and later movies get
    // category 3.
    const int category = i <= 2 ? 2 : (i == 3 ? 1 : 3);
    // Every column of any format is listed, and Writer drops the ones the version lacks.
    // MovGenreText spells category 1 as "Drama", in a different case from the category row.
    return {
        {"MovFilmNr", i},
        {"MovBandNr", QString::number(i)},
        {"MovUPC", QStringLiteral("73'%1").arg(i)},
        {"MovFilmNamn", i == 1 ? QStringLiteral("Ocean's Eleven") : QStringLiteral("Movie's %1").arg(i)},
        {"MovGenreText", category == 2 ? "Kid's stuff" : (category == 1 ? "Drama" : "Cult's")},
        {"MovShortPlay", i % 2},
        {"MovBetyg", i % 6},
        {"MovKvalitet", i % 5},
        {"MovLjudKvalitet", i % 4},
        {"MovRegissor", director},
        {"MovProducent", people()[2]},
        {"MovFilmLangd", "1h 5'"},
        {"MovBalID", 1},
        {"MovSkadespelare", "Old text's cast"},
        {"MovBatID", 1},
        {"MovMedID", media},
        {"MovUntID", 1},
        {"MovOriginal", 1},
        {"MovPerID", i == 1 ? 1 : 0},
        {"MovRegID", i == 1 ? 7 : 3},
        {"MovBifID", i == 1 ? 3 : 2},
        {"MovLjfID", i == 1 ? 9 : 8},
        {"MovUtlanad", i == 1 ? 1 : 0},
        {"MovInspelning", "K"},
        {"MovPaus", 0},
        {"MovOrdning", i % 100},
        {"MovProdAr", "1999"},
        {"MovBildFormat", "16:9's"},
        {"MovOklippt", 1},
        {"MovAlgID", 1},
        {"MovOriginalTitel", QStringLiteral("Original's %1").arg(i)},
        {"MovTitleExtension", i == 1 ? "Director's Cut" : (i == 3 ? "Collector's Box" : "")},
        {"MovFormat", "P"},
        {"MovLjud", "Stereo's"},
        {"MovDubID", 2},
        {"MovSettFilmen", 1},
        {"MovRecommended", i % 2},
        {"MovUtlaningsDatum", "2004-01-0'"},
        {"MovFarg", "F"},
        {"MovInkopsPris", "99's"},
        {"MovInforskDatum", "2003'"},
        {"MovGava", 0},
        {"MovRum", "Den's"},
        {"MovPlats", "Shelf's"},
        {"MovHylla", "Top's"},
        {"MovOmslagSokvag", "front's.jpg"},
        {"MovOmslagSokvag2", "back's.jpg"},
    };
}

// Movie i's comment pieces, custom fields, credits texts and later columns.
Values movieMore(int i, const QStringList& comment) {
    // Must match movieMain's formula. MovMetID 13 belongs to the unlisted medium 4, whose name
    // yields no media type.
    const int media = (i - 1) % 4 + 1; // dvd, HårdDisk, DVDRW, unlisted
    const int category = i <= 2 ? 2 : (i == 3 ? 1 : 3);
    // Only movie 1 carries the 1000-character comment. "movSpecfeat3" uses the spelling that
    // OldFormat gives the older movie tables.
    return {
        {"MovKommentar1", i == 1 ? comment[0] : QStringLiteral("It's movie %1, ").arg(i)},
        {"MovKommentar2", i == 1 ? comment[1] : QStringLiteral("isn't it.")},
        {"MovKommentar3", i == 1 ? comment[2] : QString()},
        {"MovKommentar4", i == 1 ? comment[3] : QString()},
        {"MovSpecFeat1", "Trailer's, "},
        {"MovSpecFeat2", "maker's cut, "},
        {"movSpecfeat3", "director's talk, "},
        {"MovSpecFeat4", "poster's"},
        {"MovCustom1", "Cust'1"},
        {"MovCustom2", "Cust'2"},
        {"MovCustom3", "Cust'3"},
        {"MovCustom4", "Cust'4"},
        {"MovCustom5", "Cust'5"},
        {"MovCustom6", "Cust'6"},
        {"MovMetID", media == 4 ? 13 : 10},
        {"MovMefID", 10},
        {"MovMecID", 10},
        {"MovCret10", people()[1]},
        {"MovIMDbID", QStringLiteral("tt'%1").arg(i)},
        {"MovTagline", "Nobody's safe"},
        {"MovCret3", people()[1]},
        {"movMoviePath", "D:\\Movie's\\m.avi"},
        {"MovZEMAbID", i == 1 ? "12345" : ""},
        {"MovOnline", i == 1 ? 1 : 0},
        {"MovNew", 0},
        {"MovEditionID", i == 1 ? 4 : 0},
        {"MovDiscs", i == 1 ? 2 : 1},
        {"MovFordral", 1},
        {"movKatID", category},
        {"MovFofID", i % 2 + 1},
    };
}

// Movie i's roles, subtitles, dubbings, credits and genres.
void seedMovieRows(Writer& w, int i, int actors, bool roles, int& creditID, int& movieGenreID) {
    // Two distinct actors per movie. With 3 actors, movie 1 gets actors 1 and 2 and movie 3 gets
    // actors 3 and 1.
    for (const int a : {(i - 1) % actors + 1, i % actors + 1})
        w.insert("SkadespelareRad",
                 {{"AcrActID", a},
                  {"AcrMovFilmNr", i},
                  {"AcrRoleText", roles ? QStringLiteral("Bond &amp; O'Brien &#233;%1").arg(a) : QString()}});
    // Subtitles alternate: odd movies get 2 and even movies get 1.
    w.insert("UndertexterRad", {{"UnrUntID", i % 2 + 1}, {"UnrMovFilmNr", i}});
    // Every movie gets dubbing 1.
    w.insert("DubbningarRad", {{"DurDubID", 1}, {"DurMovFilmNr", i}});

    if (w.has("Credits")) {
        // The director (both people of movie 2), the writer, and a temporary row of movie 1.
        const QList<QPair<int, int>> credits =
            i == 2 ? QList<QPair<int, int>>{{1, 4}, {1, 5}, {3, 2}} : QList<QPair<int, int>>{{1, 1}, {3, 2}};
        // creditID is shared with the caller, so credit ids keep rising across all movies.
        for (const auto& [type, person] : credits)
            w.insert("Credits", {{"creID", creditID++},
                                 {"creMovFilmNr", i},
                                 {"creCretID", type},
                                 {"creCrepID", person},
                                 {"creComment", "as 'self'"}});
        // Only movie 1 gets this extra row. Its movie number lies far past any seeded movie, which
        // marks it as the temporary row the conversion must leave out.
        if (i == 1)
            w.insert("Credits", {{"creID", creditID++},
                                 {"creMovFilmNr", 900000000 + i},
                                 {"creCretID", 2},
                                 {"creCrepID", 3},
                                 {"creComment", "temp's"}});
    }
    if (w.has("MovieGenre")) {
        // Movie 2 has "ACTION" and "Action": one link after the conversion.
        const QList<int> genres = i == 2 ? QList<int>{101, 1} : QList<int>{i == 1 ? 100 : (i == 3 ? 8 : 102)};
        // The mgID values come from the caller's counter, so they stay unique across movies.
        for (const int g : genres)
            w.insert("MovieGenre", {{"mgID", movieGenreID++}, {"mgMovieID", i}, {"mgGenreID", g}});
    }
}

// Whether roles get texts is decided once from the version, the same test the format uses for
// AcrRoleText.
void seed(Writer& w, const OldCollectionOptions& options) {
    const int n = options.movies;
    const bool roles = OldFormat::atLeast(options.version, QStringLiteral("v2.4.0"));
    seedSystem(w, options);
    seedLookups(w);
    // With zero movies the file holds only the System row and the lookup lists: no people, actors
    // or movies.
    if (n == 0)
        return;
    const int actors = seedPeople(w, n);
    const QStringList comment = longComment();
    // Both counters start at 1 and pass by reference into every seedMovieRows call.
    int creditID = 1, movieGenreID = 1;
    for (int i = 1; i <= n; ++i) {
        // The two value lists are joined into one Filmer row, so the two helpers must not repeat a
        // column.
        w.insert("Filmer", movieMain(i) + movieMore(i, comment));
        seedMovieRows(w, i, actors, roles, creditID, movieGenreID);
    }
}

} // namespace

void writeOldCollection(const QString& path, const OldCollectionOptions& options) {
    // versionClass throws KestrovaError before any file is touched when the version is not an
    // older format.
    const SchemaFormat format = OldFormat::format(options.version, options.withUncertain);
    AtomicFile::writeWith(path, [&](const QString& tempPath) {
        Database db;
        Database::Options o;
        o.create = true;
        o.exclusive = false;
        db.open(tempPath, o);
        Transaction tx(db);
        // The copy has no rows, so build creates only the tables. Template rows enter only through
        // Writer::templateRows.
        SchemaFormat tablesOnly = format;
        tablesOnly.rows.clear();
        tablesOnly.build(db);
        // Writer takes the full format. Its tables and columns are the same as those of
        // tablesOnly.
        Writer w(db, format);
        seed(w, options);
        // Commits before closing. If seeding throws, the transaction is never committed and the
        // exception leaves writeWith.
        tx.commit();
        db.close();
    });
}

} // namespace kestrova

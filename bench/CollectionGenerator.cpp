/*
 * Builds a synthetic collection file. generate copies the template to a path that must not exist
 * yet, and fill then opens the copy and writes all of its rows inside one transaction; the file is
 * deleted if anything throws. Every random choice comes from one seeded Gen, so the rows depend
 * only on the seed and the movie count. Lookup tables, actors and credited people are written
 * first, then each movie row with its cast, credits, genres, subtitles and dubbings, whose numbers
 * point into those earlier rows. Movie columns are read from the current schema, so any column the
 * generator does not name still gets an empty or zero value.
 */
#include "CollectionGenerator.h"

#include "store/AtomicFile.h"
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace kestrova {

namespace {

// Word pool for titles and comment text; the apostrophes and non-ASCII letters carry into every
// generated title and comment.
const QStringList kWords = {QStringLiteral("Night"),   QStringLiteral("Ocean's"), QStringLiteral("Return"),
                            QStringLiteral("Åsa"),     QStringLiteral("Dark"),    QStringLiteral("L'amour"),
                            QStringLiteral("City"),    QStringLiteral("Über"),    QStringLiteral("Last"),
                            QStringLiteral("Summer"),  QStringLiteral("Smörgås"), QStringLiteral("Empire"),
                            QStringLiteral("Élan"),    QStringLiteral("Star"),    QStringLiteral("Winter"),
                            QStringLiteral("Kingdom"), QStringLiteral("Ghost"),   QStringLiteral("Road"),
                            QStringLiteral("Man"),     QStringLiteral("Heart"),   QStringLiteral("Storm"),
                            QStringLiteral("Blue"),    QStringLiteral("King's"),  QStringLiteral("River"),
                            QStringLiteral("Strange"), QStringLiteral("Days"),    QStringLiteral("Fire"),
                            QStringLiteral("Hjärta")};

// 12 first names and the 12 last names below give 144 distinct name pairs for person().
const QStringList kFirst = {QStringLiteral("Anna"),  QStringLiteral("John"),   QStringLiteral("Björn"),
                            QStringLiteral("Marie"), QStringLiteral("Paul"),   QStringLiteral("Zoë"),
                            QStringLiteral("Liam"),  QStringLiteral("Ingrid"), QStringLiteral("Jean"),
                            QStringLiteral("Sean"),  QStringLiteral("Mia"),    QStringLiteral("Omar")};
const QStringList kLast = {QStringLiteral("O'Brien"), QStringLiteral("Smith"),    QStringLiteral("Lindqvist"),
                           QStringLiteral("Dupont"),  QStringLiteral("García"),   QStringLiteral("Müller"),
                           QStringLiteral("Rossi"),   QStringLiteral("Nakamura"), QStringLiteral("D'Angelo"),
                           QStringLiteral("Öberg"),   QStringLiteral("Kowalski"), QStringLiteral("Ng")};

// Seeded source of every random choice in fill; the rows written depend only on the seed and the
// order of calls.
class Gen {
public:
    explicit Gen(quint32 seed) : m_rng(seed) {}
    // Uniform in [0, n); a zero or negative n yields 0 instead of reaching bounded, so below(1)
    // and below(0) both return 0.
    int below(int n) { return n <= 0 ? 0 : int(m_rng.bounded(quint32(n))); }
    // True for percent of the 100 equally likely values, e.g. chance(30) succeeds when below(100)
    // is 0 to 29.
    bool chance(int percent) { return below(100) < percent; }
    QString words(int min, int max) {
        QStringList w;
        // The count lies in [min, max]: words(1, 6) adds below(6), 0 to 5, to 1.
        const int n = min + below(max - min + 1);
        for (int i = 0; i < n; ++i)
            w << kWords[below(int(kWords.size()))];
        return w.join(u' ');
    }
    // Deterministic name for a number: i = 13 gives kFirst[1] and kLast[13 / 12 % 12 = 1], "John
    // Smith". From 144 on the pairs repeat, so the number is appended to keep names distinct, e.g.
    // 150 gives "Liam O'Brien 150".
    QString person(int i) {
        return kFirst[i % kFirst.size()] + u' ' + kLast[(i / kFirst.size()) % kLast.size()] +
               (i >= kFirst.size() * kLast.size() ? QStringLiteral(" %1").arg(i) : QString());
    }
    // Sentences of 3 to 9 words are appended until the text reaches length, and the last one is
    // cut, so the result is exactly length characters; a length of 0 gives an empty string.
    QString text(int length) {
        QString t;
        while (t.size() < length)
            t += words(3, 9) + QStringLiteral(". ");
        return t.left(length);
    }

private:
    QRandomGenerator m_rng;
};

// Rows get IDs start to start + count - 1 and names "<table> <id>" in the columns prefix + "Namn"
// and prefix + "ID".
void fillLookup(Database& db, const QString& table, const QString& prefix, int count, int start = 1) {
    const QString sql = QStringLiteral("INSERT INTO %1 (%2Namn, %2ID) VALUES (?, ?)").arg(table, prefix);
    for (int i = start; i < start + count; ++i)
        db.execute(sql, {QStringLiteral("%1 %2").arg(table).arg(i), i});
}

void fill(const QString& path, const CollectionGenerator::Options& o);

} // namespace

// Throws KestrovaError without touching an existing file; any failure after the copy leaves no
// file behind.
void CollectionGenerator::generate(const QString& path, const Options& o) {
    if (QFileInfo::exists(path))
        throw KestrovaError(ErrorNumber::PathFileAccess, path + QStringLiteral(" already exists"));
    AtomicFile::copy(Paths::templateFile(), path);
    try {
        fill(path, o);
    } catch (...) {
        // Removes the partly filled copy before rethrowing the original exception unchanged.
        QFile::remove(path);
        throw;
    }
}

namespace {

void fill(const QString& path, const CollectionGenerator::Options& o) {
    Database db;
    Database::Options opt;
    opt.scratch = true;
    db.open(path, opt);
    Gen g(o.seed);
    const int lookupCount = 12;
    // At least 50 actors, so picking 10 distinct cast members per movie always terminates; with
    // more than 25 movies there are twice as many actors as movies.
    const int actors = std::max(50, o.movies * 2);
    const int people = std::max(30, o.movies);

    // One transaction for every insert, committed only after the last movie.
    Transaction tx(db);
    for (const auto& [table, prefix] : {std::pair{"Bandtyper", "Bat"},
                                        {"Bandlangder", "Bal"},
                                        {"Personer", "Per"},
                                        {"Undertexter", "Unt"},
                                        {"Dubbningar", "Dub"},
                                        {"Aldersgranser", "Alg"},
                                        {"Forfattare", "Fof"}})
        fillLookup(db, QString::fromLatin1(table), QString::fromLatin1(prefix), lookupCount);
    // Media rows get IDs 7 to 10, inside the 1 to 10 range that MovMedID draws from below.
    fillLookup(db, QStringLiteral("Media"), QStringLiteral("Med"), 4, 7);

    // IMDb numbers are padded to seven digits: actor 42 gets "nm0000042".
    for (int i = 1; i <= actors; ++i)
        db.execute(
            QStringLiteral(
                "INSERT INTO Skadespelare (ActID, ActNamn, ActIMDbID, ActImportance) VALUES (?,?,?,?)"),
            {i, g.person(i), QStringLiteral("nm%1").arg(i, 7, 10, QLatin1Char('0')), g.below(5)});
    // Names are offset by 7 from the actor with the same number, and IMDb numbers start at
    // 5000001.
    for (int i = 1; i <= people; ++i)
        db.execute(QStringLiteral("INSERT INTO CreditedPeople (crepID, crepName, crepIMDbID, crepZEMAbID) "
                                  "VALUES (?,?,?,?)"),
                   {i, g.person(i + 7), QStringLiteral("nm%1").arg(i + 5000000), QString::number(i)});

    // Every column of the movie table, named from the schema so the generator follows it.
    const SchemaTable& filmer = *Schema::current().table(QStringLiteral("Filmer"));
    // The column list and the value list built per movie both walk filmer.columns, so each value
    // lands in the column at the same position.
    QStringList cols, marks;
    for (const SchemaColumn& c : filmer.columns) {
        cols << c.name;
        marks << QStringLiteral("?");
    }
    const QString insertMovie =
        QStringLiteral("INSERT INTO Filmer (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u','));
    // Running row IDs for Credits and MovieGenre, carried across all movies so they never repeat.
    int creditId = 0, genreRow = 0;
    for (int nr = 1; nr <= o.movies; ++nr) {
        const QString title = g.words(1, 6);
        // Up to 999 characters, spread over the MovKommentar columns by the digit ending each
        // name: MovKommentar2 takes characters 250 to 499. A comment of 600 characters leaves
        // MovKommentar4 empty, because mid past the end yields an empty string.
        const QString comment = g.chance(60) ? g.text(g.below(1000)) : QString();
        // Up to 599 characters, sliced over the MovSpecFeat columns in the same 250-character
        // steps.
        const QString features = g.chance(30) ? g.text(g.below(600)) : QString();
        QVariantList v;
        v.reserve(filmer.columns.size());
        for (const SchemaColumn& c : filmer.columns) {
            const QString& n = c.name;
            // Lookup IDs drawn from 0 to 12 reach every row fillLookup wrote (1 to 12) as well as
            // 0. MovRum, MovPlats and MovHylla drop "Mov" through mid(3), giving e.g. "Rum 4". Any
            // column named in no branch gets an empty string when its type is text and 0
            // otherwise.
            if (n == u"MovFilmNr")
                v << nr;
            else if (n == u"MovBandNr")
                v << QString::number(nr);
            else if (n == u"MovFilmNamn")
                v << title;
            else if (n == u"MovOriginalTitel")
                v << (g.chance(30) ? g.words(1, 5) : title);
            else if (n.startsWith(QStringLiteral("MovKommentar")))
                v << comment.mid((n.right(1).toInt() - 1) * 250, 250);
            else if (n.startsWith(QStringLiteral("MovSpecFeat")))
                v << features.mid((n.right(1).toInt() - 1) * 250, 250);
            else if (n == u"MovUtlanad")
                v << (g.chance(5) ? 1 : 0);
            else if (n == u"MovPerID" || n == u"MovAlgID" || n == u"MovBalID" || n == u"MovBatID" ||
                     n == u"MovUntID" || n == u"MovDubID" || n == u"MovFofID")
                v << g.below(lookupCount + 1);
            else if (n == u"MovMedID")
                v << 1 + g.below(10);
            else if (n == u"MovRegID")
                v << 1 + g.below(3);
            else if (n == u"MovBifID")
                v << 1 + g.below(2);
            else if (n == u"MovLjfID")
                v << 1 + g.below(8);
            else if (n == u"MovMetID")
                v << 1 + g.below(12);
            else if (n == u"MovMefID" || n == u"MovMecID")
                v << g.below(10);
            else if (n == u"MovEditionID")
                v << g.below(10);
            else if (n == u"MovOverspKlar")
                v << (g.chance(3) ? 1 : 0);
            else if (n == u"MovRecommended" || n == u"MovSettFilmen")
                v << (g.chance(20) ? 1 : 0);
            else if (n == u"MovBetyg" || n == u"MovKvalitet" || n == u"MovLjudKvalitet")
                v << g.below(6);
            else if (n == u"MovDiscs")
                v << 1 + g.below(3);
            else if (n == u"MovProdAr")
                v << QString::number(1930 + g.below(95));
            else if (n == u"MovFilmLangd")
                v << QString::number(70 + g.below(120));
            else if (n == u"MovRegissor" || n == u"MovProducent" || n == u"MovCret3" || n == u"MovCret10")
                v << g.person(g.below(people));
            else if (n == u"MovOmslagSokvag")
                v << (g.chance(50) ? QStringLiteral("cover%1.jpg").arg(nr) : QString());
            else if (n == u"MovIMDbID")
                v << QStringLiteral("tt%1").arg(nr, 7, 10, QLatin1Char('0'));
            else if (n == u"MovFormat")
                v << QStringLiteral("P");
            else if (n == u"MovFarg")
                v << (g.chance(90) ? QStringLiteral("F") : QStringLiteral("S"));
            else if (n == u"MovRum" || n == u"MovPlats" || n == u"MovHylla")
                v << QStringLiteral("%1 %2").arg(n.mid(3)).arg(1 + g.below(9));
            else if (c.type == SchemaColumn::Type::Text)
                v << QString();
            else
                v << 0;
        }
        // The movie row goes in before its cast, credits and genre rows, which all refer to its
        // number nr.
        db.execute(insertMovie, v);
        QList<int> cast;
        // Draws until 10 distinct actor numbers are found; duplicates are drawn again.
        while (cast.size() < 10) {
            const int a = 1 + g.below(actors);
            if (!cast.contains(a))
                cast << a;
        }
        // About 70 percent of cast rows get a role name; the rest get an empty string.
        for (int a : cast)
            db.execute(
                QStringLiteral(
                    "INSERT INTO SkadespelareRad (AcrActID, AcrMovFilmNr, AcrRoleText) VALUES (?,?,?)"),
                {a, nr, g.chance(70) ? g.person(a + 3) : QString()});
        // Five credits per movie, each with a type from 1 to 11 and a credited person from 1 to
        // people.
        for (int k = 0; k < 5; ++k)
            db.execute(
                QStringLiteral("INSERT INTO Credits (creID, creMovFilmNr, creCretID, creCrepID, creComment) "
                               "VALUES (?,?,?,?,?)"),
                {++creditId, nr, 1 + g.below(11), 1 + g.below(people), QString()});
        const int genre1 = 1 + g.below(25);
        // The second genre is the next number after the first, wrapping from 25 to 1, so the two
        // always differ.
        for (int genre : {genre1, 1 + (genre1 % 25)})
            db.execute(QStringLiteral("INSERT INTO MovieGenre (mgID, mgMovieID, mgGenreID) VALUES (?,?,?)"),
                       {++genreRow, nr, genre});
        // sub is 1 to 11, so sub + 1 is at most 12 and both stay within the subtitle and dubbing
        // rows; the same pair is used for both tables.
        const int sub = 1 + g.below(lookupCount - 1);
        for (int s : {sub, sub + 1}) {
            db.execute(QStringLiteral("INSERT INTO UndertexterRad (UnrUntID, UnrMovFilmNr) VALUES (?,?)"),
                       {s, nr});
            db.execute(QStringLiteral("INSERT INTO DubbningarRad (DurDubID, DurMovFilmNr) VALUES (?,?)"),
                       {s, nr});
        }
    }
    // The commit is what makes the rows permanent; db.close releases the file.
    tx.commit();
    db.close();
}

} // namespace

} // namespace kestrova

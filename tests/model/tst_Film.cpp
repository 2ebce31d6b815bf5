/*
 * Qt Test cases for the Film record: round trips of every stored property, updates, rewriting and
 * deleting child rows, rollback of failing saves, setter length rules, splitting of long comments
 * into 250-character columns, next-number selection, the narrow new-row insert, and the lookup
 * queries. The three X-macro lists drive both fillAll and compareAll, so a property added to a
 * list is set and checked in every round-trip test. Each test function gets a freshly opened
 * ModelFixture from init and gives it up in cleanup, and every Film is bound to that fixture's
 * database. Save inserts when setNy(true) was called and updates otherwise.
 */
#include "ModelFixture.h"
#include "model/Actor.h"
#include "model/Credit.h"
#include "model/Film.h"
#include "model/SpokenLanguage.h"
#include "model/Undertext.h"
#include "store/KestrovaError.h"
#include "store/Settings.h"

#include <QRegularExpression>
#include <QTest>
#include <functional>

using namespace kestrova;

// Every stored property of a movie, by kind.
// clang-format off
#define FILM_TEXTS(X) \
    X(BandNr) X(UPC) X(FilmNamn) X(GenreText) X(Regissör) X(Producent) X(FilmLängd) X(Skådespelare) \
    X(Inspelning) X(ProduktionsÅr) X(Bildformat) X(OriginalTitel) X(TitleExtension) X(Format) X(Ljud) \
    X(UtlåningsDatum) X(Färg) X(InköpsPris) X(InförskDatum) X(Rum) X(Plats) X(Hylla) X(OmslagSökväg1) \
    X(OmslagSökväg2) X(Custom1) X(Custom2) X(Custom3) X(Custom4) X(Cret10) X(IMDbID) X(Tagline) X(Cret3) \
    X(Custom5) X(Custom6) X(MoviePath) X(ZEMAbID)
// fillAll gives these properties consecutive values starting at 11 in list order, so two columns
// swapped on the way to the table would show up as a mismatch.
#define FILM_NUMBERS(X) \
    X(FilmNr) X(Betyg) X(Kvalitet) X(LjudKvalitet) X(BandLängdID) X(BandTypID) X(MediaID) X(UndertextID) \
    X(PersonID) X(RegionID) X(BildformatID) X(LjudformatID) X(Ordning) X(ÅldersgränsID) X(DubbadID) \
    X(MediaTypID) X(MediaFilID) X(MediaCodecID) X(EditionID) X(Discs)
// fillAll alternates these flags, so every neighbouring pair differs and calling it with the
// opposite start value flips all of them.
#define FILM_FLAGS(X) \
    X(ShortPlay) X(Original) X(Utlånad) X(PausVidReklam) X(Oklippt) X(SettFilmen) X(Recommended) \
    X(VetEjBetyg) X(VetEjKvalitet) X(VetEjLjudKvalitet) X(Gåva) X(ÖverspKlar) X(ÖverspEv) X(ÖverspIgen) \
    X(EnhancedForWidescreenTVs) X(DigitallyMastered) X(Online) X(NewFlag)
// clang-format on

namespace {

// Wrapped in double quotes it exercises the title rule: the quotes are dropped and the first 100
// characters are kept, apostrophes included.
const QString kApostropheTitle = QStringLiteral("It's a 'quoted' ") + QString(104, u'x'); // 120 characters

// Sets every property: an apostrophe in every text, distinct numbers, alternating flags.
void fillAll(Film& f, qint32 filmNr, bool flagsStartTrue) {
    // Each text becomes its own name plus "'s value", for example "BandNr's value". Setters with
    // shorter limits cut it, which compareAll tolerates because it compares against the saved
    // object's getters.
    f.setFilmNr(filmNr);
#define SET_TEXT(p) f.set##p(QStringLiteral(#p "'s value"));
    FILM_TEXTS(SET_TEXT)
#undef SET_TEXT
    f.setFilmNamn(u'"' + kApostropheTitle + u'"');
    QString comment;
    // Each pass adds a digit and an apostrophe (two characters), so 500 passes give exactly 1000
    // characters: "0'1'2'…9'0'…".
    for (int i = 0; comment.size() < 1000; ++i)
        comment += QStringLiteral("%1'").arg(i % 10);
    f.setKommentar(comment);
    // 251 characters: the apostrophe lands alone in the second 250-character special-features
    // column, as everyviewSurvives checks.
    f.setSpecialFeatures(QString(250, u'f') + u'\'');
    qint32 n = 10;
// Pre-increment, so the first number property gets 11. FilmNr is in the list and is overwritten
// too, which is why it is set again below.
#define SET_NUMBER(p) f.set##p(++n);
    FILM_NUMBERS(SET_NUMBER)
#undef SET_NUMBER
    f.setFilmNr(filmNr);
    // Overrides the sequential value so the loaded EditionName can be checked against a known
    // edition row ("Collector's Edition").
    f.setEditionID(3);
    bool flag = flagsStartTrue;
#define SET_FLAG(p)                                                                                          \
    f.set##p(flag);                                                                                          \
    flag = !flag;
    FILM_FLAGS(SET_FLAG)
#undef SET_FLAG
}

// Reads the getters of both objects, so the comparison covers what the setters kept rather than
// what fillAll passed in.
void compareAll(const Film& loaded, const Film& saved) {
#define CMP(p) QCOMPARE(loaded.p(), saved.p());
    FILM_TEXTS(CMP)
    FILM_NUMBERS(CMP)
    FILM_FLAGS(CMP)
    CMP(Kommentar)
    CMP(SpecialFeatures)
#undef CMP
}

} // namespace

class tst_Film : public QObject {
    Q_OBJECT

    ModelFixture m;

    // A movie with one row in every child table, saved through Save.
    void saveWithChildren(qint32 filmNr, qint32 actID, qint32 creditID, qint32 untID, qint32 dubID,
                          qint32 genreID) {
        // Builds movie filmNr with exactly one row for each child table. childRows therefore
        // counts 5 for it afterwards.
        Film f(*m.db);
        f.setFilmNr(filmNr);
        f.setFilmNamn(QStringLiteral("Movie %1").arg(filmNr));
        f.setNy(true);
        // The genre's key is its id as text; the name is left empty.
        f.GenreCollection().Add(genreID, QString(), QString::number(genreID));
        Actors cast(*m.db);
        cast.Add(actID, QStringLiteral("Actor"), QStringLiteral("Role"));
        Credits credits(*m.db);
        // The credit carries the movie's own number, so Save files it under filmNr.
        credits.Add(creditID, filmNr, 1, 1, QStringLiteral("comment"), QString(), QString());
        Undertexter subs(*m.db);
        subs.Add(untID, QStringLiteral("Swedish"), false);
        SpokenLanguages langs(*m.db);
        langs.Add(dubID, QStringLiteral("English"), false);
        QVERIFY(f.Save({&cast, &credits, &subs, &langs}));
    }

    // Sums the movie's rows across the actor, credit, subtitle, spoken-language and genre link
    // tables. Credits under a temporary number are not counted.
    qint64 childRows(qint32 filmNr) {
        return m.count(QStringLiteral("SELECT COUNT(*) FROM SkadespelareRad WHERE AcrMovFilmNr=?"),
                       {filmNr}) +
               m.count(QStringLiteral("SELECT COUNT(*) FROM Credits WHERE creMovFilmNr=?"), {filmNr}) +
               m.count(QStringLiteral("SELECT COUNT(*) FROM UndertexterRad WHERE UnrMovFilmNr=?"), {filmNr}) +
               m.count(QStringLiteral("SELECT COUNT(*) FROM DubbningarRad WHERE DurMovFilmNr=?"), {filmNr}) +
               m.count(QStringLiteral("SELECT COUNT(*) FROM MovieGenre WHERE mgMovieID=?"), {filmNr});
    }

private slots:
    // Every test function starts from its own open fixture; cleanup closes it so nothing carries
    // over to the next one.
    void init() { m.open(); }
    void cleanup() { m.close(); }

    void everyFieldSurvivesSaveAndLoad() {
        Film saved(*m.db);
        fillAll(saved, 7, true);
        saved.GenreCollection().Add(5, QStringLiteral("Comedy"), QStringLiteral("5"));
        saved.GenreCollection().Add(8, QStringLiteral("Drama"), QStringLiteral("8"));
        // Marks the record as new so Save inserts it.
        saved.setNy(true);
        QVERIFY(saved.Save());

        // The limits count plain characters: a quoted 120-character title keeps 100 inside the quotes.
        QCOMPARE(saved.FilmNamn(), kApostropheTitle.left(100));
        // The 1000-character comment from fillAll is kept whole.
        QCOMPARE(saved.Kommentar().size(), 1000);

        Film loaded(*m.db);
        // The padded text " 7 " still finds movie 7. Finns loads the stored fields and genres into
        // the object.
        QVERIFY(loaded.Finns(QStringLiteral(" 7 ")));
        compareAll(loaded, saved);
        // Only the edition id was stored; the name comes from the edition lookup row with id 3.
        QCOMPARE(loaded.EditionName(), QStringLiteral("Collector's Edition"));
        QCOMPARE(loaded.GenreCollection().Count(), 2);
        // Genres are looked up by their key text, here "8".
        QCOMPARE(loaded.GenreCollection().Item(QStringLiteral("8")).Name, QStringLiteral("Drama"));

        // Stored as typed: one apostrophe stays one apostrophe, and the comments are cut in pieces of 250.
        const QueryResult row =
            m.db->query(QStringLiteral("SELECT MovFilmNamn,MovKommentar1,MovKommentar4,"
                                       "MovSpecFeat1,MovSpecFeat2,MovSpecFeat3 FROM Filmer"));
        // The title is stored without its surrounding quotes and with single apostrophes, not
        // doubled ones.
        QCOMPARE(row.text(0, 0), kApostropheTitle.left(100));
        QCOMPARE(row.text(1, 0), saved.Kommentar().left(250));
        // MovKommentar4 holds characters 750 to 999 of the comment.
        QCOMPARE(row.text(2, 0), saved.Kommentar().mid(750));
        QCOMPARE(row.text(3, 0).size(), 250);
        // The 251st special-features character spills into the second column, and the third stays
        // empty.
        QCOMPARE(row.text(4, 0), QStringLiteral("'"));
        QCOMPARE(row.text(5, 0), QString());
    }

    void updateChangesOnlyThatMovie() {
        Film first(*m.db), second(*m.db);
        fillAll(first, 1, true);
        first.setNy(true);
        QVERIFY(first.Save());
        fillAll(second, 2, true);
        second.setNy(true);
        QVERIFY(second.Save());

        Film edited(*m.db);
        // Integer overload of Finns.
        QVERIFY(edited.Finns(1));
        // A false start flips every flag against the stored row, so each flag column must really
        // be written by the update.
        fillAll(edited, 1, false);
        // Doubled apostrophes are ordinary text and must come back unchanged.
        edited.setFilmNamn(QStringLiteral("O'Brien's ''doubled'' title"));
        edited.setKommentar(QStringLiteral("short"));
        // Not new, so Save takes the update path.
        edited.setNy(false);
        QVERIFY(edited.Save());

        Film loaded(*m.db);
        QVERIFY(loaded.Finns(1));
        compareAll(loaded, edited);
        QCOMPARE(loaded.FilmNamn(), QStringLiteral("O'Brien's ''doubled'' title"));
        // Reusing loaded checks that Finns overwrites every field with movie 2's values.
        QVERIFY(loaded.Finns(2));
        compareAll(loaded, second);

        Film missing(*m.db);
        // Updating a number with no row makes Save return false and adds no row, so the count
        // stays at 2.
        missing.setFilmNr(99);
        missing.setNy(false);
        QVERIFY(!missing.Save());
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM Filmer")), 2);
    }

    // Finns with an unknown number, or with text that is not a number such as "12a", returns false
    // and leaves the fields alone.
    void finnsLeavesTheObjectWhenThereIsNoMovie() {
        Film f(*m.db);
        f.setFilmNamn(QStringLiteral("kept"));
        QVERIFY(!f.Finns(QStringLiteral("12")));
        QVERIFY(!f.Finns(QStringLiteral("12a")));
        QCOMPARE(f.FilmNamn(), QStringLiteral("kept"));
        // BandNr of a fresh Film reads "0".
        QCOMPARE(f.BandNr(), QStringLiteral("0"));
    }

    void childListsAreRewritten() {
        saveWithChildren(4, 1, 1, 1, 1, 5);
        Film f(*m.db);
        QVERIFY(f.Finns(4));
        Actors cast(*m.db);
        cast.Add(2, QStringLiteral("B"), QStringLiteral("Ann's role"));
        cast.Add(3, QStringLiteral("C"), QString());
        // Replaces movie 4's actor rows: actor 1 from saveWithChildren is gone and only actors 2
        // and 3 remain.
        f.SparaSkådespelare(cast);
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM SkadespelareRad WHERE AcrMovFilmNr=4")), 2);
        // The apostrophe in the role text is stored as typed.
        QCOMPARE(m.db->scalar(QStringLiteral("SELECT AcrRoleText FROM SkadespelareRad WHERE AcrActID=2"))
                     .toString(),
                 QStringLiteral("Ann's role"));

        // SaveCredits keeps each credit's own number; SparaCredits files them under the movie.
        Credits credits(*m.db);
        credits.Add(20, 4, 1, 1, QStringLiteral("it's"), QString(), QString());
        // A credit filed under the movie's temporary number.
        credits.Add(21, 4 + TemporaryCreditOffset, 2, 1, QString(), QString(), QString());
        // SaveCredits writes each credit under its own movie number, so exactly one row lands
        // under the temporary number.
        f.SaveCredits(credits);
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM Credits WHERE creMovFilmNr=?"),
                         {4 + TemporaryCreditOffset}),
                 1);
        // Empties the table so the next count sees only what SparaCredits writes.
        m.db->execute(QStringLiteral("DELETE FROM Credits"));
        // SparaCredits files both credits under movie 4, the temporary one included.
        f.SparaCredits(credits);
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM Credits WHERE creMovFilmNr=4")), 2);

        // Genre-link ids of one save run consecutively after the highest.
        f.GenreCollection().Add(1, QString(), QStringLiteral("1"));
        f.GenreCollection().Add(2, QString(), QStringLiteral("2"));
        f.SaveGenres();
        const QueryResult g = f.HämtaFilmensMovieGenres();
        QCOMPARE(g.rowCount(), 3);
        // Three rows whose ids span exactly 2 must be three consecutive ids.
        QCOMPARE(m.count(QStringLiteral("SELECT MAX(mgID) - MIN(mgID) FROM MovieGenre")), 2);
    }

    void taBortRemovesTheChildRows() {
        // Both movies share actor 1, subtitle 1, language 1 and genre 5; only their credit numbers
        // differ.
        saveWithChildren(1, 1, 1, 1, 1, 5);
        saveWithChildren(2, 1, 2, 1, 1, 5);
        // A credit under movie 1's temporary number. childRows ignores it, so the count is still
        // 5.
        m.db->execute(QStringLiteral("INSERT INTO Credits(creID,creMovFilmNr) VALUES (9,?)"),
                      {1 + TemporaryCreditOffset});
        QCOMPARE(childRows(1), 5);

        Film f(*m.db);
        // Text overload: returns the number of movie rows deleted.
        QCOMPARE(f.TaBort(QStringLiteral("1")), 1);
        QCOMPARE(childRows(1), 0);
        // The temporary-number credit goes with the movie as well.
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM Credits WHERE creMovFilmNr=?"),
                         {1 + TemporaryCreditOffset}),
                 0);
        QCOMPARE(childRows(2), 5);
        // Text that is not a number deletes nothing and returns 0.
        QCOMPARE(f.TaBort(QStringLiteral("x")), 0);

        // The subtitle is still used by movie 2 only; once that goes, nothing uses it.
        QVERIFY(f.FinnsFilmMedUndertext(1));
        // Integer overload. After it no movie refers to subtitle 1, actor 1, language 1 or genre
        // 5.
        f.TaBort(2);
        QVERIFY(!f.FinnsFilmMedUndertext(1));
        QVERIFY(!f.FinnsFilmMedSkådespelare(1));
        QVERIFY(!f.FinnsFilmMedSpråk(1));
        QVERIFY(!f.FinnsFilmMedGenre(5));

        // A new movie under the old number starts without the old rows.
        Film again(*m.db);
        again.setFilmNr(1);
        again.setNy(true);
        // Inserting number 1 again adds no child rows of its own, so childRows confirms the
        // deletion left none behind.
        QVERIFY(again.Save());
        QCOMPARE(childRows(1), 0);
    }

    void failingSaveLeavesNothingBehind() {
        saveWithChildren(1, 1, 1, 1, 1, 5);
        // The genres are written last: a fault there comes after every other child row.
        m.db->executeScript(QStringLiteral("CREATE TEMP TRIGGER fault BEFORE INSERT ON MovieGenre BEGIN "
                                           "SELECT RAISE(ABORT, 'injected'); END"));

        Film f(*m.db);
        f.setFilmNr(2);
        f.setNy(true);
        f.GenreCollection().Add(5, QString(), QStringLiteral("5"));
        Actors cast(*m.db);
        cast.Add(1, QString(), QStringLiteral("Role"));
        Credits credits(*m.db);
        credits.Add(2, 2, 1, 1, QString(), QString(), QString());
        Undertexter subs(*m.db);
        subs.Add(1, QString(), false);
        SpokenLanguages langs(*m.db);
        langs.Add(1, QString(), false);
        // The trigger's error surfaces as KestrovaError, and the checks below show the whole
        // insert was rolled back.
        QVERIFY_THROWS_EXCEPTION(KestrovaError, f.Save({&cast, &credits, &subs, &langs}));
        QVERIFY(!f.FinnsFilmNr(QStringLiteral("2")));
        QCOMPARE(childRows(2), 0);

        // An update that fails keeps the stored movie and its rows.
        Film edit(*m.db);
        // Finns loads genre 5 into edit, so its save also writes a MovieGenre row and hits the
        // trigger.
        QVERIFY(edit.Finns(1));
        edit.setFilmNamn(QStringLiteral("changed"));
        edit.setNy(false);
        Actors other(*m.db);
        other.Add(7, QString(), QString());
        QVERIFY_THROWS_EXCEPTION(KestrovaError, edit.Save({&other}));
        Film stored(*m.db);
        QVERIFY(stored.Finns(1));
        QCOMPARE(stored.FilmNamn(), QStringLiteral("Movie 1"));
        // m.count returns the first cell of its query, so this checks that the single remaining
        // actor row still holds actor 1 rather than actor 7.
        QCOMPARE(m.count(QStringLiteral("SELECT AcrActID FROM SkadespelareRad WHERE AcrMovFilmNr=1")), 1);
        QCOMPARE(childRows(1), 5);
        // Removed so that the next failure comes from the number clash alone.
        m.db->executeScript(QStringLiteral("DROP TRIGGER fault"));

        // A number taken since the pane was cleared: the insert fails and movie 1 keeps its rows.
        Film clash(*m.db);
        clash.setFilmNr(1);
        clash.setNy(true);
        // Movie 1 already exists, so the insert fails and throws before any of movie 1's child
        // rows change.
        QVERIFY_THROWS_EXCEPTION(KestrovaError, clash.Save({&other}));
        QCOMPARE(m.count(QStringLiteral("SELECT AcrActID FROM SkadespelareRad WHERE AcrMovFilmNr=1")), 1);
        QCOMPARE(childRows(1), 5);
    }

    void assignmentRules_data() {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        const QString s120 = QString(120, u'a');
        // The quotes are removed first and the 120 characters inside are then cut to 100.
        QTest::newRow("quoted title") << "FilmNamn" << u'"' + s120 + u'"' << s120.left(100);
        // With only an opening quote, the title is kept as given, quote included.
        QTest::newRow("title, one quote")
            << "FilmNamn" << u'"' + QStringLiteral("abc") << QStringLiteral("\"abc");
        QTest::newRow("title, lone quote") << "FilmNamn" << QStringLiteral("\"") << QStringLiteral("\"");
        QTest::newRow("movie #") << "BandNr" << QStringLiteral("12345678901") << QStringLiteral("1234567890");
        QTest::newRow("year") << "ProduktionsÅr" << QStringLiteral("19999") << QStringLiteral("1999");
        QTest::newRow("custom") << "Custom6" << QString(51, u'c') << QString(50, u'c');
        QTest::newRow("extension") << "TitleExtension" << QString(61, u'e') << QString(60, u'e');
        // Plain text: a cut right after an apostrophe has nothing to mend.
        QTest::newRow("cast at 255") << "Skådespelare" << QString(254, u'a') + QStringLiteral("''b")
                                     << QString(254, u'a') + u'\'';
        // Comments are cut to 1000 characters.
        QTest::newRow("comment") << "Kommentar" << QString(1001, u'k') << QString(1000, u'k');
        // A character outside the basic plane is never cut in half.
        QTest::newRow("tagline, pair at the limit")
            << "Tagline" << QString(249, u't') + QStringLiteral("\U0001F600") << QString(249, u't');
    }
    void assignmentRules() {
        QFETCH(QString, property);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        Film f(*m.db);
        // Maps each property name in the data rows to a lambda that calls that setter and returns
        // the getter, so one test body covers every rule.
        const QHash<QString, std::function<QString()>> apply = {
            {"FilmNamn",
             [&] {
                 f.setFilmNamn(value);
                 return f.FilmNamn();
             }},
            {"BandNr",
             [&] {
                 f.setBandNr(value);
                 return f.BandNr();
             }},
            {"ProduktionsÅr",
             [&] {
                 f.setProduktionsÅr(value);
                 return f.ProduktionsÅr();
             }},
            {"Custom6",
             [&] {
                 f.setCustom6(value);
                 return f.Custom6();
             }},
            {"TitleExtension",
             [&] {
                 f.setTitleExtension(value);
                 return f.TitleExtension();
             }},
            {"Skådespelare",
             [&] {
                 f.setSkådespelare(value);
                 return f.Skådespelare();
             }},
            {"Kommentar",
             [&] {
                 f.setKommentar(value);
                 return f.Kommentar();
             }},
            {"Tagline",
             [&] {
                 f.setTagline(value);
                 return f.Tagline();
             }},
        };
        QCOMPARE(apply.value(property)(), expected);
    }

    void commentPieces_data() {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("1000") << QString(1000, u'a') << QList<int>{250, 250, 250, 250};
        // 251 characters fill the first column and leave 1 for the second.
        QTest::newRow("251") << QString(251, u'a') << QList<int>{250, 1, 0, 0};
        QTest::newRow("600") << QString(600, u'a') << QList<int>{250, 250, 100, 0};
        // 249 characters, a surrogate pair and "b" make 252 units. The first piece stops at 249 to
        // keep the pair whole, and the second piece takes the remaining 3.
        QTest::newRow("pair on a boundary")
            << QString(249, u'a') + QStringLiteral("\U0001F600b") << QList<int>{249, 3, 0, 0};
    }
    void commentPieces() {
        QFETCH(QString, comment);
        QFETCH(QList<int>, sizes);
        Film f(*m.db);
        f.setFilmNr(1);
        f.setKommentar(comment);
        f.setNy(true);
        QVERIFY(f.Save());
        const QueryResult r = m.db->query(
            QStringLiteral("SELECT MovKommentar1,MovKommentar2,MovKommentar3,MovKommentar4 FROM Filmer"));
        // text(column, row): the four comment columns of the only row.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(r.text(i, 0).size(), sizes[i]);
        Film loaded(*m.db);
        QVERIFY(loaded.Finns(1));
        // The stored pieces join back into the exact original, pair included.
        QCOMPARE(loaded.Kommentar(), comment);
    }

    // With force "0" the next number is the highest plus one (5, 4, 11, or 1 when the table is
    // empty), always flagged as last. With "1" it is the first free number: 1 for {2,3,4} and 4
    // for {1,2,3,10}. Without a gap it falls back to highest plus one, so it counts as last for
    // {1,2,3} and for the empty table.
    void nextMovieNumber_data() {
        QTest::addColumn<QString>("force");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<int>("next");
        QTest::addColumn<bool>("last");
        const QList<QList<int>> sets = {{2, 3, 4}, {1, 2, 3}, {1, 2, 3, 10}, {}};
        const int highest[] = {5, 4, 11, 1};
        const int lowest[] = {1, 4, 4, 1};
        const bool lowestIsLast[] = {false, true, false, true};
        for (int i = 0; i < sets.size(); ++i) {
            QStringList shown;
            for (int n : sets[i])
                shown << QString::number(n);
            const QByteArray name = shown.join(u',').toUtf8();
            // Row names read like "0 over 2,3,4".
            QTest::newRow(("0 over " + name).constData()) << "0" << sets[i] << highest[i] << true;
            QTest::newRow(("1 over " + name).constData()) << "1" << sets[i] << lowest[i] << lowestIsLast[i];
        }
    }
    void nextMovieNumber() {
        QFETCH(QString, force);
        QFETCH(QList<int>, numbers);
        QFETCH(int, next);
        QFETCH(bool, last);
        // The setting is saved before the calculation reads it.
        Settings::save(QStringLiteral("Settings"), QStringLiteral("ForceFirstAvailable"), force);
        for (int n : numbers)
            m.db->execute(QStringLiteral("INSERT INTO Filmer(MovFilmNr) VALUES (?)"), {n});
        Film f(*m.db);
        bool lastNumber = false;
        QCOMPARE(f.CalculateNextAvailableMovieNr(&lastNumber), next);
        QCOMPARE(lastNumber, last);
    }

    // The narrower insert leaves columns to the table's defaults: the rows must still be the ones
    // Save writes, whatever the fields set and whatever defaults the table has.
    void newRowInsertWritesWhatSaveWrites_data() {
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<bool>("moreFields");
        QTest::addColumn<bool>("otherDefaults");
        const QStringList imported = {
            QStringLiteral("MovFilmNamn"),   QStringLiteral("MovUPC"),        QStringLiteral("movregissor"),
            QStringLiteral("MovProdAr"),     QStringLiteral("MovMedID"),      QStringLiteral("MovMetID"),
            QStringLiteral("MovCret10"),     QStringLiteral("MovKommentar1"), QStringLiteral("MovKommentar2"),
            QStringLiteral("MovKommentar3"), QStringLiteral("MovKommentar4")};
        QTest::newRow("the fields named") << imported << false << false;
        QTest::newRow("fields set beyond those named") << imported << true << false;
        QTest::newRow("defaults unlike a new movie's") << imported << false << true;
        QTest::newRow("only the title named") << QStringList{QStringLiteral("MovFilmNamn")} << false << true;
    }
    void newRowInsertWritesWhatSaveWrites() {
        QFETCH(QStringList, written);
        QFETCH(bool, moreFields);
        QFETCH(bool, otherDefaults);
        // Rebuilds Filmer from its own CREATE statement with two defaults changed: MovTagline to
        // 'none' and MovBetyg to 3.
        if (otherDefaults) {
            // The same table with two defaults that a new movie does not hold.
            QString create =
                m.db->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='Filmer'")).toString();
            // The capture keeps everything from the quoted column name up to DEFAULT, and only the
            // default literal is replaced.
            create.replace(QRegularExpression(QStringLiteral("(\"MovTagline\"[^,]*DEFAULT )''")),
                           QStringLiteral("\\1'none'"));
            create.replace(QRegularExpression(QStringLiteral("(\"MovBetyg\"[^,]*DEFAULT )0")),
                           QStringLiteral("\\1 3"));
            m.db->executeScript(QStringLiteral("DROP TABLE Filmer"));
            m.db->executeScript(create);
            const QString defaults = QStringLiteral(
                "SELECT group_concat(dflt_value, '|') FROM pragma_table_info('Filmer') WHERE name IN "
                "('MovTagline','MovBetyg')");
            // Confirms both edits took effect in the recreated table.
            QCOMPARE(m.db->scalar(defaults).toString(), QStringLiteral("3|'none'"));
        }
        // Both movies get identical fields. The 260-character comment spans the first two comment
        // columns.
        const auto fill = [&](Film& f, qint32 filmNr) {
            f.setNy(true);
            f.setFilmNr(filmNr);
            f.setFilmNamn(QStringLiteral("Title's"));
            f.setRegissör(QStringLiteral("Director"));
            f.setMediaID(2);
            f.setKommentar(QString(260, u'k'));
            if (moreFields) {
                f.setTagline(QStringLiteral("Tagline"));
                f.setSettFilmen(true);
            }
        };
        // Stale genre links for both numbers. The final count shows that both Save and SaveNew
        // clear them.
        for (const qint32 filmNr : {1, 2})
            m.db->execute(QStringLiteral("INSERT INTO MovieGenre(mgID,mgMovieID,mgGenreID) VALUES (?,?,3)"),
                          {filmNr, filmNr});
        Film saved(*m.db);
        fill(saved, 1);
        QVERIFY(saved.Save());
        // The insert is built from the listed column names only.
        const Film::NewRowInsert insert(*m.db, written);
        Film narrow(*m.db);
        fill(narrow, 2);
        QVERIFY(narrow.SaveNew(insert));

        // Every cell as an SQL literal, so 0 and '0' differ.
        QStringList quoted;
        // Wraps every column except the number in quote(), so 0 and '0', or NULL and '', compare
        // as different text.
        for (const QString& c : m.db->columns(QStringLiteral("Filmer"))) {
            if (c != u"MovFilmNr")
                quoted << QStringLiteral("quote(\"%1\")").arg(c);
        }
        const QString sql = QStringLiteral("SELECT %1 FROM Filmer WHERE MovFilmNr=?").arg(quoted.join(u','));
        const QueryResult a = m.db->query(sql, {1});
        const QueryResult b = m.db->query(sql, {2});
        QCOMPARE(b.rowCount(), 1);
        for (int c = 0; c < quoted.size(); ++c)
            QCOMPARE(b.text(c, 0), a.text(c, 0));
        // Even with the table default changed to 'none', the narrow insert stores '' for the
        // tagline, as Save does.
        if (otherDefaults)
            QCOMPARE(m.db->scalar(QStringLiteral("SELECT quote(MovTagline) FROM Filmer WHERE MovFilmNr=2"))
                         .toString(),
                     QStringLiteral("''"));
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM MovieGenre")), 0);
    }

    void countGoesBeyondSixteenBits() {
        // A recursive CTE inserts movies 1 to 40000, past the 16-bit range.
        m.db->execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                           "INSERT INTO Filmer(MovFilmNr) SELECT i FROM n"));
        Film f(*m.db);
        QCOMPARE(f.AntalFilmer(), qint64(40000));
        QCOMPARE(f.HämtaSistaFilmNr(), 40000);
    }

    void existenceQueries() {
        Film a(*m.db);
        a.setFilmNr(3);
        a.setFilmNamn(QStringLiteral("O'Brien's Åsa"));
        a.setUPC(QStringLiteral("0123"));
        a.setPersonID(4);
        a.setRegionID(2);
        a.setNy(true);
        QVERIFY(a.Save());

        QVERIFY(a.FinnsFilmNr(QStringLiteral("3")));
        QVERIFY(!a.FinnsFilmNr(QStringLiteral("4")));
        // The column name matches in any letter case, and the value matches case-insensitively, Å
        // and å included.
        QVERIFY(a.FinnsFilmMedID(QStringLiteral("movFilmNamn"), QStringLiteral("o'brien's åsa")));
        QVERIFY(a.FinnsFilmMedID(QStringLiteral("MovPerID"), QStringLiteral("4")));
        QVERIFY(!a.FinnsFilmMedID(QStringLiteral("MovPerID"), QStringLiteral("5")));
        // Returns the matching movie's number, and 0 when none matches.
        QCOMPARE(a.GetMatchingMovieID(QStringLiteral("movUPC"), QStringLiteral("0123")), 3);
        QCOMPARE(a.GetMatchingMovieID(QStringLiteral("movFilmNamn"), QStringLiteral("none")), 0);
        // A column text that is not a column name throws KestrovaError.
        QVERIFY_THROWS_EXCEPTION(KestrovaError, a.FinnsFilmMedID(QStringLiteral("1=1 OR MovFilmNr"), "1"));

        // Returns the display text of movie 3's region, and an empty string for non-numeric text
        // or an unknown movie.
        QCOMPARE(a.FinnsRegionPåFilm(QStringLiteral("3")), QStringLiteral("1 - USA"));
        QCOMPARE(a.FinnsRegionPåFilm(QStringLiteral("12a")), QString());
        QCOMPARE(a.FinnsRegionPåFilm(QStringLiteral("9")), QString());

        a.setZEMAbID(QStringLiteral("Z1"));
        // Writes the online id so that the movie appears in the online list, whose column 3 is the
        // title.
        a.SaveZEMAbID();
        const QueryResult online = a.HämtaAllaZEMAbIDOnline();
        QCOMPARE(online.rowCount(), 1);
        QCOMPARE(online.text(3, 0), QStringLiteral("O'Brien's Åsa"));

        m.db->execute(QStringLiteral("INSERT INTO MovieGenre(mgID,mgMovieID,mgGenreID) VALUES (1,3,5)"));
        // A link to genre 5 alone does not count.
        QVERIFY(!a.FinnsFilmMedGenres());
        m.db->execute(
            QStringLiteral("INSERT INTO Genre(genID,genName,genSystem,genEnabled) VALUES (100,'Mine',0,1)"));
        m.db->execute(QStringLiteral("INSERT INTO MovieGenre(mgID,mgMovieID,mgGenreID) VALUES (2,3,100)"));
        // The link to the added genre 100, with genSystem 0, makes the query true.
        QVERIFY(a.FinnsFilmMedGenres());
    }

    void convVerifyField() {
        Film f(*m.db);
        // Only existing columns are kept, matched in any case and written as given, joined by
        // commas.
        f.ConvVerifyField(QStringLiteral("MovRum"));
        f.ConvVerifyField(QStringLiteral("MovNoSuchColumn"));
        f.ConvVerifyField(QStringLiteral("movPlats"));
        QCOMPARE(f.ConvSQL(), QStringLiteral("MovRum,movPlats"));
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(tst_Film)
#include "tst_Film.moc"

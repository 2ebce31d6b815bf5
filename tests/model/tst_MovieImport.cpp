/*
 * Tests MovieImport::write and MovieImport::validate, which store a downloaded movie together with
 * its credits, credited people, actors, cast rows and genres. The sample movie carries deliberate
 * duplicates, so the tests can check that each person, credit, actor and genre is stored only
 * once. An update target ({true, filmNr}) rewrites an existing movie and keeps the fields the user
 * owns. Invalid input and failures partway through are both expected to throw KestrovaError. The
 * snapshot helper compares table counts and film names to show that nothing was left behind.
 */
#include "ModelFixture.h"
#include "model/Film.h"
#include "model/MovieImport.h"
#include "store/KestrovaError.h"

#include <QTest>

using namespace kestrova;

namespace {

// Credits repeat a name under another spelling and the same name under another type, genre 5
// appears twice next to an unknown genre 9999, and one actor is listed again in lower case.
ImportedMovie sample() {
    ImportedMovie m;
    m.title = QStringLiteral("Kalle's Hämnd");
    m.originalTitle = QStringLiteral("Revenge of Kalle");
    m.year = QStringLiteral("1999");
    m.runtime = QStringLiteral("105");
    m.tagline = QStringLiteral("He's back");
    m.imdbId = QStringLiteral("tt0000001");
    m.onlineId = QStringLiteral("42");
    m.upc = QStringLiteral("012345678905");
    m.upcList = QStringLiteral("012345678905, 5555");
    m.credits = {
        {1, QStringLiteral("Åsa Berg"), QStringLiteral("17"), QStringLiteral("nm1")},
        {1, QStringLiteral("ÅSA BERG"), QStringLiteral("17"), QStringLiteral("nm1")}, // same person again
        {2, QStringLiteral("Per Lund"), QString(), QString()},
        {3, QStringLiteral("Åsa Berg"), QStringLiteral("17"), QStringLiteral("nm1")},
        {9, QStringLiteral("Lo Ro"), QStringLiteral("1234567"), QString()}};
    m.genres = {{5, QString()}, {7, QString()}, {5, QString()}, {9999, QStringLiteral("Unknown")}};
    m.cast = {{QStringLiteral("Bo Ek"), QStringLiteral("Kalle"), QStringLiteral("nm2")},
              {QStringLiteral("Cia Al"), QStringLiteral("Nurse"), QString()},
              {QStringLiteral("bo ek"), QStringLiteral("Twin"), QString()}}; // same actor: listed once
    return m;
}

} // namespace

class tst_MovieImport : public QObject {
    Q_OBJECT

    ModelFixture m;

    qint64 count(const char* table) {
        // The table name is spliced into the SQL, so only the literal names in this file are
        // passed.
        return m.count(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table));
    }
    // Everything a write touches, to see that a refused write left it alone.
    QString snapshot() {
        QStringList parts;
        for (const char* t :
             {"Filmer", "Credits", "CreditedPeople", "Skadespelare", "SkadespelareRad", "MovieGenre"})
            parts << QString::number(count(t));
        // Adds each film's name joined with its director, so a rewritten movie row changes the
        // snapshot even when no count does.
        parts << m.db->scalar(
                         QStringLiteral("SELECT group_concat(MovFilmNamn || MovRegissor, '|') FROM Filmer"))
                     .toString();
        return parts.join(u',');
    }

private slots:
    void init() { m.open(); }
    void cleanup() { m.close(); }

    void newMovieWithEverythingOnce() {
        Film film(*m.db);
        const MovieImport::Outcome out = MovieImport::write(*m.db, sample(), {}, film);
        // The first movie in an empty table gets number 1. The three people are Åsa Berg, Per Lund
        // and Lo Ro, and the two actors are Bo Ek and Cia Al.
        QCOMPARE(out.filmNr, 1);
        QCOMPARE(out.peopleCreated, 3);
        QCOMPARE(out.actorsCreated, 2);

        Film stored(*m.db);
        QVERIFY(stored.Finns(1));
        QCOMPARE(stored.FilmNamn(), QStringLiteral("Kalle's Hämnd"));
        QCOMPARE(stored.OriginalTitel(), QStringLiteral("Revenge of Kalle"));
        // The online id "42" is stored zero-padded to seven digits.
        QCOMPARE(stored.ZEMAbID(), QStringLiteral("0000042"));
        QVERIFY(stored.Online());
        QCOMPARE(stored.UPC(), QStringLiteral("012345678905"));
        // Credit types 1, 2 and 3 fill the director, producer and third credit fields. The first
        // spelling of Åsa Berg is kept.
        QCOMPARE(stored.Regissör(), QStringLiteral("Åsa Berg"));
        QCOMPARE(stored.Producent(), QStringLiteral("Per Lund"));
        QCOMPARE(stored.Cret3(), QStringLiteral("Åsa Berg"));
        // The duplicate "bo ek" is dropped, so only two names are joined with ", ".
        QCOMPARE(stored.Skådespelare(), QStringLiteral("Bo Ek, Cia Al"));
        QCOMPARE(stored.Tagline(), QStringLiteral("He's back"));
        QCOMPARE(stored.FilmLängd(), QStringLiteral("105"));
        // The repeated genre 5 and the unknown 9999 are not stored, leaving 5 and 7.
        QCOMPARE(m.count(QStringLiteral("SELECT count(*) FROM MovieGenre WHERE mgMovieID=1")), 2);
        QCOMPARE(m.count(QStringLiteral("SELECT count(*) FROM MovieGenre WHERE mgGenreID IN (5,7)")), 2);
        // The first spelling of a name wins; one credit per type and name.
        QCOMPARE(count("Credits"), 4);
        QCOMPARE(m.db->scalar(QStringLiteral("SELECT crepZEMAbID FROM CreditedPeople WHERE crepName='Lo Ro'"))
                     .toString(),
                 QStringLiteral("1234567"));
        // Bo Ek keeps the role of his first listing, not "Twin".
        QCOMPARE(
            m.db->scalar(QStringLiteral("SELECT AcrRoleText FROM SkadespelareRad r JOIN Skadespelare s ON "
                                        "s.ActID=r.AcrActID WHERE s.ActNamn='Bo Ek'"))
                .toString(),
            QStringLiteral("Kalle"));
    }

    void secondDownloadReusesPeopleAndUpdateKeepsOwnFields() {
        Film film(*m.db);
        MovieImport::write(*m.db, sample(), {}, film);
        // A second movie with the same people: nobody is created again.
        ImportedMovie other = sample();
        // Only title and online id change, so every person and actor matches an existing row.
        other.title = QStringLiteral("Other");
        other.onlineId = QStringLiteral("43");
        Film second(*m.db);
        const auto out2 = MovieImport::write(*m.db, other, {}, second);
        QCOMPARE(out2.filmNr, 2);
        QCOMPARE(out2.peopleCreated, 0);
        QCOMPARE(out2.actorsCreated, 0);
        QCOMPARE(count("CreditedPeople"), 3);
        QCOMPARE(count("Skadespelare"), 2);

        // An update rewrites what the source knows and keeps the user's own fields.
        m.db->execute(
            QStringLiteral("UPDATE Filmer SET MovKommentar1='mine', MovUPC='999' WHERE MovFilmNr=1"));
        // upc is cleared, so the import has no value for it, and the stored '999' must survive.
        // The comment field is never written by the import.
        ImportedMovie changed = sample();
        changed.upc.reset();
        changed.runtime = QStringLiteral("110");
        changed.credits = {{1, QStringLiteral("New Director"), QString(), QString()}};
        changed.cast = {};
        Film target(*m.db);
        // {true, 1} makes write update film 1 instead of adding a new movie.
        MovieImport::write(*m.db, changed, {true, 1}, target);
        Film stored(*m.db);
        QVERIFY(stored.Finns(1));
        QCOMPARE(stored.FilmLängd(), QStringLiteral("110"));
        QCOMPARE(stored.Kommentar(), QStringLiteral("mine"));
        QCOMPARE(stored.UPC(), QStringLiteral("999"));
        QCOMPARE(stored.Regissör(), QStringLiteral("New Director"));
        // The credits and cast rows of film 1 are replaced, not merged: one new credit and no
        // actor rows remain.
        QCOMPARE(m.count(QStringLiteral("SELECT count(*) FROM Credits WHERE creMovFilmNr=1")), 1);
        QCOMPARE(m.count(QStringLiteral("SELECT count(*) FROM SkadespelareRad WHERE AcrMovFilmNr=1")), 0);
        QCOMPARE(count("Filmer"), 2);
    }

    void invalidMovieChangesNothing_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("movie id with a path") << 0;
        QTest::newRow("eight-digit movie id") << 1;
        QTest::newRow("person id not a number") << 2;
        QTest::newRow("credit type out of range") << 3;
        QTest::newRow("year with letters") << 4;
        QTest::newRow("empty cast name") << 5;
        QTest::newRow("imdb id with a slash") << 6;
        QTest::newRow("genre id zero") << 7;
        QTest::newRow("control character in a title") << 8;
    }
    void invalidMovieChangesNothing() {
        QFETCH(int, which);
        Film first(*m.db);
        MovieImport::write(*m.db, sample(), {}, first);
        const QString before = snapshot();
        ImportedMovie bad = sample();
        // The extra credit for a new person would add a CreditedPeople row, so a write that was
        // partly applied would show in the snapshot.
        bad.credits.append({4, QStringLiteral("Brand New Person"), QString(), QString()});
        switch (which) {
        case 0:
            bad.onlineId = QStringLiteral("../x");
            break;
        case 1:
            bad.onlineId = QStringLiteral("12345678");
            break;
        case 2:
            bad.credits[0].onlineId = QStringLiteral("1;2");
            break;
        case 3:
            // Type 9 in the sample is accepted, while 12 is outside the allowed range.
            bad.credits[0].typeId = 12;
            break;
        case 4:
            bad.year = QStringLiteral("19x9");
            break;
        case 5:
            bad.cast.append({QStringLiteral(" "), QString(), QString()});
            break;
        case 6:
            bad.cast[0].imdbId = QStringLiteral("../nm");
            break;
        case 7:
            bad.genres.append({0, QString()});
            break;
        case 8:
            bad.title = QStringLiteral("a\nb");
            break;
        }
        // validate reports problems without writing. write is then expected to refuse the same
        // input with an exception.
        QVERIFY(!MovieImport::validate(bad).isEmpty());
        Film film(*m.db);
        QVERIFY_THROWS_EXCEPTION(KestrovaError, MovieImport::write(*m.db, bad, {true, 1}, film));
        QCOMPARE(snapshot(), before);
    }

    void failureHalfwayRollsEverythingBack() {
        Film first(*m.db);
        MovieImport::write(*m.db, sample(), {}, first);
        const QString before = snapshot();
        // The movie row is written last: make it fail after credits, people and actors went in.
        m.db->execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON Filmer BEGIN "
                                     "SELECT RAISE(ABORT, 'disk full'); END"));
        // The temporary trigger aborts any update of a Filmer row. The new person and the new
        // actor would already be stored when it fires, so the snapshot comparison shows that they
        // were rolled back.
        ImportedMovie changed = sample();
        changed.credits.append({4, QStringLiteral("Brand New Person"), QString(), QString()});
        changed.cast.append({QStringLiteral("Brand New Actor"), QString(), QString()});
        Film film(*m.db);
        QVERIFY_THROWS_EXCEPTION(KestrovaError, MovieImport::write(*m.db, changed, {true, 1}, film));
        QCOMPARE(snapshot(), before);

        Film missing(*m.db);
        // Film 77 does not exist, so the update target is refused and the snapshot is unchanged.
        QVERIFY_THROWS_EXCEPTION(KestrovaError, MovieImport::write(*m.db, sample(), {true, 77}, missing));
        QCOMPARE(snapshot(), before);
    }
};

QTEST_GUILESS_MAIN(tst_MovieImport)
#include "tst_MovieImport.moc"

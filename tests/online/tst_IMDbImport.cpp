/*
 * Exercises IMDb::search, download, write, parseMovie and site against a PageServer whose pages
 * are looked up by exact request path. init gives every test a fresh environment and points
 * IMDbURL at that test's server. cleanup tears them down in reverse order. Stored results are read
 * back through SQL and flattened into '|'-joined rows.
 */
#include "IMDbFixture.h"
#include "model/Film.h"
#include "online/IMDbImport.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace kestrova;

namespace {

// Each row becomes its cells joined by '|', for example "1|Michael Mann|0000520". An empty cell
// leaves two bars together, as in "Olé Extra||0000001".
QStringList column(Database& db, const QString& sql) {
    const QueryResult r = db.query(sql);
    QStringList out;
    for (int row = 0; row < r.rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < r.columnCount(); ++c)
            cells << r.text(c, row);
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

class tst_IMDbImport : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Serves the pages it is given and records requests in asked, which siteAddressChecked expects
    // to stay empty.
    std::unique_ptr<PageServer> m_server;

private slots:
    // Runs before each test, so settings and collections from one test never reach the next.
    // IMDbURL is saved only once the new environment exists.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_server = std::make_unique<PageServer>();
        Settings::save(QStringLiteral("Settings"), QStringLiteral("IMDbURL"), m_server->address());
    }
    void cleanup() {
        m_server.reset();
        m_env.reset();
    }

    // Result rows: id digits of any length, decoded titles; a link without its year adds no row.
    void searchList() {
        // The query "heat & dust" must arrive URL-encoded as heat%20%26%20dust, or the server has
        // no page for it.
        m_server->pages.insert("/find?tt=on;mx=25;q=heat%20%26%20dust", kSearch);
        QString error;
        const auto hits = IMDb::search(QStringLiteral("heat & dust"), &error);
        QVERIFY2(hits, qPrintable(error));
        // kSearch holds a link without a year, so only two hits remain. Their ids have 7 and 8
        // digits.
        QCOMPARE(hits->size(), 2);
        QCOMPARE(hits->at(0).title, QStringLiteral("The Shawshank Redemption"));
        QCOMPARE(hits->at(0).year, QStringLiteral("1994"));
        QCOMPARE(hits->at(0).id, QStringLiteral("0111161"));
        QCOMPARE(hits->at(1).title, QStringLiteral("Tom & Jerry"));
        QCOMPARE(hits->at(1).year, QStringLiteral("2021"));
        QCOMPARE(hits->at(1).id, QStringLiteral("12345678"));
    }

    void directTitlePage() {
        m_server->pages.insert("/find?tt=on;mx=25;q=heat", kDirect);
        QString error;
        const auto hits = IMDb::search(QStringLiteral("heat"), &error);
        QVERIFY2(hits, qPrintable(error));
        QCOMPARE(hits->size(), 1);
        QCOMPARE(hits->at(0).title, QStringLiteral("Heat"));
        QCOMPARE(hits->at(0).year, QStringLiteral("1995"));
        QCOMPARE(hits->at(0).id, QStringLiteral("0113277"));
    }

    // The title and full-credits pages into a new movie, then into a stored one that already has
    // some of the people: nothing doubles, what it had stays.
    void importIntoNewAndExistingMovie() {
        m_server->pages.insert("/title/tt0113277/", kTitle);
        m_server->pages.insert("/title/tt0113277/fullcredits", kCredits);
        Settings::save(QStringLiteral("Settings"), QStringLiteral("DefaultMedia"), QStringLiteral("Blu-ray"));
        QString error;
        // The id goes in with its tt prefix here and without it in unusablePages. Those cases fail
        // on page content, which shows the unprefixed id also reaches /title/tt0113277/.
        const auto movie = IMDb::download(QStringLiteral("tt0113277"), &error);
        QVERIFY2(movie, qPrintable(error));
        QCOMPARE(movie->tagline, QStringLiteral("A Los Angeles crime saga \u00e9pique"));
        QCOMPARE(movie->runtime, QStringLiteral("170"));
        QCOMPARE(movie->genres,
                 QStringList({QStringLiteral("Crime"), QStringLiteral("Heist"), QStringLiteral("Drama")}));
        QCOMPARE(movie->cast.size(), 3);
        QCOMPARE(movie->cast.at(1).role, QStringLiteral("Neil McCauley"));
        // The third cast member has no role, so it is stored as an empty cell.
        QCOMPARE(movie->cast.at(2).role, QString());

        Database db;
        db.open(m_env->newCollection(QStringLiteral("c.ksv")));
        const IMDb::Hit hit{QStringLiteral("Heat"), QStringLiteral("1995"), QStringLiteral("0113277"),
                            QString()};
        // Target 0 makes write create a new movie and return its number. Later, 50 writes into
        // that existing movie instead.
        const qint32 nr = IMDb::write(db, hit, *movie, 0);
        Film film(db);
        QVERIFY(film.Finns(nr));
        QCOMPARE(film.FilmNamn(), QStringLiteral("Heat"));
        QCOMPARE(film.IMDbID(), QStringLiteral("0113277"));
        QCOMPARE(film.ProduktionsÅr(), QStringLiteral("1995"));
        QCOMPARE(film.FilmLängd(), QStringLiteral("170"));
        // Of the three parsed genres, only Crime and Drama end up in the stored text.
        QCOMPARE(film.GenreText(), QStringLiteral("Crime, Drama"));
        QCOMPARE(film.Regissör(), QStringLiteral("Michael Mann"));
        // The media type follows the DefaultMedia value saved above.
        QCOMPARE(film.MediaTypID(), 9);
        const auto credits = [](qint32 movieNr) {
            return QStringLiteral("SELECT creCretID,crepName,crepIMDbID FROM Credits JOIN CreditedPeople ON "
                                  "creCrepID=crepID WHERE creMovFilmNr=%1 ORDER BY creCretID,crepName")
                .arg(movieNr);
        };
        // Michael Mann appears under two credit types, so both rows must survive with the same
        // person id.
        const QStringList expectedCredits{
            QStringLiteral("1|Michael Mann|0000520"), QStringLiteral("3|Michael Mann|0000520"),
            QStringLiteral("3|Odd Writer|0004321"), QStringLiteral("5|Ann Story|0001234")};
        QCOMPARE(column(db, credits(nr)), expectedCredits);
        const QString cast =
            QStringLiteral("SELECT ActNamn,AcrRoleText,ActIMDbID FROM SkadespelareRad JOIN Skadespelare "
                           "ON AcrActID=ActID WHERE AcrMovFilmNr=%1 ORDER BY ActNamn")
                .arg(nr);
        const QStringList expectedCast{QStringLiteral("Al Pacino|Lt. Vincent Hanna|0000199"),
                                       QStringLiteral("Ol\u00e9 Extra||0000001"),
                                       QStringLiteral("Robert De Niro|Neil McCauley|0000134")};
        QCOMPARE(column(db, cast), expectedCast);

        // A stored movie with its own actor and one of IMDb's credits.
        db.execute(QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (50, 'Old')"));
        db.execute(QStringLiteral("INSERT INTO Skadespelare (ActID, ActNamn) VALUES (900, 'Kept Actor')"));
        db.execute(QStringLiteral(
            "INSERT INTO SkadespelareRad (AcrActID, AcrMovFilmNr, AcrRoleText) VALUES (900, 50, 'Me')"));
        db.execute(QStringLiteral(
            "INSERT INTO Credits (creID, creMovFilmNr, creCretID, creCrepID, creComment) "
            "SELECT 500, 50, 1, crepID, '' FROM CreditedPeople WHERE crepName='Michael Mann'"));
        // Counts are taken after the first write, so the second write must find every person
        // already stored.
        const qint64 people = db.scalar(QStringLiteral("SELECT COUNT(*) FROM CreditedPeople")).toLongLong();
        const qint64 actors = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Skadespelare")).toLongLong();
        QCOMPARE(IMDb::write(db, hit, *movie, 50), 50);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM CreditedPeople")).toLongLong(), people);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Skadespelare")).toLongLong(), actors);
        QCOMPARE(column(db, credits(50)), expectedCredits);
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM SkadespelareRad WHERE AcrMovFilmNr=50")).toInt(),
            4);
        QCOMPARE(db.scalar(QStringLiteral("SELECT MovFilmNamn FROM Filmer WHERE MovFilmNr=50")).toString(),
                 QStringLiteral("Heat"));
    }

    // Pages without the markers import nothing and say so; a huge page is not read; other failures
    // leave the collection as it was.
    void unusablePages_data() {
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QByteArray>("credits");
        QTest::addColumn<QString>("message");
        QTest::newRow("no markers") << QByteArray("<html><title>Heat</title><p>A new layout</p></html>")
                                    << QByteArray("<html><p>Nothing here</p></html>")
                                    << "does not look as Kestrova expects";
        // Ten megabytes of 'x' is over the 4 MB limit, so the page is refused without being
        // parsed.
        QTest::newRow("ten megabytes") << QByteArray(10 * 1024 * 1024, 'x') << kCredits << "larger than 4 MB";
        // An empty credits value is never inserted, so the server has no page and the error must
        // mention 404.
        QTest::newRow("missing credits page") << kTitle << QByteArray() << "404";
    }
    void unusablePages() {
        QFETCH(QByteArray, title);
        QFETCH(QByteArray, credits);
        QFETCH(QString, message);
        m_server->pages.insert("/title/tt0113277/", title);
        if (!credits.isEmpty())
            m_server->pages.insert("/title/tt0113277/fullcredits", credits);
        QString error;
        QVERIFY(!IMDb::download(QStringLiteral("0113277"), &error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    // Field rules on their own.
    void runtime_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("runtime");
        // A leading space and a country prefix are both accepted, and text with no number gives an
        // empty runtime.
        QTest::newRow("plain") << " 120 min"
                               << "120";
        QTest::newRow("country") << "Sweden:120 min"
                                 << "120";
        QTest::newRow("words") << "about two hours min"
                               << "";
    }
    void runtime() {
        QFETCH(QString, text);
        QFETCH(QString, runtime);
        // The page is just enough markup for parseMovie to succeed, with the runtime text placed
        // after the Runtime marker.
        const auto movie = IMDb::parseMovie(QStringLiteral("<b>Runtime:</b>") + text +
                                                QStringLiteral("<br>"
                                                               "<b>Tagline:</b>x<"),
                                            QString());
        QVERIFY(movie);
        QCOMPARE(movie->runtime, runtime);
    }

    // Only an https site, or one on this computer.
    void siteAddressChecked() {
        QString error;
        Settings::save(QStringLiteral("Settings"), QStringLiteral("IMDbURL"),
                       QStringLiteral("http://imdb.example"));
        // A plain http address that is not on this computer is refused before any request is sent,
        // as the empty asked list confirms.
        QVERIFY(!IMDb::search(QStringLiteral("x"), &error));
        QVERIFY(error.contains(QStringLiteral("https")));
        QVERIFY(m_server->asked.isEmpty());
        // With the setting removed, site falls back to the default https address.
        Settings::remove(QStringLiteral("Settings"), QStringLiteral("IMDbURL"));
        QCOMPARE(IMDb::site(&error)->toString(), QStringLiteral("https://www.imdb.com"));
    }
};

QTEST_MAIN(tst_IMDbImport)
#include "tst_IMDbImport.moc"

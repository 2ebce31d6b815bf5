/*
 * Exercises a real kestrova-server over HTTP from end to end: initTestCase starts one shared
 * server on a scratch data folder. QtTest runs the slots in declaration order; they talk to the
 * server through OnlineTransport or raw sockets and change its data with admin commands. Later
 * slots depend on earlier ones: the import in importedMoviesAreFound adds the movie with online id
 * 42 that most of the following tests read. Likewise the malformed-request checks still expect
 * version answer "0" because versionAnswerFollowsTheAdminCommand comes after them. Tests that need
 * their own state, such as the login limit, two processes on one storage and the schema migration,
 * start their own ServerProcess on another folder.
 */
#include "ServerProcess.h"

#include "online/Encoders.h"
#include "online/OnlineTransport.h"
#include "online/OnlineXml.h"
#include "online/Protocol.h"
#include "server/ServerDb.h"
#include "server/ServerSchema.h"
#include "server/ServerStore.h"
#include "store/Database.h"
#include "store/Windows1252.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTcpSocket>
#include <QTest>

using namespace kestrova;

namespace {

// One collection with two movies, credits, cast and genres, for the import.
QString seedCollection(const TestEnvironment& env) {
    // Movie 1 carries online id '0000042', which the server answers as id 42 in the tests below;
    // movie 2 has little more than a title and a year.
    const QString path = env.newCollection(QStringLiteral("seed.ksv"));
    Database db;
    Database::Options o;
    o.exclusive = false;
    db.open(path, o);
    // In SQL the doubled quote is one character, so the stored title is Kalle's Hämnd; the XML
    // answers compared later carry it as Kalle''s Hämnd, the HTML page as Kalle's Hämnd.
    db.execute(
        QStringLiteral("INSERT INTO Filmer(MovFilmNr, MovFilmNamn, MovOriginalTitel, MovProdAr, MovUPC, "
                       "MovZEMAbID, MovRegissor, MovGenreText, MovIMDbID) VALUES "
                       "(1, 'Kalle''s Hämnd', 'Revenge of Kalle', '1999', '012345678905', '0000042', "
                       "'Åsa Berg', 'Drama', 'tt0000001'), "
                       "(2, 'Second Film', '', '2004', '', '', '', '', '')"));
    // Åsa Berg is credited on movie 1 with type 1, which the movie record later shows as TypeID 1.
    db.execute(QStringLiteral("INSERT INTO CreditedPeople(crepID, crepName, crepIMDbID, crepZEMAbID) "
                              "VALUES (1, 'Åsa Berg', 'nm0000001', '')"));
    db.execute(QStringLiteral("INSERT INTO Credits(creID, creMovFilmNr, creCretID, creCrepID, creComment) "
                              "VALUES (1, 1, 1, 1, '')"));
    db.execute(QStringLiteral("INSERT INTO Skadespelare(ActID, ActNamn, ActIMDbID, ActImportance) "
                              "VALUES (1, 'Bo Ek', 'nm0000002', 0), (2, 'Cia Al', '', 0)"));
    // Bo Ek plays Kalle in movie 1, so the name search for "bo ek" must lead to that movie.
    db.execute(QStringLiteral("INSERT INTO SkadespelareRad(AcrActID, AcrMovFilmNr, AcrRoleText) "
                              "VALUES (1, 1, 'Kalle'), (2, 2, 'Nurse')"));
    // Two genre rows for movie 1, 7 before 11, so its record lists two genres with ID 7 first.
    db.execute(
        QStringLiteral("INSERT INTO MovieGenre(mgID, mgMovieID, mgGenreID) VALUES (1, 1, 7), (2, 1, 11)"));
    db.close();
    return path;
}

// A request written by hand, for what no well-behaved client sends; the status code of the answer.
int rawStatus(int port, const QByteArray& request) {
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!s.waitForConnected(5000))
        return -1;
    s.write(request);
    QByteArray answer;
    // Reading stops at the first CRLF, the end of the status line, or after 10 seconds without
    // data.
    while (!answer.contains("\r\n") && s.waitForReadyRead(10000))
        answer += s.readAll();
    // In "HTTP/1.1 414 URI Too Long" the second word is 414; an answer with no space gives 0, and
    // a failed connection gives -1.
    const QList<QByteArray> words = answer.split(' ');
    return words.size() > 1 ? words[1].toInt() : 0;
}

// The head of the answer to a GET written by hand, lower-cased.
QByteArray rawHead(int port, const QByteArray& request) {
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!s.waitForConnected(5000))
        return {};
    s.write(request);
    QByteArray answer;
    // Reads up to the blank line that ends the headers; lower-casing lets header names be matched
    // as written in the tests, whatever case the server uses.
    while (!answer.contains("\r\n\r\n") && s.waitForReadyRead(10000))
        answer += s.readAll();
    return answer.left(answer.indexOf("\r\n\r\n")).toLower();
}

} // namespace

class tst_Server : public QObject {
    Q_OBJECT

    TestEnvironment m_env;
    // Made in initTestCase and used by most slots; it stays null when the suite is skipped.
    std::unique_ptr<ServerProcess> m_server;

    OnlineTransport::Reply get(const QByteArray& pathAndQuery,
                               OnlineTransport::Kind kind = OnlineTransport::Kind::Text) {
        // fromEncoded keeps the percent escapes written in the tests, such as %E4, as they are.
        return OnlineTransport::get(QUrl::fromEncoded(m_server->baseAddress().toLatin1() + pathAndQuery),
                                    kind);
    }

    QByteArray session() {
        // Logs in as the guest account; each call opens a new session, and an empty result means
        // the request or its XML failed.
        const auto r = get(QByteArray(Protocol::Path::Login) + "?ver=v2.7.7&login=" + Protocol::kGuestLogin +
                               "&pw=" + Protocol::kGuestPassword,
                           OnlineTransport::Kind::Xml);
        pugi::xml_document doc;
        QString error;
        if (!r.ok || !OnlineXml::parse(r.body, doc, &error))
            return {};
        return doc.select_node("//login/sid").node().text().get();
    }

    struct Account {
        QByteArray code, sid;
    };
    // A new activated user, logged in.
    Account account(const QString& login) {
        QByteArray out;
        if (m_server->admin({QStringLiteral("add-user"), login, QStringLiteral("N"),
                             QStringLiteral("n@example.org"), QStringLiteral("--activated")},
                            "pw\n", &out) != 0)
            return {};
        // add-user prints the new user's code as "(code …)"; the six characters of "(code " are
        // skipped and the code runs to the next ')'.
        const qsizetype at = out.indexOf("(code ");
        // The login is percent-encoded so that names with '<', '&' or '/' reach the server intact.
        const auto r = get(QByteArray(Protocol::Path::Login) +
                               "?ver=v2.7.7&pw=pw&login=" + QUrl::toPercentEncoding(login),
                           OnlineTransport::Kind::Xml);
        pugi::xml_document doc;
        QString error;
        if (!OnlineXml::parse(r.body, doc, &error))
            return {};
        return {out.mid(at + 6, out.indexOf(')', at) - at - 6), doc.select_node("//sid").node().text().get()};
    }
    int post(const QByteArray& pathAndQuery, const QByteArray& body) {
        // Only the status is kept; no test here reads the body of a POST answer.
        return OnlineTransport::post(QUrl::fromEncoded(m_server->baseAddress().toLatin1() + pathAndQuery),
                                     body, OnlineTransport::Kind::Text)
            .status;
    }
    pugi::xml_document xml(const QByteArray& pathAndQuery) {
        pugi::xml_document doc;
        QString error;
        const auto r = get(pathAndQuery, OnlineTransport::Kind::Xml);
        // After a failed request or an unparsable body the document stays empty, and first() then
        // reads an empty string.
        if (r.ok)
            OnlineXml::parse(r.body, doc, &error);
        return doc;
    }
    static QString first(const pugi::xml_document& doc, const char* path) {
        return OnlineXml::text(doc.select_node(path).node());
    }

private slots:
    void initTestCase() {
        // The whole suite is skipped when PostgreSQL was asked for but has no address; m_server
        // then stays null.
        if (const QString why = ServerProcess::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        m_server = std::make_unique<ServerProcess>(m_env.scratch(QStringLiteral("data")));
        // If the start fails, the server's stderr becomes the failure message.
        QVERIFY2(m_server->start(), m_server->log().constData());
    }

    void importedMoviesAreFound_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QStringList>("titles");
        // The expected title has its quote doubled, as the XML answer carries it.
        const QStringList kalle{QStringLiteral("Kalle''s Hämnd")};
        // %E4 is ä in Latin-1; the part search ignores case, so hämnd matches Hämnd.
        QTest::newRow("title part") << QByteArray("exact=0&title=h%E4mnd") << kalle;
        // The exact search must match the whole title, case ignored, with %C4 as Ä and a single
        // quote as stored.
        QTest::newRow("title exact") << QByteArray("exact=1&title=kalle's%20h%C4mnd") << kalle;
        // Found through the original title, Revenge of Kalle.
        QTest::newRow("aka") << QByteArray("exact=0&title=revenge") << kalle;
        // "CO" matches the "co" of Second and nothing in movie 1's titles.
        QTest::newRow("short part") << QByteArray("exact=0&title=CO")
                                    << QStringList{QStringLiteral("Second Film")};
        // The title is s" OR " with real double quotes; it is searched as text, no title contains
        // it, and the not-found marker comes back.
        QTest::newRow("quote in part") << QByteArray("exact=0&title=s%22%20OR%20%22")
                                       << QStringList{QString::fromLatin1(Protocol::Marker::TitleNotFound)};
        // A title of one space; the expected marker is added in the test body.
        QTest::newRow("blank") << QByteArray("exact=0&title=%20") << QStringList{};
        // Both titles contain an e, and the answer lists movie 1 before movie 2.
        QTest::newRow("two hits in order")
            << QByteArray("exact=0&title=E")
            << QStringList{QStringLiteral("Kalle''s Hämnd"), QStringLiteral("Second Film")};
        QTest::newRow("upc") << QByteArray("exact=1&upc=012345678905") << kalle;
        // id=0000042 finds movie 1 by its online id.
        QTest::newRow("online id") << QByteArray("exact=1&id=0000042") << kalle;
        QTest::newRow("none") << QByteArray("exact=0&title=zzz")
                              << QStringList{QString::fromLatin1(Protocol::Marker::TitleNotFound)};
        // A UPC that no movie has gets its own marker, not the title one.
        QTest::newRow("no upc") << QByteArray("exact=1&upc=1")
                                << QStringList{QString::fromLatin1(Protocol::Marker::UpcNotFound)};
    }
    void importedMoviesAreFound() {
        // The test function runs once per data row, and the static flag imports the seed
        // collection only on the first.
        static bool imported = false;
        if (!imported) {
            QByteArray out;
            const int rc =
                m_server->admin({QStringLiteral("import-collection"), seedCollection(m_env)}, {}, &out);
            // Besides exit code 0, the output must report both movies imported.
            QVERIFY2(rc == 0 && out.contains("2 movies imported"), out.constData());
            imported = true;
        }
        QFETCH(QByteArray, query);
        QFETCH(QStringList, titles);
        const QByteArray sid = session();
        QVERIFY(!sid.isEmpty());
        const auto r = get(QByteArray(Protocol::Path::SearchMovie) + "?sid=" + sid + "&" + query,
                           OnlineTransport::Kind::Xml);
        QVERIFY2(r.ok, qPrintable(r.error));
        pugi::xml_document doc;
        QString error;
        QVERIFY2(OnlineXml::parse(r.body, doc, &error), qPrintable(error));
        QStringList found;
        // An entry whose ID begins with "##" is a marker rather than a movie, so the ID itself is
        // collected; real hits give their Name.
        for (const auto& m : doc.select_nodes("//Movie")) {
            const QString id = OnlineXml::text(m.node().child("ID"));
            found << (id.startsWith(QLatin1String("##")) ? id : OnlineXml::text(m.node().child("Name")));
        }
        if (titles.isEmpty()) // the blank title: a trimmed search for nothing
            titles << QString::fromLatin1(Protocol::Marker::TitleNotFound);
        QCOMPARE(found, titles);
    }

    void movieRecordCarriesCreditsCastAndGenres() {
        const QByteArray sid = session();
        // Exact name search, case ignored: "bo ek" finds Bo Ek, who acts only in movie 1.
        const auto byName =
            get(QByteArray(Protocol::Path::SearchName) + "?sid=" + sid + "&exact=1&name=bo%20ek",
                OnlineTransport::Kind::Xml);
        pugi::xml_document found;
        QString error;
        QVERIFY(byName.ok && OnlineXml::parse(byName.body, found, &error));
        // The answer gives the online id without its leading zeros: '0000042' becomes 42.
        QCOMPARE(QString::fromUtf8(found.select_node("//Movie/ID").node().text().get()),
                 QStringLiteral("42"));

        const auto r =
            get(QByteArray(Protocol::Path::GetMovie) + "?sid=" + sid + "&id=42", OnlineTransport::Kind::Xml);
        pugi::xml_document doc;
        QVERIFY(r.ok && OnlineXml::parse(r.body, doc, &error));
        const auto movie = doc.select_node("//Movie").node();
        QCOMPARE(OnlineXml::text(movie.child("Year")), QStringLiteral("1999"));
        QCOMPARE(OnlineXml::text(movie.select_node("Credits/Credit/Name").node()),
                 QStringLiteral("Åsa Berg"));
        QCOMPARE(OnlineXml::text(movie.select_node("Credits/Credit/TypeID").node()), QStringLiteral("1"));
        QCOMPARE(OnlineXml::text(movie.select_node("Cast/CastItem/Role").node()), QStringLiteral("Kalle"));
        QCOMPARE(OnlineXml::text(movie.select_node("UPC/UPCItem/Name").node()),
                 QStringLiteral("012345678905"));
        // Both genre rows from the seed, 7 first.
        QCOMPARE(int(movie.select_nodes("Genres/Genre").size()), 2);
        QCOMPARE(OnlineXml::text(movie.select_node("Genres/Genre/ID").node()), QStringLiteral("7"));
    }

    // Brotli at the library's setting costs more CPU per answer than the rest of the request.
    void answersAreNeverBrotliCompressed_data() {
        QTest::addColumn<QByteArray>("accepted");
        QTest::addColumn<QByteArray>("encoding");
        // When only Brotli is offered, the answer is sent uncompressed and no Content-Encoding
        // header is expected.
        QTest::newRow("br only") << QByteArray("br") << QByteArray();
        // When gzip is offered too, gzip is chosen even where br is listed first or weighted
        // q=1.0.
        QTest::newRow("gzip, deflate, br") << QByteArray("gzip, deflate, br") << QByteArray("gzip");
        QTest::newRow("br first") << QByteArray("br;q=1.0, gzip") << QByteArray("gzip");
    }
    void answersAreNeverBrotliCompressed() {
        QFETCH(QByteArray, accepted);
        QFETCH(QByteArray, encoding);
        // A request written by hand, so that Accept-Encoding holds exactly the encodings of the
        // row; Connection: close asks the server to close after the answer.
        const QByteArray head = rawHead(
            m_server->port(), "GET " + QByteArray(Protocol::Path::GetMovie) + "?sid=" + session() +
                                  "&id=42 HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Encoding: " + accepted +
                                  "\r\nConnection: close\r\n\r\n");
        QVERIFY2(head.startsWith("http/1.1 200"), head.constData());
        QVERIFY(head.contains("content-type: text/xml"));
        QByteArray used;
        // Lines split on '\n' still end in '\r', which trimmed() removes; 17 is the length of
        // "content-encoding:".
        for (const QByteArray& line : head.split('\n')) {
            if (line.startsWith("content-encoding:"))
                used = line.mid(17).trimmed();
        }
        // An empty value means there was no Content-Encoding header at all.
        QCOMPARE(used, encoding);
    }

    void browserPagesShowTheMovieData() {
        const auto movie =
            get(QByteArray(Protocol::Path::MoviePage) + "?id=42", OnlineTransport::Kind::Bytes);
        QVERIFY2(movie.ok, qPrintable(movie.error));
        const QString html = QString::fromUtf8(movie.body);
        // The HTML page shows the title with a single quote.
        QVERIFY(html.contains(QStringLiteral("<h1>Kalle's Hämnd</h1>")));
        QVERIFY(html.contains(QStringLiteral("Åsa Berg")));
        // The first person link on the page gives that person's id: the text after the 13
        // characters of "/name.asp?id=", up to the closing double quote.
        const qsizetype at = html.indexOf(QStringLiteral("/name.asp?id="));
        QVERIFY(at > 0);
        const QByteArray personId =
            html.mid(at + 13, html.indexOf(QLatin1Char('"'), at) - at - 13).toLatin1();
        const auto person =
            get(QByteArray(Protocol::Path::NamePage) + "?id=" + personId, OnlineTransport::Kind::Bytes);
        // The person's page links back to the movie.
        QVERIFY(QString::fromUtf8(person.body).contains(QStringLiteral("Kalle's Hämnd</a>")));
        const auto stats =
            get(QByteArray(Protocol::Path::StatsPage) + "?viewall=6", OnlineTransport::Kind::Bytes);
        QVERIFY(QString::fromUtf8(stats.body).contains(QStringLiteral("Second Film</a> (1)")));
        // An unknown id and a non-numeric one both answer 404.
        QCOMPARE(get(QByteArray(Protocol::Path::MoviePage) + "?id=999", OnlineTransport::Kind::Bytes).status,
                 404);
        QCOMPARE(get(QByteArray(Protocol::Path::MoviePage) + "?id=x", OnlineTransport::Kind::Bytes).status,
                 404);
        QVERIFY(get(Protocol::Path::SupporterPage, OnlineTransport::Kind::Bytes).ok);
    }

    void searchWithoutLiveSessionSaysNoConnection() {
        // An empty sid, a well-formed unknown one and one holding a quoted SQL fragment all get a
        // normal answer that carries the no-connection marker.
        for (const QByteArray& sid : {QByteArray(), QByteArray("0123abcd"), QByteArray("%27%20OR%201=1")}) {
            const auto r = get(QByteArray(Protocol::Path::SearchMovie) + "?sid=" + sid + "&exact=0&title=a",
                               OnlineTransport::Kind::Xml);
            QVERIFY(r.ok);
            QVERIFY2(r.body.contains(Protocol::Marker::NoConnection), r.body.constData());
        }
    }

    void refusesOversizedAndMalformedRequestsAndKeepsServing_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // A single 2000-character parameter is refused with 400, while the 20000-digit request
        // line of the next row gets 414.
        const QByteArray longValue(2000, 'a');
        QTest::newRow("long value") << "GET /_forgotpassword270.asp?email=" + longValue +
                                           " HTTP/1.1\r\nHost: x\r\n\r\n"
                                    << 400;
        QTest::newRow("long uri") << "GET /_checkversion.asp?ver=" + QByteArray(20000, '1') +
                                         " HTTP/1.1\r\nHost: x\r\n\r\n"
                                  << 414;
        QTest::newRow("long header") << "GET / HTTP/1.1\r\nX-A: " + QByteArray(20000, 'b') + "\r\n\r\n"
                                     << 400;
        // Only the headers are sent, so the Content-Length of 10000000 alone must bring 413.
        QTest::newRow("large body")
            << QByteArray("POST /_register270.asp HTTP/1.1\r\nHost: x\r\nContent-Length: 10000000\r\n\r\n")
            << 413;
        // Control bytes and 0xFF where a request line belongs.
        QTest::newRow("garbage") << QByteArray("\x01\x02 \xff\r\n\r\n") << 400;
        // data=12 is refused as malformed request data.
        QTest::newRow("bad data digits")
            << QByteArray("GET /_checklogin270.asp?data=12 HTTP/1.1\r\nHost: x\r\n\r\n") << 400;
        // The data is encoded the proper way, but from the text "Login" alone, with none of the
        // fields the request needs.
        QTest::newRow("data without fields")
            << "GET /_verifyandsave270.asp?data=" +
                   Online::EncodeRequestData("Login", Protocol::kVerifyOffsets) +
                   " HTTP/1.1\r\nHost: x\r\n\r\n"
            << 400;
        // A register body sent as plain text instead of scrambled.
        QTest::newRow("register not scrambled")
            << QByteArray("POST /_register270.asp HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello")
            << 400;
        // %00 puts a NUL byte inside the version.
        QTest::newRow("bad version") << QByteArray(
                                            "GET /_checkversion.asp?ver=x%00y HTTP/1.1\r\nHost: x\r\n\r\n")
                                     << 400;
    }
    void refusesOversizedAndMalformedRequestsAndKeepsServing() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        // After each refusal the same process must still run and answer a normal request.
        QCOMPARE(rawStatus(m_server->port(), request), status);
        QVERIFY(m_server->isRunning());
        const auto r = get(QByteArray(Protocol::Path::CheckVersion) + "?ver=2.7.0.7");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.body, QByteArray("0"));
    }

    void versionAnswerFollowsTheAdminCommand() {
        QCOMPARE(m_server->admin({QStringLiteral("set-version-answer"), QStringLiteral("2.7.0.8"),
                                  QStringLiteral("1kv2708https://example.org/kv2708.zlib")}),
                 0);
        QCOMPARE(get(QByteArray(Protocol::Path::CheckVersion) + "?ver=2.7.0.7").body,
                 QByteArray("1kv2708https://example.org/kv2708.zlib"));
        QCOMPARE(get(QByteArray(Protocol::Path::CheckVersion) + "?ver=2.7.0.8").body, QByteArray("0"));
    }

    // An upgrade package placed by the admin command is served whole, with its length; nothing
    // outside the packages folder is.
    void upgradePackagesAreServed() {
        // 4000 bytes of i * 7 % 251, NUL and high bytes among them, so any change to the bytes on
        // the way shows in the comparison.
        QByteArray package(4000, '\0');
        for (int i = 0; i < package.size(); ++i)
            package[i] = char(i * 7 % 251);
        const QString file = m_env.scratch(QStringLiteral("kv2708.zlib"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(package);
        f.close();
        QCOMPARE(m_server->admin({QStringLiteral("add-package"), file}), 0);
        // A package added this way is served under /packages/ by its file name.
        const auto r = get("/packages/kv2708.zlib");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.body, package);
        // A path that climbs out of the packages folder must bring some 4xx status, hence the
        // division by 100.
        QCOMPARE(
            rawStatus(m_server->port(), "GET /packages/../kestrova-server.db HTTP/1.1\r\nHost: x\r\n\r\n") /
                100,
            4);
        QCOMPARE(rawStatus(m_server->port(), "GET /packages/missing.zlib HTTP/1.1\r\nHost: x\r\n\r\n"), 404);
        // A file that does not exist makes add-package exit with 2.
        QCOMPARE(m_server->admin({QStringLiteral("add-package"), m_env.scratch(QStringLiteral("none"))}), 2);
    }

    void logHoldsNoQueryValues() {
        // The login just made carried the guest password in its query.
        QVERIFY(!session().isEmpty());
        const QByteArray log = m_server->log();
        // The log line keeps method, path and status but no query: neither the password nor the
        // UPC searched earlier may appear.
        QVERIFY(log.contains("GET /_login274.asp 200"));
        QVERIFY(!log.contains(Protocol::kGuestPassword));
        QVERIFY(!log.contains("012345678905"));
    }

    void sessionIdsAreNotStored() {
        const QByteArray sid = session();
        QVERIFY(!sid.isEmpty());
        // Opens the storage directly, beside the running server: the folder, or the PostgreSQL
        // address.
        const auto db = ServerDb::open(m_server->storage());
        QVERIFY(db->scalar(QStringLiteral("SELECT count(*) FROM sessions")).toInt() > 0);
        // At least one session exists, yet no row holds the raw sid as its sid_hash.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM sessions WHERE sid_hash = ?"),
                            {QString::fromLatin1(sid)})
                     .toInt(),
                 0);
    }

    void failedLoginsAreLimitedPerAddress() {
        // A server of its own, so these failed logins cannot shut out the guest logins that later
        // tests make on the shared server.
        ServerProcess server(m_env.scratch(QStringLiteral("limited")));
        QVERIFY(server.start());
        const auto login = [&](const QByteArray& pw) {
            const auto r = OnlineTransport::get(
                QUrl::fromEncoded(server.baseAddress().toLatin1() + Protocol::Path::Login +
                                  "?ver=v2.7.7&login=" + Protocol::kGuestLogin + "&pw=" + pw),
                OnlineTransport::Kind::Xml);
            return r.body;
        };
        // A first correct login gets through.
        QVERIFY(!login(Protocol::kGuestPassword).contains(Protocol::Marker::IncorrectLogin));
        for (int i = 0; i < 10; ++i)
            QVERIFY(login("wrong").contains(Protocol::Marker::IncorrectLogin));
        // Now even the right password is turned away from this address.
        QVERIFY(login(Protocol::kGuestPassword).contains(Protocol::Marker::IncorrectLogin));
    }

    void thumbnailsAreStoredByTheirUploader() {
        struct User {
            QByteArray code, sid;
        };
        // Does what account() does, except that the login is sent without percent-encoding.
        const auto addUser = [&](const QString& login) {
            QByteArray out;
            if (m_server->admin({QStringLiteral("add-user"), login, QStringLiteral("N"),
                                 QStringLiteral("n@example.org"), QStringLiteral("--activated")},
                                "pw\n", &out) != 0)
                return User{};
            const qsizetype at = out.indexOf("(code ");
            const QByteArray code = out.mid(at + 6, out.indexOf(')', at) - at - 6);
            const auto r =
                get(QByteArray(Protocol::Path::Login) + "?ver=v2.7.7&pw=pw&login=" + login.toLatin1(),
                    OnlineTransport::Kind::Xml);
            pugi::xml_document doc;
            QString error;
            OnlineXml::parse(r.body, doc, &error);
            return User{code, doc.select_node("//sid").node().text().get()};
        };
        const User owner = addUser(QStringLiteral("painter")), other = addUser(QStringLiteral("other"));
        QVERIFY(!owner.sid.isEmpty() && !other.sid.isEmpty() && !owner.code.isEmpty());
        const QByteArray base = m_server->baseAddress().toLatin1();
        const auto post = [&](const QByteArray& path, const QByteArray& body) {
            return OnlineTransport::post(QUrl::fromEncoded(base + path), body, OnlineTransport::Kind::Text)
                .status;
        };
        // The JPEG signature bytes and 100 filler bytes, so the size parameter below reads 104.
        const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(100, 'j');
        // The uid names the owner, so only the owner's session may add the picture at place 3 of
        // movie 42.
        const QByteArray add = QByteArray(Protocol::Path::AddImage) +
                               "?id=42&size=" + QByteArray::number(jpeg.size()) +
                               "&width=170&height=240&type=0&ix=3&uid=" + owner.code;

        // An unknown uid is INVALID, and the owner's code before any upload is NOTFOUND.
        QCOMPARE(get(QByteArray(Protocol::Path::CheckThumb) + "?uid=XYZ&id=42&ix=3").body,
                 QByteArray("INVALID"));
        QCOMPARE(get(QByteArray(Protocol::Path::CheckThumb) + "?uid=" + owner.code + "&id=42&ix=3").body,
                 QByteArray("NOTFOUND"));
        QCOMPARE(post(add, jpeg), 403);                       // no session
        QCOMPARE(post(add + "&sid=" + other.sid, jpeg), 403); // someone else's session
        // Bytes that are no picture, and a JPEG longer than kThumbMaxBytes, are both refused with
        // 400.
        QCOMPARE(post(add + "&sid=" + owner.sid, "not a picture"), 400);
        QCOMPARE(post(add + "&sid=" + owner.sid, jpeg + QByteArray(Protocol::kThumbMaxBytes, 'x')), 400);
        QCOMPARE(post(add + "&sid=" + owner.sid, jpeg), 200);

        const QByteArray check =
            get(QByteArray(Protocol::Path::CheckThumb) + "?uid=" + owner.code + "&id=42&ix=3").body;
        // The answer is the image id followed by "##3", the place.
        QVERIFY2(check.endsWith("##3"), check.constData());
        // Without a place the first image answers, though place 0 is empty.
        QCOMPARE(get(QByteArray(Protocol::Path::CheckThumb) + "?uid=" + owner.code + "&id=42").body, check);
        // The image id is the part before "##".
        const QByteArray imageId = check.left(check.indexOf("##"));
        const auto image =
            get(QByteArray(Protocol::Path::GetImage) + "?id=" + imageId, OnlineTransport::Kind::Bytes);
        QCOMPARE(image.body, jpeg);
        // Movie 42 has a picture at place 3 only.
        QCOMPARE(get(QByteArray(Protocol::Path::AvailableThumbs) + "?movid=42").body, QByteArray("3"));
        QCOMPARE(get(QByteArray(Protocol::Path::ImageIdForMovie) + "?movid=42&ix=3").body, imageId);

        // Starts with the PNG signature.
        const QByteArray mini = QByteArray("\x89PNG\r\n\x1a\n", 8) + "small";
        // A small version of the image just stored, as type 1; only the owner's session may add
        // it.
        const QByteArray addMini = QByteArray(Protocol::Path::AddImageMini) + "?id=" + imageId + "&type=1";
        QCOMPARE(post(addMini + "&sid=" + other.sid, mini), 403);
        QCOMPARE(post(addMini + "&sid=" + owner.sid, mini), 200);
        QCOMPARE(get(QByteArray(Protocol::Path::ThumbForMovie) + "?type=1&movid=42&ix=3",
                     OnlineTransport::Kind::Bytes)
                     .body,
                 mini);
        // Type 2 was never sent, so it answers 404.
        QCOMPARE(get(QByteArray(Protocol::Path::ThumbForMovie) + "?type=2&movid=42&ix=3",
                     OnlineTransport::Kind::Bytes)
                     .status,
                 404);
        // The search shows the count of pictures.
        const auto found =
            get(QByteArray(Protocol::Path::SearchMovie) + "?sid=" + owner.sid + "&exact=1&id=42",
                OnlineTransport::Kind::Xml);
        QVERIFY(found.body.contains("<Thumb>1</Thumb>"));
    }

    void backupTravelsInPartsAndComesBackWhole() {
        QByteArray out;
        QCOMPARE(m_server->admin({QStringLiteral("add-user"), QStringLiteral("saver"), QStringLiteral("S"),
                                  QStringLiteral("s@example.org"), QStringLiteral("--activated")},
                                 "pw\n", &out),
                 0);
        const qsizetype at = out.indexOf("(code ");
        const QByteArray code = out.mid(at + 6, out.indexOf(')', at) - at - 6);
        const auto r = get(QByteArray(Protocol::Path::Login) + "?ver=v2.7.7&login=saver&pw=pw",
                           OnlineTransport::Kind::Xml);
        pugi::xml_document doc;
        QString error;
        QVERIFY(OnlineXml::parse(r.body, doc, &error));
        const QByteArray sid = doc.select_node("//sid").node().text().get();
        // Both the code and the session id are needed to prove the uploader.
        const QByteArray me = "uid=" + code + "&sid=" + sid;
        const QByteArray base = m_server->baseAddress().toLatin1();
        // final is 1 for a backup of one part, 0 for a part with more to come and -1 for the last
        // of several; size is the whole backup's length. Each body carries one byte more than
        // data, the "x", which size does not count.
        const auto upload = [&](const QByteArray& who, int part, int final, qint64 size,
                                const QByteArray& data) {
            return OnlineTransport::post(QUrl::fromEncoded(base + Protocol::Path::UploadFile + "?" + who +
                                                           "&type=KSB&part=" + QByteArray::number(part) +
                                                           "&final=" + QByteArray::number(final) +
                                                           "&size=" + QByteArray::number(size)),
                                         data + "x", OnlineTransport::Kind::Text)
                .status;
        };
        const auto check = [&](const QByteArray& who) {
            return get(QByteArray(Protocol::Path::CheckBackup) + "?" + who).body;
        };

        // Before set-supporter the user's code answers 0, and an unknown code answers NOTFOUND.
        QCOMPARE(get(QByteArray(Protocol::Path::CheckSupporter) + "?uid=" + code).body, QByteArray("0"));
        QCOMPARE(get(QByteArray(Protocol::Path::CheckSupporter) + "?uid=nobody").body,
                 QByteArray("NOTFOUND"));
        // Uploads need supporter status.
        QCOMPARE(upload(me, 1, 1, 3, "abc"), 403); // not a supporter yet
        QCOMPARE(m_server->admin({QStringLiteral("set-supporter"), QStringLiteral("saver")}), 0);
        QCOMPARE(get(QByteArray(Protocol::Path::CheckSupporter) + "?login=saver&pw=pw").body,
                 QByteArray("1"));

        QCOMPARE(check("uid=" + code), QByteArray("INVALID")); // the code alone proves nothing
        QCOMPARE(check(me), QByteArray("0"));
        // An upload that gives the code alone is refused as well.
        QCOMPARE(upload("uid=" + code, 1, 1, 3, "abc"), 403);

        // One byte more than a part holds, so the backup takes two parts: a full one and a single
        // byte.
        QByteArray data(Protocol::kBackupPartBytes + 1, Qt::Uninitialized);
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = char(i * 7 % 251);
        // Part 1 with final 0: the backup is not counted until its last part arrives.
        QCOMPARE(upload(me, 1, 0, data.size(), data.first(Protocol::kBackupPartBytes)), 200);
        QCOMPARE(check(me), QByteArray("0")); // not complete yet
        QCOMPARE(upload(me, 2, -1, data.size(), data.sliced(Protocol::kBackupPartBytes)), 200);
        // The answer reads parts, then total bytes: two parts and kBackupPartBytes + 1 bytes.
        QCOMPARE(check(me), QByteArray("2-50001"));
        // Login and password can stand in for uid and sid; with a wrong password the answer is
        // INVALID.
        QCOMPARE(check("login=saver&pw=pw"), QByteArray("2-50001"));
        QCOMPARE(check("login=saver&pw=wrong"), QByteArray("INVALID"));

        QByteArray back;
        for (int part : {1, 2}) {
            const auto p = get(QByteArray(Protocol::Path::GetFile) + "?" + me +
                                   "&type=KSB&part=" + QByteArray::number(part),
                               OnlineTransport::Kind::Bytes);
            QVERIFY(p.ok);
            // Each downloaded part begins with one byte that is not backup data; sliced(1) drops
            // it before the parts are joined.
            back += p.body.sliced(1);
        }
        QCOMPARE(back, data);

        // A final part whose bytes do not add up leaves the stored backup as it was.
        QCOMPARE(upload(me, 1, 1, 10, "short"), 400);
        QCOMPARE(check(me), QByteArray("2-50001"));
        // A single part of kBackupPartBytes + 1 bytes, declared with size 3, is refused as well.
        QCOMPARE(upload(me, 1, 1, 3, QByteArray(Protocol::kBackupPartBytes + 1, 'b')), 400);
    }

    // Two processes on one storage, as behind a load balancer: a session opened on one serves the
    // other, and one killed in the middle of a backup upload loses no part it acknowledged.
    void twoProcessesShareSessionsAndBackups() {
        // Both use one folder, so on PostgreSQL the folder's name hash leads them to the same
        // database.
        ServerProcess one(m_env.scratch(QStringLiteral("shared"))),
            two(m_env.scratch(QStringLiteral("shared")));
        QVERIFY2(one.start(), one.log().constData());
        QVERIFY2(two.start(), two.log().constData());
        QByteArray out;
        // The user is added through one process and made a supporter through the other, both on
        // the same storage.
        QCOMPARE(one.admin({QStringLiteral("add-user"), QStringLiteral("twin"), QStringLiteral("T"),
                            QStringLiteral("t@example.org"), QStringLiteral("--activated")},
                           "pw\n", &out),
                 0);
        QCOMPARE(two.admin({QStringLiteral("set-supporter"), QStringLiteral("twin")}), 0);
        const qsizetype at = out.indexOf("(code ");
        const QByteArray code = out.mid(at + 6, out.indexOf(')', at) - at - 6);
        const auto at1 = [&](const ServerProcess& s, const QByteArray& path, OnlineTransport::Kind kind) {
            return OnlineTransport::get(QUrl::fromEncoded(s.baseAddress().toLatin1() + path), kind);
        };
        pugi::xml_document doc;
        QString error;
        QVERIFY(OnlineXml::parse(at1(one, QByteArray(Protocol::Path::Login) + "?ver=v2.7.7&login=twin&pw=pw",
                                     OnlineTransport::Kind::Xml)
                                     .body,
                                 doc, &error));
        // The sid comes from a login on process one.
        const QByteArray me = "uid=" + code + "&sid=" + doc.select_node("//sid").node().text().get();
        // The search goes to process two; any answer without the no-connection marker shows that
        // the session is known there.
        const auto search = at1(two, QByteArray(Protocol::Path::SearchMovie) + "?" + me + "&title=zzzq",
                                OnlineTransport::Kind::Xml);
        QVERIFY(search.ok);
        QVERIFY2(!search.body.contains(Protocol::Marker::NoConnection), search.body.constData());

        const auto upload = [&](const ServerProcess& s, int part, int final, const QByteArray& data,
                                qint64 size) {
            return OnlineTransport::post(
                       QUrl::fromEncoded(s.baseAddress().toLatin1() + Protocol::Path::UploadFile + "?" + me +
                                         "&type=KSB&part=" + QByteArray::number(part) + "&final=" +
                                         QByteArray::number(final) + "&size=" + QByteArray::number(size)),
                       data + "x", OnlineTransport::Kind::Text)
                .status;
        };
        // Downloads parts 1 to parts and joins them, dropping the first byte of each part.
        const auto stored = [&](const ServerProcess& s, int parts) {
            QByteArray back;
            for (int part = 1; part <= parts; ++part)
                back += at1(s,
                            QByteArray(Protocol::Path::GetFile) + "?" + me +
                                "&type=KSB&part=" + QByteArray::number(part),
                            OnlineTransport::Kind::Bytes)
                            .body.sliced(1);
            return back;
        };
        const QByteArray first = "the first backup";
        // A complete one-part backup, which the interrupted upload must leave in place.
        QCOMPARE(upload(one, 1, 1, first, first.size()), 200);

        // Two full parts and 5 bytes, so three parts, the last one 5 bytes long.
        const qint64 size = 2 * Protocol::kBackupPartBytes + 5;
        QByteArray next(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < next.size(); ++i)
            next[i] = char(i * 13 % 253);
        const auto part = [&](int n) {
            // Part n is the n-th slice of kBackupPartBytes; mid() stops at the end, so part 3
            // holds the last 5 bytes.
            return next.mid((n - 1) * Protocol::kBackupPartBytes, Protocol::kBackupPartBytes);
        };
        // Parts 1 and 2 go to different processes, and both are acknowledged.
        QCOMPARE(upload(one, 1, 0, part(1), size), 200);
        QCOMPARE(upload(two, 2, 0, part(2), size), 200);
        // The last part reaches the first process only half, and the process dies.
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(one.port()));
        QVERIFY(socket.waitForConnected(5000));
        // The request promises 6 body bytes but sends only 3, so process one is still waiting for
        // the rest when it is killed.
        socket.write(QByteArray("POST ") + Protocol::Path::UploadFile + "?" + me +
                     "&type=KSB&part=3&final=-1&size=" + QByteArray::number(size) +
                     " HTTP/1.1\r\nHost: x\r\nContent-Length: 6\r\n\r\nabc");
        QVERIFY(socket.waitForBytesWritten(5000));
        one.stop();
        QVERIFY(!one.isRunning());

        // The unfinished upload has not replaced the stored backup: still one part, the first
        // backup's length.
        QCOMPARE(
            at1(two, QByteArray(Protocol::Path::CheckBackup) + "?" + me, OnlineTransport::Kind::Text).body,
            "1-" + QByteArray::number(first.size()));
        QCOMPARE(stored(two, 1), first);
        // Part 3 sent to process two completes the backup from the parts acknowledged before the
        // kill.
        QCOMPARE(upload(two, 3, -1, part(3), size), 200);
        QCOMPARE(
            at1(two, QByteArray(Protocol::Path::CheckBackup) + "?" + me, OnlineTransport::Kind::Text).body,
            "3-" + QByteArray::number(size));
        // The three parts read back must equal all 2 * kBackupPartBytes + 5 bytes.
        QCOMPARE(stored(two, 3), next);
    }

    void publishedMovieListIsShownAndDeleted() {
        QByteArray out;
        QCOMPARE(m_server->admin({QStringLiteral("add-user"), QStringLiteral("lister"), QStringLiteral("L"),
                                  QStringLiteral("l@example.org"), QStringLiteral("--activated")},
                                 "pw\n", &out),
                 0);
        const qsizetype at = out.indexOf("(code ");
        const QByteArray code = out.mid(at + 6, out.indexOf(')', at) - at - 6);
        const auto r = get(QByteArray(Protocol::Path::Login) + "?ver=v2.7.7&login=lister&pw=pw",
                           OnlineTransport::Kind::Xml);
        pugi::xml_document doc;
        QString error;
        QVERIFY(OnlineXml::parse(r.body, doc, &error));
        const QByteArray sid = doc.select_node("//sid").node().text().get();
        const QByteArray base = m_server->baseAddress().toLatin1();
        // The list goes in the Data block between [#start#] and [#end#], and the whole body is
        // scrambled by CryptFunc with the key pair given.
        const auto save = [&](const QByteArray& query, const QByteArray& items, Protocol::KeyPair keys) {
            const QByteArray body = Online::CryptFunc(
                "User=" + code + "[#qel#]Data={[#start#]" + items + "[#end#]}[#qel#]", keys);
            return OnlineTransport::post(QUrl::fromEncoded(base + Protocol::Path::SaveCollection + query),
                                         body, OnlineTransport::Kind::Text)
                .status;
        };
        // The public page of the user lister.
        const auto page = [&] {
            return QString::fromUtf8(
                get(QByteArray(Protocol::Path::UserPage) + "?lister", OnlineTransport::Kind::Bytes).body);
        };

        // Without a session 403; a malformed entry 400; correct items scrambled with the register
        // keys also 400.
        QCOMPARE(save("", "421003,99990012", Protocol::kCollectionKeys), 403); // no session
        QCOMPARE(save("?sid=" + sid, "4x1003", Protocol::kCollectionKeys), 400);
        QCOMPARE(save("?sid=" + sid, "421003,99990012", Protocol::kRegisterKeys), 400); // wrong scrambling
        // The first list shows the imported movie marked NEW and an entry #9999.
        QCOMPARE(save("?sid=" + sid, "421003,99990012", Protocol::kCollectionKeys), 200);
        QVERIFY(page().contains(QStringLiteral("Kalle's Hämnd</a> <b>NEW</b>")));
        QVERIFY(page().contains(QStringLiteral("#9999</a></li>")));

        // Sent again with sort and title options and two entries joined by [#,#]; the new list
        // replaces the old one, so #9999 is gone and Mein Titel comes before Zweiter.
        QCOMPARE(save("?sort=1&title=1&sid=" + sid, "0000042Mein Titel1003[#,#]0000002Zweiter0000",
                      Protocol::kCollectionKeys),
                 200);
        const QString titled = page();
        QVERIFY(titled.indexOf(QStringLiteral("Mein Titel")) > 0);
        QVERIFY(titled.indexOf(QStringLiteral("Mein Titel")) < titled.indexOf(QStringLiteral("Zweiter")));
        QVERIFY(!titled.contains(QStringLiteral("#9999")));
        // The statistics page counts lister with two entries.
        QVERIFY(
            QString::fromUtf8(
                get(QByteArray(Protocol::Path::StatsPage) + "?viewall=5", OnlineTransport::Kind::Bytes).body)
                .contains(QStringLiteral("lister (2)")));

        // The delete request carries only the user, scrambled with the delete keys, and it too
        // needs a session.
        const QByteArray remove =
            Online::CryptFunc("User=" + code + "[#qel#]", Protocol::kDeleteCollectionKeys);
        QCOMPARE(OnlineTransport::post(QUrl::fromEncoded(base + Protocol::Path::DeleteCollection), remove,
                                       OnlineTransport::Kind::Text)
                     .status,
                 403);
        QCOMPARE(
            OnlineTransport::post(QUrl::fromEncoded(base + Protocol::Path::DeleteCollection + "?sid=" + sid),
                                  remove, OnlineTransport::Kind::Text)
                .status,
            200);
        QVERIFY(!page().contains(QStringLiteral("Zweiter")));
    }

    void movieDataUploadRefusesWithoutProofOrWithMalformedData_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("fields"); // "%C" stands for the uploader's code
        QTest::addColumn<bool>("scrambled");
        QTest::addColumn<int>("status");
        // A complete new-movie record named Dup from 2000, with empty lists; each row below
        // changes one part of it.
        const QByteArray good =
            "ZEMAbID=[#qel#]IMDbID=[#qel#]Name=Dup[#qel#]UPC=[#qel#]EraseUPC=0[#qel#]"
            "AddNew=1[#qel#]Genres={[#start#][#end#]}[#qel#]Credits={[#start#][#end#]}[#qel#]"
            "Year=2000[#qel#]Runtime=[#qel#]Tagline=[#qel#]Contrib=%C[#qel#]"
            "Act={[#start#][#end#]}[#qel#]";
        // In rows with %S, the account's session is filled in at run time.
        QTest::newRow("no session") << QByteArray() << good << true << 403;
        // Login and password as proof, but with a wrong password.
        QTest::newRow("wrong password") << QByteArray("?login=refused&pw=no") << good << true << 403;
        // A session that ended is answered with the marker (status 200), so the client logs in again.
        QTest::newRow("ended session") << QByteArray("?sid=0123456789abcdef") << good << true << 200;
        QTest::newRow("not scrambled") << QByteArray("?sid=%S") << good << false << 400;
        // A year with a letter in it is refused, and so is a runtime with text after the number.
        QTest::newRow("year") << QByteArray("?sid=%S") << QByteArray(good).replace("Year=2000", "Year=20x0")
                              << true << 400;
        QTest::newRow("runtime") << QByteArray("?sid=%S")
                                 << QByteArray(good).replace("Runtime=", "Runtime=95 min") << true << 400;
        // A credit entry that lacks its closing @ is refused, and so is a credit of type 99.
        QTest::newRow("open credit") << QByteArray("?sid=%S")
                                     << QByteArray(good).replace("Credits={[#start#]",
                                                                 "Credits={[#start#]@Ann@1@nm1")
                                     << true << 400;
        QTest::newRow("credit type") << QByteArray("?sid=%S")
                                     << QByteArray(good).replace("Credits={[#start#]",
                                                                 "Credits={[#start#]@Ann@99@@")
                                     << true << 400;
        // AddNew=0 names an existing movie, but no movie has online id 0999999.
        QTest::newRow("unknown movie")
            << QByteArray("?sid=%S")
            << QByteArray(good).replace("AddNew=1", "AddNew=0").replace("ZEMAbID=", "ZEMAbID=0999999") << true
            << 400;
        QTest::newRow("no title") << QByteArray("?sid=%S") << QByteArray(good).replace("Name=Dup", "Name=")
                                  << true << 400;
    }
    void movieDataUploadRefusesWithoutProofOrWithMalformedData() {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, fields);
        QFETCH(bool, scrambled);
        QFETCH(int, status);
        // Static, so the account is made on the first row and reused by the others.
        static const Account me = account(QStringLiteral("refused"));
        QVERIFY(!me.sid.isEmpty());
        // The placeholders are filled in now that the code and sid are known.
        fields.replace("%C", me.code);
        query.replace("%S", me.sid);
        const QByteArray body = scrambled ? Online::CryptFunc(fields, Protocol::kSaveMovieKeys) : fields;
        QCOMPARE(post(Protocol::Path::SaveMovieData + query, body), status);
        // Whatever the status, no movie called Dup from 2000 may exist afterwards; the
        // ended-session row gets 200 yet stores nothing.
        QCOMPARE(
            get(QByteArray(Protocol::Path::GetOnlineId) + "?uid=" + me.code + "&year=2000&name=Dup").body,
            QByteArray("NOTFOUND"));
    }

    void movieDataIsSavedAndFetchedBack() {
        const Account me = account(QStringLiteral("editor"));
        QVERIFY(!me.sid.isEmpty());
        const QByteArray fetch = QByteArray(Protocol::Path::GetMovieForEdit) + "?sid=" + me.sid;

        // The imported movie as the comparison reads it.
        QCOMPARE(first(xml(QByteArray(Protocol::Path::GetMovieForEdit) + "?sid=x&id=42"), "//Movie/ID"),
                 QString::fromLatin1(Protocol::Marker::NoConnection));
        // The id may be sent with its leading zeros.
        auto doc = xml(fetch + "&id=0000042");
        QCOMPARE(first(doc, "//Movie/Name"), QStringLiteral("Kalle''s Hämnd"));
        QCOMPARE(first(doc, "//Movie/UPC/UPCItem/UPCName"), QStringLiteral("012345678905"));
        QCOMPARE(first(doc, "//Movie/Genres/Genre/GenID"), QStringLiteral("7"));
        QCOMPARE(first(doc, "//Movie/Genres/Genre/GenName"), QStringLiteral("Documentary"));
        QCOMPARE(first(doc, "//Movie/Credits/Credit/CreditName"), QStringLiteral("Åsa Berg"));
        QCOMPARE(first(doc, "//Movie/Cast/CastItem/CastName"), QStringLiteral("Bo Ek"));
        // Year and title together find the movie, with title case ignored; with the wrong year the
        // same title is not found.
        QCOMPARE(first(xml(fetch + "&year=1999&name=kalle's%20h%E4mnd"), "//Movie/ID"), QStringLiteral("42"));
        QCOMPARE(first(xml(fetch + "&year=2000&name=kalle's%20h%E4mnd"), "//Movie/ID"),
                 QString::fromLatin1(Protocol::Marker::TitleNotFound));

        // A new movie, with an "&" in its title and the user's own genre 100 (not the service's).
        const auto upload = [&](const QByteArray& fields) {
            return post(
                QByteArray(Protocol::Path::SaveMovieData) + "?sid=" + me.sid,
                Online::CryptFunc(fields + "Contrib=" + me.code + "[#qel#]", Protocol::kSaveMovieKeys));
        };
        // In the title, {AND} stands for "&", which comes back as Fish & Chips; genres are
        // @-separated ids, and each credit gives name, type and IMDb id between @ signs.
        QCOMPARE(upload("ZEMAbID=[#qel#]IMDbID=tt0000009[#qel#]Name=Fish {AND} Chips[#qel#]UPC=111[#qel#]"
                        "EraseUPC=0[#qel#]AddNew=1[#qel#]Genres={[#start#]@5@@100@@7@[#end#]}[#qel#]"
                        "Credits={[#start#]@Ann O'Hara@1@nm0000009@@Bob Lind@2@@[#end#]}[#qel#]"
                        "Year=2001[#qel#]Runtime=95[#qel#]Tagline=Fried & <crisp>[#qel#]"
                        "Act={[#start#]@Cid Ros@The \"Chef\"@@[#end#]}[#qel#]"),
                 200);
        const QByteArray lookUp = QByteArray(Protocol::Path::GetOnlineId) + "?uid=" + me.code;
        // The uploader's code with year and title gives the new online id, which must exceed the
        // imported 42.
        const QByteArray id = get(lookUp + "&year=2001&name=Fish%20{AND}%20Chips").body;
        QVERIFY2(id.toLongLong() > 42, id.constData());
        QCOMPARE(get(lookUp + "&year=2002&name=Fish%20{AND}%20Chips").body, QByteArray("NOTFOUND"));
        QCOMPARE(get(QByteArray(Protocol::Path::GetOnlineId) + "?uid=nobody&year=2001&name=Fish").body,
                 QByteArray("INVALID"));

        doc = xml(fetch + "&year=2001&name=fish%20{AND}%20chips");
        QCOMPARE(first(doc, "//Movie/ID"), QString::fromLatin1(id));
        QCOMPARE(first(doc, "//Movie/Name"), QStringLiteral("Fish & Chips"));
        QCOMPARE(first(doc, "//Movie/Runtime"), QStringLiteral("95"));
        QCOMPARE(first(doc, "//Movie/IMDb"), QStringLiteral("tt0000009"));
        QCOMPARE(first(doc, "//Movie/Tagline"), QStringLiteral("Fried & <crisp>"));
        QStringList genres;
        for (const auto& g : doc.select_nodes("//Movie/Genres/Genre/GenName"))
            genres << OnlineXml::text(g.node());
        // Genre 100 is the user's own and does not come back; only the service's genres are named.
        QCOMPARE(genres, (QStringList{QStringLiteral("Comedy"), QStringLiteral("Documentary")}));
        QCOMPARE(int(doc.select_nodes("//Movie/Credits/Credit").size()), 2);
        QCOMPARE(first(doc, "//Movie/Credits/Credit/CreditName"), QStringLiteral("Ann O'Hara"));
        // Ann O'Hara, sent with credit type 1, reads back as Directed by.
        QCOMPARE(first(doc, "//Movie/Credits/Credit/TypeName"), QStringLiteral("Directed by"));
        QCOMPARE(first(doc, "//Movie/Credits/Credit/IMDbID"), QStringLiteral("nm0000009"));
        QCOMPARE(first(doc, "//Movie/Cast/CastItem/Role"), QStringLiteral("The \"Chef\""));
        QCOMPARE(first(doc, "//Movie/UPC/UPCItem/UPCName"), QStringLiteral("111"));

        // A change that erases the UPCs, drops the credits and moves the year.
        const QByteArray id7 = id.rightJustified(7, '0');
        // AddNew=0 with that id changes the movie: EraseUPC=1 drops 111 before 222 is added, the
        // empty Credits remove both credits, and the year moves to 2002.
        QCOMPARE(upload("ZEMAbID=" + id7 +
                        "[#qel#]IMDbID=tt0000009[#qel#]Name=Fish {AND} Chips[#qel#]UPC=222[#qel#]"
                        "EraseUPC=1[#qel#]AddNew=0[#qel#]Genres={[#start#]@5@[#end#]}[#qel#]"
                        "Credits={[#start#][#end#]}[#qel#]Year=2002[#qel#]Runtime=[#qel#]Tagline=[#qel#]"
                        "Act={[#start#]@Cid Ros@Chef@@[#end#]}[#qel#]"),
                 200);
        doc = xml(fetch + "&id=" + id7);
        QCOMPARE(first(doc, "//Movie/Year"), QStringLiteral("2002"));
        QCOMPARE(int(doc.select_nodes("//Movie/UPC/UPCItem").size()), 1);
        QCOMPARE(first(doc, "//Movie/UPC/UPCItem/UPCName"), QStringLiteral("222"));
        QCOMPARE(int(doc.select_nodes("//Movie/Credits/Credit").size()), 0);
        QCOMPARE(first(doc, "//Movie/Cast/CastItem/Role"), QStringLiteral("Chef"));
        // The search finds the new movie by a part of its title.
        QVERIFY(get(QByteArray(Protocol::Path::SearchMovie) + "?sid=" + me.sid + "&exact=0&title=chips",
                    OnlineTransport::Kind::Xml)
                    .body.contains("<ID>" + id + "</ID>"));

        // The contributors' pages count the new movie, the change and the two UPCs (one erased).
        for (const auto& [view, entry] :
             {std::pair{"1", "editor (1)"}, {"2", "editor (1)"}, {"3", "editor (1)"}}) {
            const QString page = QString::fromUtf8(
                get(QByteArray(Protocol::Path::StatsPage) + "?viewall=" + view, OnlineTransport::Kind::Bytes)
                    .body);
            QVERIFY2(page.contains(QLatin1String(entry)), qPrintable(page));
        }
    }

    void statisticsPagesEscapeNames() {
        // A login made of HTML markup and an ampersand.
        const Account odd = account(QStringLiteral("<b>x&y</b>"));
        QVERIFY(!odd.sid.isEmpty());
        const QByteArray fields =
            "ZEMAbID=[#qel#]IMDbID=[#qel#]Name=Odd[#qel#]UPC=333[#qel#]EraseUPC=0[#qel#]"
            "AddNew=1[#qel#]Genres={[#start#][#end#]}[#qel#]Credits={[#start#][#end#]}[#qel#]"
            "Year=1990[#qel#]Runtime=[#qel#]Tagline=[#qel#]Contrib=" +
            odd.code + "[#qel#]Act={[#start#][#end#]}[#qel#]";
        // The login and password prove the uploader as a session does.
        QCOMPARE(post(QByteArray(Protocol::Path::SaveMovieData) + "?login=%3Cb%3Ex%26y%3C/b%3E&pw=pw",
                      Online::CryptFunc(fields, Protocol::kSaveMovieKeys)),
                 200);
        const QString page = QString::fromUtf8(
            get(QByteArray(Protocol::Path::StatsPage) + "?viewall=3", OnlineTransport::Kind::Bytes).body);
        // The name appears with <, > and & escaped, and never as live markup.
        QVERIFY2(page.contains(QStringLiteral("&lt;b&gt;x&amp;y&lt;/b&gt; (1)")), qPrintable(page));
        QVERIFY(!page.contains(QStringLiteral("<b>x")));
    }

    void alternativeTitlesAreSavedChangedAndDeleted() {
        const Account me = account(QStringLiteral("akaeditor"));
        QVERIFY(!me.sid.isEmpty());
        // Movie 2's online id, padded to seven digits as SaveAka and GetAka take it.
        const QByteArray movie = first(xml(QByteArray(Protocol::Path::SearchMovie) + "?sid=" + me.sid +
                                           "&exact=1&title=second%20film"),
                                       "//Movie/ID")
                                     .toLatin1()
                                     .rightJustified(7, '0');
        const QByteArray list = QByteArray(Protocol::Path::GetAka) + "?uid=" + me.code + "&id=";
        // With no alternative titles yet, the ID element holds the not-found marker.
        QCOMPARE(first(xml(list + movie), "//Movie/ID"),
                 QString::fromLatin1(Protocol::Marker::TitleNotFound));
        // GetAka refuses an unknown uid with 403.
        QCOMPARE(
            get(QByteArray(Protocol::Path::GetAka) + "?uid=nobody&id=" + movie, OnlineTransport::Kind::Xml)
                .status,
            403);

        // The fields, followed by the user's code, are scrambled with the AKA keys.
        const auto save = [&](const QByteArray& query, const QByteArray& fields) {
            return post(Protocol::Path::SaveAka + query,
                        Online::CryptFunc(fields + "User=" + me.code + "[#qel#]", Protocol::kSaveAkaKeys));
        };
        const QByteArray sid = "?sid=" + me.sid;
        // No session brings 403; country 246 and the unknown movie 0999999 bring 400; country 245
        // is accepted and named Zimbabwe.
        QCOMPARE(save("", "New=1[#qel#]AKAID=0[#qel#]MovID=" + movie +
                              "[#qel#]AKA=Zweiter Film[#qel#]CID=245[#qel#]"),
                 403);
        QCOMPARE(save(sid, "New=1[#qel#]AKAID=0[#qel#]MovID=" + movie +
                               "[#qel#]AKA=Zweiter Film[#qel#]CID=246[#qel#]"),
                 400);
        QCOMPARE(
            save(sid, "New=1[#qel#]AKAID=0[#qel#]MovID=0999999[#qel#]AKA=Zweiter Film[#qel#]CID=1[#qel#]"),
            400);
        QCOMPARE(save(sid, "New=1[#qel#]AKAID=0[#qel#]MovID=" + movie +
                               "[#qel#]AKA=Zweiter Film[#qel#]CID=245[#qel#]"),
                 200);
        auto doc = xml(list + movie);
        QCOMPARE(first(doc, "//Movie/AKA/AKAItem/AKAName"), QStringLiteral("Zweiter Film"));
        QCOMPARE(first(doc, "//Movie/AKA/AKAItem/CountryID"), QStringLiteral("245"));
        QCOMPARE(first(doc, "//Movie/AKA/AKAItem/CountryName"), QStringLiteral("Zimbabwe"));
        const QByteArray akaId = first(doc, "//Movie/AKA/AKAItem/AKAID").toLatin1();
        QVERIFY(!akaId.isEmpty());
        // The search answers ids without padding, so the padded id is turned back into a number
        // for the comparison.
        const auto search = [&](const QByteArray& title) {
            return get(QByteArray(Protocol::Path::SearchMovie) + "?sid=" + me.sid + "&exact=0&title=" + title,
                       OnlineTransport::Kind::Xml)
                .body.contains("<ID>" + QByteArray::number(movie.toLongLong()) + "</ID>");
        };
        QVERIFY(search("zweiter"));

        // Replaced: a new title, the blank country; only this movie's titles can be replaced.
        QCOMPARE(save(sid, "New=0[#qel#]AKAID=" + akaId +
                               "[#qel#]MovID=0000042[#qel#]AKA=Anderer Film[#qel#]CID=0[#qel#]"),
                 400);
        // \xF4 is a Latin-1 byte; it is stored and shown as ô, and country 55 reads as Côte
        // d'Ivoire.
        QCOMPARE(save(sid, "New=0[#qel#]AKAID=" + akaId + "[#qel#]MovID=" + movie +
                               "[#qel#]AKA=C\xF4te Film[#qel#]CID=55[#qel#]"),
                 200);
        doc = xml(list + movie);
        QCOMPARE(int(doc.select_nodes("//Movie/AKA/AKAItem").size()), 1);
        QCOMPARE(first(doc, "//Movie/AKA/AKAItem/AKAName"), QStringLiteral("Côte Film"));
        QCOMPARE(first(doc, "//Movie/AKA/AKAItem/CountryName"), QStringLiteral("Côte d'Ivoire"));
        // The search follows the change: the old title is no longer found and the new one is, with
        // %F4 as ô.
        QVERIFY(!search("zweiter"));
        QVERIFY(search("c%F4te"));

        const auto remove = [&](const QByteArray& query, const QByteArray& id, Protocol::KeyPair keys) {
            return post(Protocol::Path::DeleteAka + query,
                        Online::CryptFunc("User=" + me.code + "[#qel#]AKAID=" + id + "[#qel#]", keys));
        };
        QCOMPARE(remove("", akaId, Protocol::kDeleteAkaKeys), 403);
        // A delete scrambled with the save keys is refused; a second delete of the same id finds
        // nothing and answers 404.
        QCOMPARE(remove(sid, akaId, Protocol::kSaveAkaKeys), 400);
        QCOMPARE(remove(sid, akaId, Protocol::kDeleteAkaKeys), 200);
        QCOMPARE(remove(sid, akaId, Protocol::kDeleteAkaKeys), 404);
        QCOMPARE(first(xml(list + movie), "//Movie/ID"),
                 QString::fromLatin1(Protocol::Marker::TitleNotFound));
        QVERIFY(!search("c%F4te"));
    }

    void discardedMovieIsRefusedForSendingData() {
        const Account me = account(QStringLiteral("discarder"));
        QVERIFY(!me.sid.isEmpty());
        const QByteArray id = first(xml(QByteArray(Protocol::Path::SearchMovie) + "?sid=" + me.sid +
                                        "&exact=1&title=second%20film"),
                                    "//Movie/ID")
                                  .toLatin1();
        QVERIFY(!id.isEmpty());
        // discard takes the id as the search gives it; an id that no movie has makes it exit with
        // 2.
        QCOMPARE(m_server->admin({QStringLiteral("discard"), QString::fromLatin1(id)}), 0);
        QCOMPARE(m_server->admin({QStringLiteral("discard"), QStringLiteral("999999")}), 2);
        // A discarded movie gets its own marker when fetched for editing, and the year and title
        // lookup no longer finds it.
        QCOMPARE(first(xml(QByteArray(Protocol::Path::GetMovieForEdit) + "?sid=" + me.sid + "&id=" + id),
                       "//Movie/ID"),
                 QString::fromLatin1(Protocol::Marker::TitleDiscarded));
        QCOMPARE(
            get(QByteArray(Protocol::Path::GetOnlineId) + "?uid=" + me.code + "&year=2004&name=Second%20Film")
                .body,
            QByteArray("NOTFOUND"));
        const QByteArray change =
            "ZEMAbID=" + id +
            "[#qel#]IMDbID=[#qel#]Name=Second Film[#qel#]UPC=[#qel#]"
            "EraseUPC=0[#qel#]AddNew=0[#qel#]Genres={[#start#][#end#]}[#qel#]"
            "Credits={[#start#][#end#]}[#qel#]Year=2004[#qel#]Runtime=[#qel#]Tagline=[#qel#]"
            "Contrib=" +
            me.code + "[#qel#]Act={[#start#][#end#]}[#qel#]";
        // Changes to a discarded movie are refused with 400.
        QCOMPARE(post(QByteArray(Protocol::Path::SaveMovieData) + "?sid=" + me.sid,
                      Online::CryptFunc(change, Protocol::kSaveMovieKeys)),
                 400);
        // A trailing 0 undoes the discard, and the lookup finds the movie again.
        QCOMPARE(m_server->admin({QStringLiteral("discard"), QString::fromLatin1(id), QStringLiteral("0")}),
                 0);
        QCOMPARE(
            get(QByteArray(Protocol::Path::GetOnlineId) + "?uid=" + me.code + "&year=2004&name=Second%20Film")
                .body,
            id);
    }

    void dataOfTheFirstVersionIsMigrated() {
        // A folder of its own, holding a database in the first schema with version 1 in meta.
        const QString folder = m_env.scratch(QStringLiteral("version1"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/kestrova-server.db");
        // The uid that the old user row carries, as the server encodes user id 1.
        const QByteArray code = Online::EncodeUserID(1);
        {
            // The block closes the SQLite file before any server or migration opens it.
            Database db;
            Database::Options o;
            o.create = true;
            o.exclusive = false;
            db.open(file, o);
            db.executeScript(QString::fromLatin1(kFirstSchema));
            db.execute(QStringLiteral("INSERT INTO meta(key, value) VALUES('schema', '1')"));
            db.execute(QStringLiteral("INSERT INTO users(id, login, pwhash, uid, activated, created) "
                                      "VALUES(1, 'old', 'x', ?, 1, 0)"),
                       {QString::fromLatin1(code)});
            // Movie 7 with an alternative title that has no country, and a UPC; these rows must
            // survive the upgrade.
            db.execute(QStringLiteral("INSERT INTO movies(id, title, title_fold, year) "
                                      "VALUES(7, 'Old Film', 'old film', '1950')"));
            db.execute(QStringLiteral("INSERT INTO movie_akas(movie_id, name, name_fold) "
                                      "VALUES(7, 'Alter Film', 'alter film')"));
            db.execute(QStringLiteral("INSERT INTO movie_upcs(movie_id, upc) VALUES(7, '999')"));
        }
        // On PostgreSQL the constructor creates or finds the folder's database, which is still
        // empty.
        ServerProcess old(folder);
        if (ServerProcess::onPostgres()) {
            // The old household data go to PostgreSQL whole, and the server answers from there.
            QByteArray out;
            // Copies the SQLite file into that database; a second run must refuse, because the
            // target now holds rows.
            QCOMPARE(old.admin({QStringLiteral("migrate"), QStringLiteral("--from"),
                                QStringLiteral("sqlite:") + file, QStringLiteral("--to"), old.storage()},
                               {}, &out),
                     0);
            QVERIFY2(out.contains("rows copied"), out.constData());
            QVERIFY(old.admin({QStringLiteral("migrate"), QStringLiteral("--from"),
                               QStringLiteral("sqlite:") + file, QStringLiteral("--to"), old.storage()},
                              {}, &out) != 0);
            QVERIFY2(out.contains("not empty"), out.constData());
        }
        // On SQLite the server opens the old file itself; either way it must answer from the old
        // data.
        QVERIFY2(old.start(), old.log().constData());
        const auto r =
            OnlineTransport::get(QUrl::fromEncoded(old.baseAddress().toLatin1() + Protocol::Path::GetAka +
                                                   "?uid=" + code + "&id=7"),
                                 OnlineTransport::Kind::Xml);
        pugi::xml_document doc;
        QString error;
        QVERIFY2(r.ok && OnlineXml::parse(r.body, doc, &error), r.body.constData());
        QCOMPARE(first(doc, "//Movie/AKA/AKAItem/AKAName"), QStringLiteral("Alter Film"));
        // The old alternative title was written without a country and reads back with country 0;
        // it is also given an AKAID.
        QCOMPARE(first(doc, "//Movie/AKA/AKAItem/CountryID"), QStringLiteral("0"));
        QVERIFY(first(doc, "//Movie/AKA/AKAItem/AKAID").toInt() > 0);
        old.stop();

        // After the stop, the storage holds the current schema version, and the old UPC is kept
        // with no user.
        const auto db = ServerDb::open(old.storage());
        QCOMPARE(db->scalar(QStringLiteral("SELECT value FROM meta WHERE key = 'schema'")).toString(),
                 QString::number(ServerStore::kSchemaVersion));
        QCOMPARE(db->scalar(QStringLiteral(
                                "SELECT count(*) FROM movie_upcs WHERE upc = '999' AND user_id IS NULL"))
                     .toInt(),
                 1);
        // Ids go on after the copied ones.
        QVERIFY(
            db->scalar(QStringLiteral("INSERT INTO movies(title, title_fold) VALUES('N', 'n') RETURNING id"))
                .toLongLong() > 7);
    }

    void oldClientIsToldToUpgrade() {
        // v2.7.6 is older than the v2.7.7 the other logins send; the credentials do not matter
        // here.
        const auto r =
            get(QByteArray(Protocol::Path::Login) + "?ver=v2.7.6&login=a&pw=b", OnlineTransport::Kind::Xml);
        QVERIFY(r.body.contains(Protocol::Marker::UpgradeNeeded));
    }

    void cleanupTestCase() {
        // m_server is null when initTestCase skipped the suite.
        if (!m_server)
            return;
        m_server->stop();
        QVERIFY(!m_server->isRunning());
    }
};

QTEST_GUILESS_MAIN(tst_Server)
#include "tst_Server.moc"

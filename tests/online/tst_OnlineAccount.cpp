/*
 * Drives the account functions end to end against a real server process on loopback: registration,
 * activation, verifying and storing a login, session logins, reminders and removal of the stored
 * data. One server serves all tests, and each test registers its own logins and e-mail addresses.
 * Before every test, init points the client at that server and resets the transport timeouts.
 * Tests that need answers the real server never gives point the client at a FixedAnswerServer
 * instead, which replies to each request with one fixed body or stays silent. Stored passwords go
 * to a MemoryKeyring set for the whole run; one test swaps in a keyring that refuses everything.
 */
#include "ServerProcess.h"

#include "online/Encoders.h"
#include "online/OnlineAccount.h"
#include "online/OnlineTestTools.h"
#include "online/OnlineTransport.h"
#include "online/OnlineXml.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "online/SessionCall.h"
#include "store/Settings.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace kestrova;

using namespace OnlineAccount;

namespace {

// A stand-in service on 127.0.0.1: answers every request with one fixed body, or never answers.
class FixedAnswerServer : public QTcpServer {
public:
    // Listens on a port the system picks and gathers the bytes of every request into one buffer.
    // Passing nullopt as body gives a server that never replies, which the timeout test uses.
    explicit FixedAnswerServer(std::optional<QByteArray> body) : m_body(std::move(body)) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                m_held.append(s);
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_requests += s->readAll();
                    // Replies only once the header terminator has arrived; a request body, if any,
                    // is not waited for. With no body configured it keeps reading and never
                    // answers.
                    if (!m_body || !m_requests.contains("\r\n\r\n"))
                        return;
                    // Content-Length matches the body, and Connection: close plus the disconnect
                    // end the exchange, so the client does not wait for more data.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: "
                             "close\r\nContent-Length: " +
                             QByteArray::number(m_body->size()) + "\r\n\r\n" + *m_body);
                    s->disconnectFromHost();
                });
            }
        });
        // Port 0 lets the system choose a free port; address() reads it back through serverPort().
        listen(QHostAddress::LocalHost, 0);
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    // Holds every byte received on any connection; the input-check test relies on it staying
    // empty.
    const QByteArray& requests() const { return m_requests; }

private:
    std::optional<QByteArray> m_body;
    QByteArray m_requests;
    QList<QTcpSocket*> m_held;
};

// A title search with the current session: the first "ID" of the answer.
QString searchFirstId() {
    QString error;
    ServiceRequest r(Protocol::Path::SearchMovie);
    r.value("sid", OnlineSession::SessionID, QStringLiteral("session"))
        .raw("exact", "0")
        .value("title", QStringLiteral("x"), QStringLiteral("title"));
    // Returns the error text instead of an id when the URL cannot be built, so a comparison
    // against a marker then fails with that text shown.
    const auto url = r.url(&error);
    if (!url)
        return error;
    const auto reply = OnlineTransport::get(*url, OnlineTransport::Kind::Xml);
    pugi::xml_document doc;
    // reply.error and error are joined, and whichever step failed supplies the text.
    if (!reply.ok || !OnlineXml::parse(reply.body, doc, &error))
        return reply.error + error;
    // With a live session the server answers the title x with a marker in the first ID. An expired
    // session puts a different marker there, which is how the test tells the two cases apart.
    return OnlineXml::text(doc.select_node("//Movie/ID").node());
}

} // namespace

class tst_OnlineAccount : public QObject {
    Q_OBJECT

    TestEnvironment m_env;
    std::unique_ptr<ServerProcess> m_server;

    // Runs a server admin command with optional standard input; every caller expects exit code 0.
    int admin(const QStringList& args, const QByteArray& input = {}) { return m_server->admin(args, input); }

    // Registers with a fixed name containing non-ASCII letters, and uses the password as its own
    // confirmation. A failed QVERIFY or QCOMPARE here returns from this helper only: the failure
    // is recorded, but the calling test goes on.
    void registerAccount(const QString& login, const QString& password, const QString& email) {
        const Result r = Register(QStringLiteral("Åsa Öberg"), email, login, password, password);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(
            r.message,
            QStringLiteral(
                "ZEMAb registration sent.\r\nYou will receive an e-mail shortly with an activation link."));
    }

private slots:
    void initTestCase() {
        // Without the server program the whole class is skipped, since QSKIP in initTestCase skips
        // every test.
        if (const QString why = ServerProcess::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        setKeyring(std::make_unique<MemoryKeyring>());
        m_server = std::make_unique<ServerProcess>(m_env.scratch(QStringLiteral("data")));
        QVERIFY2(m_server->start(), m_server->log().constData());
    }

    void init() {
        // Some tests point at a FixedAnswerServer or change the timeouts, and leave that state
        // behind; it is reset here before each test.
        useService(m_server->baseAddress());
        OnlineTransport::defaults() = OnlineTransport::Timeouts{};
    }

    void accountEndToEnd() {
        // The login and password carry &, #, + and spaces, which need escaping in a URL, plus é,
        // which is outside ASCII.
        const QString login = QStringLiteral("Kalle & #+ é");
        const QString password = QStringLiteral("p&ss #1+ é");
        const QString email = QStringLiteral("asa@example.org");
        registerAccount(login, password, email);

        // The same login again: from the same address it may be sent again, from another not.
        QCOMPARE(Register(QStringLiteral("X"), QStringLiteral("other@example.org"), login, password, password)
                     .message,
                 QStringLiteral("Login already in use by another user. Please choose another."));
        // Before activation the login is refused, and nothing is stored.
        QCOMPARE(VerifyAndSave(login, password).message,
                 QStringLiteral("This account has not yet been activated."));
        QVERIFY(!ReadUserLogin().exists);

        QCOMPARE(admin({QStringLiteral("activate"), login}), 0);
        // A password that differs only in e versus é must fail, which shows the non-ASCII
        // character reaches the server as typed.
        QCOMPARE(VerifyAndSave(login, QStringLiteral("p&ss #1+ e")).message,
                 QStringLiteral("Wrong login and/or password."));
        const Result saved = VerifyAndSave(login, password);
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QCOMPARE(saved.message, QStringLiteral("Login information added."));
        QCOMPARE(Register(QStringLiteral("X"), email, login, password, password).message,
                 QStringLiteral("You have already activated an account with this login name."));

        // Every character arrived as typed: the name and address came back, and the login works.
        const Stored stored = ReadUserLogin();
        QVERIFY(stored.exists);
        QCOMPARE(stored.login, login);
        QCOMPARE(stored.password, password);
        QCOMPARE(stored.name, QStringLiteral("Åsa Öberg"));
        QCOMPARE(stored.email, email);
        // A stored login also leaves a user code.
        QVERIFY(!userCode().isEmpty());
        // No password in the settings file.
        QFile conf(Settings::filePath());
        QVERIFY(conf.open(QIODevice::ReadOnly));
        QVERIFY(!conf.readAll().contains("p&ss"));

        // With a stored login this logs in as that user. The argument decides whether the guest
        // account may be used when nothing is stored, as the end of this test shows.
        Login l = ZEMAbLogin(false);
        QVERIFY2(l.ok, qPrintable(l.error));
        QVERIFY(!l.guest);
        QVERIFY(!OnlineSession::SessionID.isEmpty());
        QVERIFY(!OnlineSession::IsSupporter);
        QCOMPARE(admin({QStringLiteral("set-supporter"), login}), 0);
        // The supporter flag is read at login, so it changes only after logging in again.
        QVERIFY(ZEMAbLogin(false).ok);
        QVERIFY(OnlineSession::IsSupporter);

        // An expired session is told apart, and a new login opens another.
        QCOMPARE(searchFirstId(), QString::fromLatin1(Protocol::Marker::TitleNotFound));
        QCOMPARE(admin({QStringLiteral("expire-sessions")}), 0);
        QCOMPARE(searchFirstId(), QString::fromLatin1(Protocol::Marker::NoConnection));
        QVERIFY(ZEMAbLogin(false).ok);
        QCOMPARE(searchFirstId(), QString::fromLatin1(Protocol::Marker::TitleNotFound));

        // A changed password on the server: the stored one no longer logs in.
        QCOMPARE(admin({QStringLiteral("set-password"), login}, "another\n"), 0);
        // The stored password no longer matches the server's, and the failure is flagged as
        // incorrect.
        l = ZEMAbLogin(true);
        QVERIFY(!l.ok);
        QVERIFY(l.incorrect);

        QCOMPARE(ForgotPassword(email).message,
                 QStringLiteral("You will receive an e-mail shortly with your login information."));
        QCOMPARE(ForgotPassword(QStringLiteral("nobody@example.org")).message,
                 QStringLiteral("That e-mail address could not be found in ZEMAb."));

        // RemoveInfo clears the stored login, the user code and the open session; it returns false
        // when there is nothing left to remove.
        QVERIFY(RemoveInfo());
        QVERIFY(!ReadUserLogin().exists);
        QVERIFY(userCode().isEmpty());
        QVERIFY(OnlineSession::SessionID.isEmpty());
        QVERIFY(!RemoveInfo());

        // Without a stored login: the guest account, where allowed.
        l = ZEMAbLogin(true);
        QVERIFY2(l.ok, qPrintable(l.error));
        QVERIFY(l.guest);
        QVERIFY(!ZEMAbLogin(false).ok);
    }

    // A session request logs in when no session is open, and after the server dropped the session
    // logs in once more and repeats the same request.
    void sessionCallLogsInAgainOnce() {
        const QString login = QStringLiteral("relogin");
        registerAccount(login, QStringLiteral("pw"), QStringLiteral("relogin@example.org"));
        QCOMPARE(admin({QStringLiteral("activate"), login}), 0);
        QVERIFY(VerifyAndSave(login, QStringLiteral("pw")).ok);
        // Cleared so that the first call must log in.
        OnlineSession::SessionID.clear();
        const auto search = [] {
            return SessionCall::get(Protocol::Path::SearchMovie, [](ServiceRequest& r) {
                r.raw("exact", "0").value("title", QStringLiteral("x"), QStringLiteral("title"));
            });
        };
        // Counts login requests in the server log; the difference from before shows how many
        // logins really reached the server.
        const auto logins = [this] { return m_server->log().count(Protocol::Path::Login); };
        const qsizetype before = logins();

        SessionCall::Result r = search();
        QVERIFY2(r.ok, qPrintable(r.error));
        // logins reports how many logins this call made: one on the first call, none when the
        // session is reused.
        QCOMPARE(r.logins, 1);
        QVERIFY(r.reply.body.contains(Protocol::Marker::TitleNotFound));
        r = search();
        QCOMPARE(r.logins, 0);

        QCOMPARE(admin({QStringLiteral("expire-sessions")}), 0);
        int asked = 0;
        SessionCall::Options options;
        // Counts how often the caller is asked before logging in again, and always agrees.
        options.beforeRelogin = [&asked] { return ++asked > 0; };
        r = SessionCall::get(
            Protocol::Path::SearchMovie,
            [](ServiceRequest& q) {
                q.raw("exact", "0").value("title", QStringLiteral("x"), QStringLiteral("t"));
            },
            options);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.logins, 1);
        QCOMPARE(asked, 1);
        QVERIFY(r.reply.body.contains(Protocol::Marker::TitleNotFound));
        // Two logins in all since before: one on the first search and one after the expiry. The
        // repeated request added no third.
        QCOMPARE(logins() - before, 2);

        // A wrong stored password: the login fails and nothing is repeated.
        QCOMPARE(admin({QStringLiteral("set-password"), login}, "other\n"), 0);
        QCOMPARE(admin({QStringLiteral("expire-sessions")}), 0);
        r = search();
        QVERIFY(!r.ok);
        QVERIFY(r.incorrectLogin);
        // The error is the text that loginFailedMessage builds for this result.
        QCOMPARE(r.error, SessionCall::loginFailedMessage(r));
        // Removes the stored login so later tests start without one.
        QVERIFY(RemoveInfo());
    }

    // The answer depends on how many accounts share the address and how many of them are active:
    // none, one pending, one active, then three with some pending, then three all active.
    void resendActivation() {
        const QString email = QStringLiteral("many@example.org");
        QCOMPARE(ResendActivation(email).message,
                 QStringLiteral("No account could be found with that e-mail address."));
        registerAccount(QStringLiteral("first"), QStringLiteral("pw1"), email);
        QCOMPARE(ResendActivation(email).message, QStringLiteral("The activation link has been resent."));
        QCOMPARE(admin({QStringLiteral("activate"), QStringLiteral("first")}), 0);
        QCOMPARE(ResendActivation(email).message, QStringLiteral("The account is already activated."));
        registerAccount(QStringLiteral("second"), QStringLiteral("pw2"), email);
        registerAccount(QStringLiteral("third"), QStringLiteral("pw3"), email);
        QCOMPARE(
            ResendActivation(email).message,
            QStringLiteral(
                "3 accounts found with this e-mail address.\r\nAt least one activation link was resent."));
        QCOMPARE(admin({QStringLiteral("activate"), QStringLiteral("second")}), 0);
        QCOMPARE(admin({QStringLiteral("activate"), QStringLiteral("third")}), 0);
        QCOMPARE(ResendActivation(email).message,
                 QStringLiteral(
                     "3 accounts found with this e-mail address.\r\nAll accounts are already activated."));
    }

    void inputIsCheckedBeforeAnythingIsSent_data() {
        QTest::addColumn<QStringList>("input"); // name, e-mail, login, password, confirmation
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        // Stores the Field as an int so that QFETCH can read it back and compare it with r.field.
        const auto row = [](const char* tag, QStringList in, const QString& msg, Field f) {
            QTest::newRow(tag) << in << msg << int(f);
        };
        row("no name", {"", "a@b.c", "l", "p", "p"}, QStringLiteral("You must enter your name"), Field::Name);
        row("no e-mail", {"n", "", "l", "p", "p"}, QStringLiteral("You must enter e-mail"), Field::EMail);
        row("bad e-mail", {"n", "ab.c", "l", "p", "p"}, QStringLiteral("Invalid e-mail!"), Field::EMail);
        row("no login", {"n", "a@b.c", "", "p", "p"}, QStringLiteral("You must enter login"), Field::Login);
        row("no password", {"n", "a@b.c", "l", "", "p"}, QStringLiteral("You must enter a password"),
            Field::Password);
        row("no confirmation", {"n", "a@b.c", "l", "p", ""}, QStringLiteral("You must confirm password"),
            Field::Confirm);
        row("different", {"n", "a@b.c", "l", "p", "q"}, QStringLiteral("Confirmed password is different"),
            Field::Confirm);
        // Ł is a character the service's encoding cannot carry, so the login is refused.
        row("outside code page", {"n", "a@b.c", QStringLiteral("Łukasz"), "p", "p"},
            QStringLiteral("The login contains characters that cannot be sent to the online service."),
            Field::Login);
        // Framing tokens are refused in the password, and a marker is refused in the name on the
        // next row; the message lists all four tokens.
        row("framing token", {"n", "a@b.c", "l", "p[#qel#]x", "p[#qel#]x"},
            QStringLiteral("The password must not contain \"[#qel#]\", \"{@qel@}\", \"/#qel#/\" or \"##\"."),
            Field::Password);
        row("marker in name", {"a##b", "a@b.c", "l", "p", "p"},
            QStringLiteral("The name must not contain \"[#qel#]\", \"{@qel@}\", \"/#qel#/\" or \"##\"."),
            Field::Name);
    }
    void inputIsCheckedBeforeAnythingIsSent() {
        QFETCH(QStringList, input);
        QFETCH(QString, message);
        QFETCH(int, field);
        // The spy answers any request, so an empty request buffer at the end shows that the checks
        // ran locally and nothing was sent.
        FixedAnswerServer spy(QByteArray("4"));
        useService(spy.address());
        const Result r = Register(input[0], input[1], input[2], input[3], input[4]);
        QCOMPARE(r.message, message);
        QCOMPARE(int(r.field), field);
        QVERIFY(!r.ok);
        QVERIFY(spy.requests().isEmpty());
    }

    void serviceAddressMustBeSetAndSafe_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << QString() << ServiceAddress::notConfiguredMessage();
        QTest::newRow("plain http elsewhere")
            << QStringLiteral("http://movies.example.org")
            << QStringLiteral(
                   "The online service address must start with https:// (plain http is only allowed for "
                   "a server on this computer).");
        QTest::newRow("not an address")
            << QStringLiteral("ftp://x")
            << QStringLiteral("The online service address \"ftp://x\" is not a valid web address.");
    }
    void serviceAddressMustBeSetAndSafe() {
        QFETCH(QString, address);
        QFETCH(QString, message);
        // Both the reminder and the login must refuse with the same message.
        useService(address);
        QCOMPARE(ForgotPassword(QStringLiteral("a@b.c")).message, message);
        const Login l = ZEMAbLogin(true);
        QVERIFY(!l.ok);
        QCOMPARE(l.error, message);
    }

    void slowServerTimesOut() {
        FixedAnswerServer silent(std::nullopt);
        useService(silent.address());
        // Both timeout values are set to 300 for this test only; init restores Timeouts{} before
        // the next test.
        OnlineTransport::defaults() = OnlineTransport::Timeouts{300, 300};
        const Result r = VerifyAndSave(QStringLiteral("a"), QStringLiteral("b"));
        QCOMPARE(r.message, QStringLiteral("Request timed out. Please try again."));
        // The request did reach the server, so the message comes from waiting for the answer and
        // not from a failed connection.
        QVERIFY(!silent.requests().isEmpty());
        const Login l = ZEMAbLogin(true);
        QCOMPARE(l.error, QStringLiteral("Request timed out. Please try again."));
    }

    // A good answer is the status 1, the name, the e-mail and the numeric id, each followed by ##.
    // Each refused row spoils one of these pieces, and status 7 gives the generic error.
    void malformedVerifyAnswerStoresNothing_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        const QString unread =
            QStringLiteral("The answer of the online service could not be read; no login was stored.");
        QTest::newRow("no id") << QByteArray("1##Name##a@b.c##") << unread;
        QTest::newRow("empty name") << QByteArray("1####a@b.c##42##") << unread;
        QTest::newRow("id not a number") << QByteArray("1##Name##a@b.c##4x##") << unread;
        // Eleven digits are refused as too large.
        QTest::newRow("id too large") << QByteArray("1##Name##a@b.c##99999999999##") << unread;
        QTest::newRow("no opening") << QByteArray("1Name##a@b.c##42##") << unread;
        QTest::newRow("other") << QByteArray("7")
                               << QStringLiteral(
                                      "Error occured. Please try again later.\r\nIf the problem persists, "
                                      "please contact QEL Software.");
        QTest::newRow("good") << QByteArray("1##Name##a@b.c##42##")
                              << QStringLiteral("Login information added.");
    }
    void malformedVerifyAnswerStoresNothing() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        // Removes any login left from the previous row, so exists reflects only this row's answer.
        RemoveInfo();
        FixedAnswerServer fake(answer);
        useService(fake.address());
        QCOMPARE(VerifyAndSave(QStringLiteral("a"), QStringLiteral("b")).message, message);
        // Only the row tagged good may store a login.
        const bool good = QByteArray(QTest::currentDataTag()) == "good";
        QCOMPARE(ReadUserLogin().exists, good);
        if (good)
            QCOMPARE(userCode(), QString::fromLatin1(Online::EncodeUserID(42)));
    }

    void withoutKeyringThePasswordLastsThisRunOnly() {
        // A keyring that takes nothing, as on a desktop without a secret service.
        struct RefusingKeyring : Keyring {
            bool write(const QString&, const QString&) override { return false; }
            std::optional<QString> read(const QString&) override { return std::nullopt; }
            void remove(const QString&) override {}
        };
        setKeyring(std::make_unique<RefusingKeyring>());
        RemoveInfo();
        FixedAnswerServer fake(QByteArray("1##Name##a@b.c##42##"));
        useService(fake.address());
        // The service answers success, so only the keyring fails.
        const Result r = VerifyAndSave(QStringLiteral("runonly"), QStringLiteral("secret#1"));
        QVERIFY(r.ok);
        QCOMPARE(r.message,
                 QStringLiteral("Login information added.\r\nNo keyring is available: the password is kept "
                                "only until Kestrova ends."));
        const Stored s = ReadUserLogin();
        QVERIFY(s.exists);
        // The password can still be read in this run, though the keyring kept nothing.
        QCOMPARE(s.password, QStringLiteral("secret#1"));
        QFile conf(Settings::filePath());
        QVERIFY(conf.open(QIODevice::ReadOnly));
        QVERIFY(!conf.readAll().contains("secret"));
        RemoveInfo();
        QVERIFY(!ReadUserLogin().exists);
        // Puts back the in-memory keyring for the tests that follow.
        setKeyring(std::make_unique<MemoryKeyring>());
    }

    void refusedRegistrationIsReported() {
        // The check lets it go on, the server refuses the body (a name longer than it keeps): the
        // user hears of the failure instead of "sent".
        const Result r = Register(QString(150, QLatin1Char('n')), QStringLiteral("long@example.org"),
                                  QStringLiteral("longname"), QStringLiteral("p"), QStringLiteral("p"));
        // A 150-character name passes the local checks, but the real server refuses the body.
        QVERIFY(!r.ok);
        QVERIFY2(r.message.startsWith(QStringLiteral("ZEMAb registration failed.")), qPrintable(r.message));
        // No account was created under the address.
        QCOMPARE(ResendActivation(QStringLiteral("long@example.org")).message,
                 QStringLiteral("No account could be found with that e-mail address."));
    }

    void xmlWithDoctypeIsNotRead() {
        // The answer declares a document type with an internal entity that would fill sid if it
        // were expanded.
        FixedAnswerServer entity(QByteArray(
            "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"boom\">]><login><sid>&e;</sid></login>"));
        useService(entity.address());
        // Cleared first, so any session id afterwards could only come from this answer.
        OnlineSession::SessionID.clear();
        const Login l = ZEMAbLogin(true);
        QVERIFY(!l.ok);
        // The document is refused because of its DOCTYPE, and the error names it.
        QVERIFY2(l.error.contains(QStringLiteral("document type")), qPrintable(l.error));
        QVERIFY(OnlineSession::SessionID.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_OnlineAccount)
#include "tst_OnlineAccount.moc"

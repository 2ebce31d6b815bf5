/*
 * Sets up the HTTP server for the online service and answers the account and version requests.
 * install wires request-wide hooks: a timing log, a generic 500 on exceptions, and a pre-routing
 * check that bounds every query value and rewrites Accept-Encoding. It then registers each
 * endpoint, the ones here directly and the rest through the per-area install functions. Account
 * handlers read their fields from an encoded "data" query value or an encrypted body and look
 * users up in the store under its lock. They count failed password checks per remote address, so
 * loginBlocked refuses further attempts within the window.
 */
#include "server/ServiceHandlers.h"

#include "server/Answers.h"
#include "server/QuickAck.h"

#include "online/Encoders.h"
#include "online/Protocol.h"
#include "store/Windows1252.h"

#include <QDateTime>
#include <QRegularExpression>
#include <chrono>
#include <cstdio>
#include <httplib.h>

namespace kestrova {

namespace {

using namespace Answers;
using namespace Protocol;

std::optional<QList<int>> versionNumbers(const QString& v) {
    // Accepts an optional leading "v" and one to four dot-separated groups of one to four digits.
    static const QRegularExpression re(QStringLiteral("^v?(\\d{1,4})(?:\\.(\\d{1,4})){0,3}$"));
    if (!re.match(v).hasMatch())
        return std::nullopt;
    QList<int> n;
    for (const QString& part : v.mid(v.startsWith(QLatin1Char('v')) ? 1 : 0).split(QLatin1Char('.')))
        n.append(part.toInt());
    // Missing groups are padded with zeros so lists compare group by group: "v2.10" becomes
    // 2,10,0,0 and sorts after "2.9" (2,9,0,0).
    while (n.size() < 4)
        n.append(0);
    return n;
}

std::optional<Online::Fields> requestData(const Request& req, Protocol::Offsets offsets) {
    const std::string& data = req.get_param_value("data");
    // A request whose "data" fails to decode or to split into fields gives nothing; both steps
    // must succeed.
    const auto decoded = Online::DecodeRequestData(QByteArrayView(data), offsets);
    if (!decoded)
        return std::nullopt;
    return Online::splitFields(*decoded);
}

QString field(const Online::Fields& f, const char* name) {
    // Field values arrive as Windows-1252 bytes.
    return Windows1252::decode(Online::fieldValue(f, QByteArrayView(name)));
}

bool plausibleEmail(const QString& e) {
    // Only requires an "@" and a "." somewhere in the text.
    return e.contains(QLatin1Char('@')) && e.contains(QLatin1Char('.'));
}

} // namespace

// The store is held by reference and must outlive these handlers.
ServiceHandlers::ServiceHandlers(ServerStore& store, Limits limits) : m_store(store), m_limits(limits) {}

bool ServiceHandlers::loginBlocked(const std::string& address) {
    auto lock = m_store.lock();
    // The store decides from the failures noted for this address within the window against the
    // per-address limit.
    return m_store.loginBlocked(QString::fromStdString(address), m_limits.failedLoginWindowSeconds,
                                m_limits.failedLoginsPerAddress);
}

void ServiceHandlers::noteFailedLogin(const std::string& address) {
    auto lock = m_store.lock();
    m_store.noteFailedLogin(QString::fromStdString(address), m_limits.failedLoginWindowSeconds);
}

namespace {

// The HTTP library answers a client that accepts "br" with Brotli at its slowest setting, some
// 10-20 ms of CPU for a movie record of a few kB; gzip at its default level costs a fraction of a
// millisecond and saves nearly as much. The request is the library's own object (not a const one),
// handed to this hook before it chooses the answer's encoding.
void offerNoBrotli(const Request& req) {
    // The header is rewritten in place so the library's own encoding choice no longer sees Brotli.
    auto& headers = const_cast<Request&>(req).headers;
    const auto [first, last] = headers.equal_range("Accept-Encoding");
    for (auto it = first; it != last; ++it) {
        std::string kept;
        std::size_t from = 0;
        // The bound includes the end so the last coding after the final comma is also handled; an
        // empty piece from a trailing comma is skipped.
        while (from <= it->second.size()) {
            std::size_t comma = it->second.find(',', from);
            if (comma == std::string::npos)
                comma = it->second.size();
            std::string coding = it->second.substr(from, comma - from);
            coding.erase(0, coding.find_first_not_of(' '));
            // Codings are compared by prefix, so "br" with parameters such as "br;q=1" is dropped
            // as well: "gzip, br, deflate" becomes "gzip, deflate".
            if (!coding.empty() && coding.rfind("br", 0) != 0)
                kept += (kept.empty() ? "" : ", ") + coding;
            from = comma + 1;
        }
        // A header that offered only Brotli becomes "identity", so the answer goes uncompressed.
        it->second = kept.empty() ? "identity" : kept;
    }
}

} // namespace

std::function<void(const Request&, Response&)> ServiceHandlers::handler(Endpoint endpoint) {
    // The returned function captures this, so the handlers object must live as long as the server
    // routes to it.
    return [this, endpoint](const Request& req, Response& res) { (this->*endpoint)(req, res); };
}

void ServiceHandlers::install(httplib::Server& server) {
    // One log line per request: method, path, status and time; never a query value or a body.
    static thread_local std::chrono::steady_clock::time_point started;
    server.set_logger([](const Request& req, const Response& res) {
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
                .count();
        std::fprintf(stderr, "%s %s %d %.1f ms\n", req.method.c_str(), req.path.c_str(), res.status,
                     double(us) / 1000.0);
    });
    server.set_exception_handler([](const Request&, Response& res, std::exception_ptr) {
        // The exception is not inspected; every exception gets the same plain 500 answer.
        res.status = 500;
        res.set_content("Server error", "text/plain");
    });

    // Every query value is bounded; a longer one is refused before any handler sees it.
    server.set_pre_routing_handler([this](const Request& req, Response& res) {
        // Timing starts before the bounds check, so refused requests are logged with their time
        // too.
        started = std::chrono::steady_clock::now();
        // A body still to come is read without waiting on delayed acknowledgements.
        if (req.get_header_value<uint64_t>("Content-Length") > 0)
            acknowledgeAtOnce(req);
        offerNoBrotli(req);
        for (const auto& [k, v] : req.params) {
            // A key over 64 bytes or a value over the configured limit ends the request with 400,
            // and routing stops there.
            if (k.size() > 64 || v.size() > size_t(m_limits.maxValueLength)) {
                badRequest(res);
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        // Unhandled lets routing continue to the endpoint.
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server.Get(Path::Login, handler(&ServiceHandlers::onLogin));
    server.Get(Path::CheckLogin, handler(&ServiceHandlers::onCheckLogin));
    server.Post(Path::Register, handler(&ServiceHandlers::onRegister));
    server.Get(Path::VerifyAndSave, handler(&ServiceHandlers::onVerifyAndSave));
    server.Get(Path::ForgotPassword, handler(&ServiceHandlers::onForgotPassword));
    server.Get(Path::ResendActivation, handler(&ServiceHandlers::onResendActivation));
    server.Get(Path::CheckVersion, handler(&ServiceHandlers::onCheckVersion));

    installMovieEndpoints(server);
    installMovieDataEndpoints(server);
    installImageEndpoints(server);
    installPages(server);
    installBackupEndpoints(server);
    installCollectionListEndpoints(server);
}

void ServiceHandlers::onLogin(const Request& req, Response& res) {
    Xml x;
    x.open("login");
    const auto reply = [&](const QByteArray& sid, bool supporter) {
        x.element("sid", QString::fromLatin1(sid));
        x.element("supporter", supporter ? QStringLiteral("1") : QStringLiteral("0"));
        x.close("login");
        answerXml(res, x);
    };
    // A missing or unparseable client version is treated as too old and gets the upgrade marker.
    const auto ver = versionNumbers(param(req, "ver"));
    const auto min = versionNumbers(QString::fromLatin1(kClientVersion));
    if (!ver || *ver < *min)
        return reply(Marker::UpgradeNeeded, false);
    if (loginBlocked(req.remote_addr))
        return reply(Marker::IncorrectLogin, false);
    const QString login = param(req, "login");
    const QByteArray password = QByteArray::fromStdString(req.get_param_value("pw"));
    std::optional<ServerStore::User> user;
    if (!login.isEmpty()) {
        auto lock = m_store.lock();
        user = m_store.userByLogin(login);
    }
    // An account that is not activated is refused like a wrong password, and the attempt is
    // counted as a failure.
    if (!user || !verifyPassword(user->passwordHash, password) || !user->activated) {
        noteFailedLogin(req.remote_addr);
        return reply(Marker::IncorrectLogin, false);
    }
    QByteArray sid;
    {
        auto lock = m_store.lock();
        // The session lasts sessionSeconds; its id is returned to the client as "sid".
        sid = m_store.openSession(user->id, m_limits.sessionSeconds);
    }
    // Every path ends in exactly one reply call, which closes the login element and sends the XML.
    reply(sid, user->supporter);
}

void ServiceHandlers::onCheckLogin(const Request& req, Response& res) {
    const auto f = requestData(req, kCheckLoginOffsets);
    if (!f)
        return badRequest(res);
    const QString login = field(*f, "Login"), email = field(*f, "EMail");
    if (login.isEmpty())
        return badRequest(res);
    auto lock = m_store.lock();
    const auto user = m_store.userByLogin(login);
    // 4: free; 2: this address's own registration, not yet activated; 1: already activated;
    // 3: someone else's.
    const char* answer = "4";
    // Registration ownership is judged by the e-mail, compared ignoring case.
    if (user)
        answer = user->email.compare(email, Qt::CaseInsensitive) != 0 ? "3" : (user->activated ? "1" : "2");
    answerText(res, answer);
}

void ServiceHandlers::onRegister(const Request& req, Response& res) {
    const QByteArray body = Online::CryptFunc(QByteArrayView(req.body), kRegisterKeys);
    const auto f = Online::splitFields(body);
    if (!f)
        return badRequest(res);
    const QString name = field(*f, "Name").trimmed(), login = field(*f, "Login").trimmed();
    const QString email = field(*f, "EMail").trimmed();
    const QByteArray password = Online::fieldValue(*f, "PW");
    // The password is taken as sent, not trimmed; only its length is limited.
    if (name.isEmpty() || login.isEmpty() || password.isEmpty() || !plausibleEmail(email) ||
        name.size() > 100 || login.size() > 50 || email.size() > 100 || password.size() > 100)
        return badRequest(res);
    // Hashing happens before the store lock is taken.
    const QByteArray hash = hashPassword(password);
    auto lock = m_store.lock();
    const auto user = m_store.userByLogin(login);
    if (!user) {
        // New accounts start not activated.
        m_store.addUser(login, hash, name, email, false);
    } else if (!user->activated && user->email.compare(email, Qt::CaseInsensitive) == 0) {
        // Repeating a registration with the same e-mail before activation replaces the password
        // hash and name and keeps the account.
        m_store.updateRegistration(user->id, hash, name);
    } else {
        // A login held by an activated account or by another e-mail gets 409 with "0".
        res.status = 409;
        return answerText(res, "0");
    }
    answerText(res, "1");
}

void ServiceHandlers::onVerifyAndSave(const Request& req, Response& res) {
    const auto f = requestData(req, kVerifyOffsets);
    if (!f)
        return badRequest(res);
    if (loginBlocked(req.remote_addr))
        return answerText(res, "0");
    const QString login = field(*f, "Login");
    std::optional<ServerStore::User> user;
    if (!login.isEmpty()) {
        auto lock = m_store.lock();
        user = m_store.userByLogin(login);
    }
    if (!user || !verifyPassword(user->passwordHash, Online::fieldValue(*f, "PW"))) {
        noteFailedLogin(req.remote_addr);
        return answerText(res, "0");
    }
    // "9" is given only after the password matched, so only the account's owner learns that it
    // awaits activation.
    if (!user->activated)
        return answerText(res, "9");
    answerText(res, "1##" + bytes(user->name) + "##" + bytes(user->email) + "##" +
                        QByteArray::number(user->id) + "##");
}

void ServiceHandlers::onForgotPassword(const Request& req, Response& res) {
    const QString email = param(req, "email").trimmed();
    if (!plausibleEmail(email))
        return answerText(res, "0");
    auto lock = m_store.lock();
    // No mail goes out from this server; the request is only answered.
    answerText(res, m_store.usersByEmail(email).isEmpty() ? "0" : "1");
}

void ServiceHandlers::onResendActivation(const Request& req, Response& res) {
    const QString email = param(req, "email").trimmed();
    if (!plausibleEmail(email))
        return answerText(res, "0");
    auto lock = m_store.lock();
    QByteArray answer;
    for (const auto& u : m_store.usersByEmail(email))
        answer += u.activated ? '2' : '1';
    answerText(res, answer.isEmpty() ? "0" : answer);
}

void ServiceHandlers::onCheckVersion(const Request& req, Response& res) {
    const auto ver = versionNumbers(param(req, "ver"));
    if (!ver)
        return badRequest(res);
    auto lock = m_store.lock();
    const auto latest = versionNumbers(m_store.meta(QStringLiteral("latest_version")));
    // "0" (no update) also when the latest version is unset or unparseable.
    if (!latest || *ver >= *latest)
        return answerText(res, "0");
    // The answer text for an outdated client comes from the store's "version_answer", "0" when
    // unset.
    answerText(res, bytes(m_store.meta(QStringLiteral("version_answer"), QStringLiteral("0"))));
}

} // namespace kestrova

/*
 * Runs a request that needs a session id. It logs in first when no session is held. When the gone
 * predicate says the session ended, it clears the session, logs in again and repeats the request
 * once. login() and send() fill one shared Result step by step, so on failure it carries the last
 * answer and the reason, and logins counts the attempts made.
 */
#include "online/SessionCall.h"

#include "online/OnlineAccount.h"
#include "online/OnlineXml.h"
#include "online/Protocol.h"

namespace kestrova {

namespace SessionCall {

namespace {

// Logs in; false with the result's reason set when no session could be opened.
bool login(const Options& options, Result& result) {
    // The counter rises before the attempt, so a failed login counts too.
    ++result.logins;
    const OnlineAccount::Login login = OnlineAccount::ZEMAbLogin(options.allowGuest);
    if (login.ok)
        return true;
    result.incorrectLogin = login.incorrect;
    result.upgradeNeeded = login.upgradeNeeded;
    // With no error text from the account, the message is built from the flags just set; with
    // neither flag set, that message is the result's current error.
    result.error = login.error.isEmpty() ? loginFailedMessage(result) : login.error;
    return false;
}

bool send(const char* path, const Values& values, const QByteArray* body, const Options& options,
          Result& result) {
    ServiceRequest request(path);
    // The session id is read at send time, so the repeat after a re-login carries the new session.
    request.raw("sid", OnlineSession::SessionID.toLatin1().toPercentEncoding());
    if (values)
        values(request);
    const auto url = request.url(&result.error);
    if (!url)
        return false;
    // A body makes the request a POST; no body makes it a GET.
    result.reply = body ? OnlineTransport::post(*url, *body, options.kind, options.timeouts)
                        : OnlineTransport::get(*url, options.kind, options.timeouts);
    if (!result.reply.ok) {
        result.error = result.reply.error;
        return false;
    }
    return true;
}

Result call(const char* path, const Values& values, const QByteArray* body, const Options& options) {
    Result result;
    if (OnlineSession::SessionID.isEmpty() && !login(options, result))
        return result;
    if (!send(path, values, body, options, result))
        return result;
    // Without a gone predicate, every answer that arrives is accepted.
    if (!options.gone || !options.gone(result.reply)) {
        result.ok = true;
        return result;
    }
    if (options.beforeRelogin && !options.beforeRelogin()) {
        result.error = QStringLiteral("Stopped.");
        return result;
    }
    // The session is cleared before logging in again, so a failed re-login leaves no old session
    // for the next call.
    OnlineSession::SessionID.clear();
    if (!login(options, result))
        return result;
    if (!send(options.retryPath ? options.retryPath : path, values, body, options, result))
        return result;
    // A second "gone" answer ends the call instead of logging in again, which keeps the limit at
    // two logins.
    if (options.gone(result.reply)) {
        result.error = QStringLiteral("The online service ended the session again. Please try again later.");
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

bool movieMarkerGone(const Reply& reply) {
    pugi::xml_document doc;
    QString error;
    if (!OnlineXml::parse(reply.body, doc, &error))
        return false;
    const pugi::xml_node first = doc.select_node("//Movie").node();
    // An unparsable answer, or one with no Movie element, gives an empty ID and so does not count
    // as gone.
    return OnlineXml::text(first.child("ID")) == QLatin1String(Protocol::Marker::NoConnection);
}

bool textMarkerGone(const Reply& reply) {
    // Trimming lets the marker match with surrounding whitespace or line breaks.
    return reply.body.trimmed() == Protocol::Marker::NoConnection;
}

Result get(const char* path, const Values& values, const Options& options) {
    return call(path, values, nullptr, options);
}

Result post(const char* path, const Values& values, const QByteArray& body, const Options& options) {
    return call(path, values, &body, options);
}

QString loginFailedMessage(const Result& result) {
    if (result.upgradeNeeded)
        return QStringLiteral("A newer version of the program is needed to use ZEMAb. Please upgrade.");
    if (result.incorrectLogin)
        return QStringLiteral("Incorrect login or password. Check your login in the ZEMAb User Manager.");
    return result.error;
}

} // namespace SessionCall

} // namespace kestrova

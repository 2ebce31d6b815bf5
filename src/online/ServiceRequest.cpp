/*
 * Checks the configured service address and builds request addresses on it. check() accepts only
 * http or https with a host and no query or fragment, and allows plain http only for loopback
 * hosts. It strips trailing slashes from the path, so that paths starting with "/" join without a
 * doubled slash. A ServiceRequest collects percent-encoded query pairs and keeps the first
 * refusal, which url() reports before it reads the setting.
 */
#include "online/ServiceRequest.h"

#include "online/Encoders.h"
#include "store/Settings.h"
#include "store/Windows1252.h"

#include <QHostAddress>

namespace kestrova {

QString ServiceAddress::notConfiguredMessage() {
    return QStringLiteral(
        "No online service is configured.\r\nEnter the address of a Kestrova server "
        "(for example https://movies.example.org) as the alternative ZEMAb address in Options.");
}

bool ServiceAddress::isLoopback(const QUrl& url) {
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

std::optional<QUrl> ServiceAddress::base(QString* error) {
    return check(Settings::read(QString::fromLatin1(kSection), QString::fromLatin1(kKey)), error);
}

std::optional<QUrl> ServiceAddress::check(const QString& typed, QString* error) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        *error = notConfiguredMessage();
        return std::nullopt;
    }
    QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.hasQuery() ||
        url.hasFragment()) {
        *error = QStringLiteral("The online service address \"%1\" is not a valid web address.").arg(text);
        return std::nullopt;
    }
    // Passwords travel in the requests: plain http only to this machine.
    if (scheme == QLatin1String("http") && !isLoopback(url)) {
        *error =
            QStringLiteral("The online service address must start with https:// (plain http is only allowed "
                           "for a server on this computer).");
        return std::nullopt;
    }
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    return url;
}

QString ServiceRequest::refusal(const QString& value, const QString& field) {
    const QByteArray bytes = Windows1252::encode(value);
    // A character the code page cannot hold does not come back unchanged from encode then decode,
    // so the two strings differ.
    if (Windows1252::decode(bytes) != value)
        return QStringLiteral("The %1 contains characters that cannot be sent to the online service.")
            .arg(field);
    if (Online::containsFramingToken(bytes))
        return QStringLiteral("The %1 must not contain \"[#qel#]\", \"{@qel@}\", \"/#qel#/\" or \"##\".")
            .arg(field);
    return QString();
}

ServiceRequest& ServiceRequest::value(const char* name, const QString& value, const QString& field) {
    // Only the first refusal is kept, yet the value is still added, so a chain of value() calls
    // needs no checks between them; url() refuses afterwards.
    if (m_error.isEmpty())
        m_error = refusal(value, field);
    return raw(name, Windows1252::encode(value).toPercentEncoding());
}

ServiceRequest& ServiceRequest::raw(const char* name, const QByteArray& ascii) {
    // The first pair opens the query with "?" and later pairs are joined with "&".
    m_query += (m_query.isEmpty() ? "?" : "&") + QByteArray(name) + '=' + ascii;
    return *this;
}

std::optional<QUrl> ServiceRequest::url(QString* error) const {
    if (!m_error.isEmpty()) {
        *error = m_error;
        return std::nullopt;
    }
    const auto base = ServiceAddress::base(error);
    if (!base)
        return std::nullopt;
    QUrl url = QUrl::fromEncoded(base->toEncoded() + m_path + m_query, QUrl::StrictMode);
    if (!url.isValid()) {
        *error = QStringLiteral("The online service address is not a valid web address.");
        return std::nullopt;
    }
    return url;
}

} // namespace kestrova

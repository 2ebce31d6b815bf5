/*
 * Builds the web addresses the program opens and opens them through the current prompter. Fixed
 * sites are string constants, and the help and service pages extend the product site. Person pages
 * are built with QUrl from the digits that digitsOf accepts. open falls back to a warning message
 * when nothing could open the address.
 */
#include "mainwindow/WebPages.h"

#include "store/Prompter.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace kestrova {

namespace {

// The id's digits, after an "nm" or "tt" prefix as users paste it; empty unless only digits remain.
QString digitsOf(const QString& id) {
    QString t = id.trimmed();
    // Only one prefix is dropped. "tt0123" becomes "0123", while "tt" alone leaves nothing and
    // returns empty.
    if (t.startsWith(QStringLiteral("nm")) || t.startsWith(QStringLiteral("tt")))
        t = t.mid(2);
    if (t.isEmpty() || !std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return {};
    return t;
}

} // namespace

QString WebPages::productSite() {
    return QStringLiteral("https://www.kestrova.org");
}
QString WebPages::makerSite() {
    return QStringLiteral("https://www.qelsoftware.org");
}
QString WebPages::helpPage() {
    return productSite() + QStringLiteral("/help");
}
QString WebPages::helpArticle(const char* topic) {
    return helpPage() + u'/' + QLatin1String(topic);
}
QString WebPages::servicePage() {
    return productSite() + QStringLiteral("/zemab");
}
QString WebPages::imdbHome() {
    return QStringLiteral("https://www.imdb.com/");
}
QString WebPages::serviceSite() {
    return QStringLiteral("https://www.zemab.org");
}
QString WebPages::newsletterAddress() {
    return QStringLiteral("newsletter@kestrova.org");
}

QString WebPages::imdbPerson(const QString& imdbID) {
    const QString digits = digitsOf(imdbID);
    if (digits.isEmpty())
        return {};
    QUrl url(QStringLiteral("https://www.imdb.com"));
    // The path adds back the "nm" prefix itself, so only the id's digits come from the caller.
    url.setPath(QStringLiteral("/name/nm") + digits + QStringLiteral("/"));
    return url.toString();
}

QString WebPages::servicePerson(const QString& zemabID) {
    const QString digits = digitsOf(zemabID);
    if (digits.isEmpty())
        return {};
    QUrl url(serviceSite());
    url.setPath(QStringLiteral("/name.asp"));
    QUrlQuery query;
    // Here the digits go in as a query item named id rather than into the path.
    query.addQueryItem(QStringLiteral("id"), digits);
    url.setQuery(query);
    return url.toString();
}

bool WebPages::open(const QString& address) {
    if (Prompter::current().openUrl(address))
        return true;
    // A failed open is reported to the user before returning false, so callers need not show a
    // message of their own.
    cannotOpen(address);
    return false;
}

void WebPages::cannotOpen(const QString& address) {
    Prompter::current().message(
        QStringLiteral("Kestrova could not open %1\nNo program to open it seems to be set up "
                       "on this computer (for a web page: a web browser).")
            .arg(address),
        Prompter::Icon::Warning);
}

} // namespace kestrova

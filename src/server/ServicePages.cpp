/*
 * Renders read-only HTML pages for GET routes from the server database: a movie with its credits
 * and cast, a person with their movies, a user's published list, a fixed supporter notice, and
 * ranked top-100 statistics. Each handler takes the store lock, queries the shared ServerDb,
 * builds a body with list, and hands it to page, which wraps it in a full document under an
 * escaped title. Database text goes through html before it enters markup. A bad id, a missing row
 * or an unknown view answers 404 through notFound.
 */
#include "server/Answers.h"
#include "server/ServiceHandlers.h"

#include "online/Protocol.h"

namespace kestrova {

using namespace Answers;
using namespace Protocol;

namespace {

// Escapes ampersands, angle brackets and quotes, so database text can neither open tags nor end an
// attribute value early.
QString html(const QString& text) {
    return text.toHtmlEscaped();
}

// Only the title is escaped here; body is inserted as given, so every caller must escape what it
// puts into it.
void page(Response& res, const QString& title, const QString& body) {
    const QString doc = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") +
                        html(title) + QStringLiteral("</title></head><body><h1>") + html(title) +
                        QStringLiteral("</h1>\n") + body + QStringLiteral("</body></html>\n");
    // QString holds UTF-16; encoding to UTF-8 matches the charset declared in both the meta tag
    // and the Content-Type.
    res.set_content(doc.toUtf8().toStdString(), "text/html; charset=utf-8");
}

void notFound(Response& res) {
    // The status is set before page, which only sets the content, so the 404 stays.
    res.status = 404;
    page(res, QStringLiteral("Not found"), QString());
}

// One list item per result row, with the row index passed to item; a result with zero rows gives
// an empty "<ol>\n</ol>\n".
QString list(const QueryResult& r, const std::function<QString(int)>& item) {
    QString out = QStringLiteral("<ol>\n");
    for (int i = 0; i < r.rowCount(); ++i)
        out += QStringLiteral("<li>") + item(i) + QStringLiteral("</li>\n");
    return out + QStringLiteral("</ol>\n");
}

// The id is a number and needs no escaping, only the title does; e.g. id 42 gives "?id=42" after
// the movie page path.
QString movieLink(qint64 id, const QString& title) {
    return QStringLiteral("<a href=\"%1?id=%2\">").arg(QLatin1String(Protocol::Path::MoviePage)).arg(id) +
           html(title) + QStringLiteral("</a>");
}

} // namespace

// The pages the program opens in the browser, rendered here as plain HTML.
void ServiceHandlers::installPages(httplib::Server& server) {
    // Each route binds the member function that answers it through handler.
    server.Get(Path::MoviePage, handler(&ServiceHandlers::onMoviePage));
    server.Get(Path::NamePage, handler(&ServiceHandlers::onNamePage));
    server.Get(Path::SupporterPage, handler(&ServiceHandlers::onSupporterPage));
    server.Get(Path::UserPage, handler(&ServiceHandlers::onUserPage));
    server.Get(Path::StatsPage, handler(&ServiceHandlers::onStatsPage));
}

void ServiceHandlers::onMoviePage(const Request& req, Response& res) {
    bool ok = false;
    // Surrounding spaces are trimmed; an empty or non-numeric id such as "abc" leaves ok false.
    const qint64 id = param(req, "id").trimmed().toLongLong(&ok);
    // The lock is held until the handler returns, so all three queries run under it.
    auto lock = m_store.lock();
    ServerDb& db = m_store.db();
    const QueryResult m = db.query(
        QStringLiteral("SELECT title, year, runtime, tagline, director, genre FROM movies WHERE id = ?"),
        {id});
    // A malformed id and an unknown movie both end in the same 404.
    if (!ok || m.isEmpty())
        return notFound(res);
    // Column 1 (year), column 5 (genre) and column 2 (runtime) of the single movie row, joined by
    // middots; text takes the column first, then the row.
    QString body = QStringLiteral("<p>") + html(m.text(1, 0)) + QStringLiteral(" &middot; ") +
                   html(m.text(5, 0)) + QStringLiteral(" &middot; ") + html(m.text(2, 0)) +
                   QStringLiteral("</p>\n");
    // The tagline paragraph appears only when that column is non-empty.
    if (!m.text(3, 0).isEmpty())
        body += QStringLiteral("<p><em>") + html(m.text(3, 0)) + QStringLiteral("</em></p>\n");
    // Credits are grouped by credit type, then kept in insertion order through rowid.
    const QueryResult credits = db.query(
        QStringLiteral(
            "SELECT p.id, p.name, c.type_name FROM movie_credits c JOIN people p ON p.id = c.person_id "
            "WHERE c.movie_id = ? ORDER BY c.type_id, c.rowid"),
        {id});
    // Cast members come out in billing order from position.
    const QueryResult cast = db.query(
        QStringLiteral("SELECT p.id, p.name, c.role FROM movie_cast c JOIN people p ON p.id = c.person_id "
                       "WHERE c.movie_id = ? ORDER BY c.position"),
        {id});
    // Shared by both lists: column 0 is the person id for the link, column 1 the name, and column
    // 2 the credit type or role shown after it.
    const auto person = [](const QueryResult& r, int i) {
        return QStringLiteral("<a href=\"%1?id=%2\">")
                   .arg(QLatin1String(Path::NamePage))
                   .arg(r.number(0, i)) +
               html(r.text(1, i)) + QStringLiteral("</a> ") + html(r.text(2, i));
    };
    body += QStringLiteral("<h2>Credits</h2>\n") + list(credits, [&](int i) { return person(credits, i); });
    body += QStringLiteral("<h2>Cast</h2>\n") + list(cast, [&](int i) { return person(cast, i); });
    // The page title is the movie title, column 0 of the first query.
    page(res, m.text(0, 0), body);
}

void ServiceHandlers::onNamePage(const Request& req, Response& res) {
    bool ok = false;
    const qint64 id = param(req, "id").trimmed().toLongLong(&ok);
    auto lock = m_store.lock();
    ServerDb& db = m_store.db();
    // A null value is taken as meaning no person has this id.
    const QVariant name = db.scalar(QStringLiteral("SELECT name FROM people WHERE id = ?"), {id});
    if (!ok || name.isNull())
        return notFound(res);
    // The same id fills both placeholders, and UNION drops duplicate movie ids, so a person in
    // both the credits and the cast of a film lists it once.
    const QueryResult movies = db.query(
        QStringLiteral(
            "SELECT id, title FROM movies WHERE id IN (SELECT movie_id FROM movie_credits WHERE "
            "person_id = ? UNION SELECT movie_id FROM movie_cast WHERE person_id = ?) ORDER BY title"),
        {id, id});
    page(res, name.toString(),
         list(movies, [&](int i) { return movieLink(movies.number(0, i), movies.text(1, i)); }));
}

// A fixed page; the request is not read.
void ServiceHandlers::onSupporterPage(const Request&, Response& res) {
    page(res, QStringLiteral("Become a supporter"),
         QStringLiteral(
             "<p>Supporters of this service get every thumbnail of a movie and the online backup of "
             "their collection. Ask the people who run this server to make you one.</p>\n"));
}

// "/user/?" + login: the movie list the user published.
void ServiceHandlers::onUserPage(const Request& req, Response& res) {
    // find returns npos when there is no '?', and the cast to a signed size makes that -1; the
    // login is the whole rest of the target, not a named parameter.
    const qsizetype q = qsizetype(req.target.find('?'));
    if (q < 0)
        return notFound(res);
    // Percent-decoding yields raw bytes, which are read as Windows-1252, e.g. "ann%20b" gives "ann
    // b".
    const QString login = Windows1252::decode(
        QByteArray::fromPercentEncoding(QByteArray::fromStdString(req.target.substr(size_t(q) + 1))));
    auto lock = m_store.lock();
    ServerDb& db = m_store.db();
    const auto user = m_store.userByLogin(login);
    if (!user)
        return notFound(res);
    // LEFT JOIN keeps list entries whose movie_id has no movie row; coalesce turns their missing
    // service title into ''.
    const QueryResult r = db.query(
        QStringLiteral("SELECT l.movie_id, coalesce(m.title, ''), l.title, l.is_new FROM user_lists l "
                       "LEFT JOIN movies m ON m.id = l.movie_id WHERE l.user_id = ? ORDER BY l.position"),
        {user->id});
    // page escapes the title, so the raw login is placed there as it is.
    page(res, QStringLiteral("Movies of ") + user->login, list(r, [&](int i) {
             const QString own = r.text(2, i), service = r.text(1, i);
             // Precedence: the user's own title, then the service title, then "#" and the id, e.g.
             // movie 17 with neither gives "#17".
             const QString title =
                 !own.isEmpty() ? own
                                : (!service.isEmpty() ? service : QStringLiteral("#%1").arg(r.number(0, i)));
             // Any nonzero is_new in column 3 adds a bold NEW marker.
             return movieLink(r.number(0, i), title) +
                    (r.number(3, i) ? QStringLiteral(" <b>NEW</b>") : QString());
         }));
}

void ServiceHandlers::onStatsPage(const Request& req, Response& res) {
    // viewall selects one of six rankings, "1" to "6"; any other value, or none, falls through to
    // 404.
    const QString view = param(req, "viewall").trimmed();
    auto lock = m_store.lock();
    ServerDb& db = m_store.db();
    if (view == QLatin1String("6")) {
        // Ties in the collection count are broken by title, so the order does not change between
        // requests.
        const QueryResult r = db.query(QStringLiteral(
            "SELECT id, title, collections FROM movies ORDER BY collections DESC, title LIMIT 100"));
        return page(res, QStringLiteral("Top 100 collected movies"), list(r, [&](int i) {
                        return movieLink(r.number(0, i), r.text(1, i)) +
                               QStringLiteral(" (%1)").arg(r.number(2, i));
                    }));
    }
    if (view == QLatin1String("4")) {
        // Each image row is one upload, so count(*) per user is that user's image count.
        const QueryResult r = db.query(QStringLiteral(
            "SELECT u.login, count(*) AS n FROM images i JOIN users u ON u.id = i.user_id GROUP BY u.id "
            "ORDER BY n DESC, u.login LIMIT 100"));
        return page(res, QStringLiteral("Top 100 Image Uploaders"), list(r, [&](int i) {
                        return html(r.text(0, i)) + QStringLiteral(" (%1)").arg(r.number(1, i));
                    }));
    }
    if (view == QLatin1String("5")) {
        // Each list entry counts once, so n is the number of movies in the user's list.
        const QueryResult r = db.query(QStringLiteral("SELECT u.login, count(*) AS n FROM user_lists l "
                                                      "JOIN users u ON u.id = l.user_id GROUP BY u.id "
                                                      "ORDER BY n DESC, u.login LIMIT 100"));
        return page(res, QStringLiteral("Top 100 movie collectors"), list(r, [&](int i) {
                        return html(r.text(0, i)) + QStringLiteral(" (%1)").arg(r.number(1, i));
                    }));
    }
    // The contributors of movie data: new movies, changes, and UPCs.
    const QString contributors =
        view == QLatin1String("1")   ? QStringLiteral("SELECT user_id FROM movie_edits WHERE added = 1")
        : view == QLatin1String("2") ? QStringLiteral("SELECT user_id FROM movie_edits WHERE added = 0")
        : view == QLatin1String("3")
            ? QStringLiteral("SELECT user_id FROM movie_upcs WHERE user_id IS NOT NULL")
            : QString();
    // Views 1 to 3 share this ranking and differ only in the subquery of user ids; UPC rows
    // without a user were left out of it. An empty string means the view is none of them.
    if (!contributors.isEmpty()) {
        // Each subquery row is one contribution; grouping by user counts them, most first, ties by
        // login, and keeps the first 100.
        const QueryResult r = db.query(QStringLiteral("SELECT u.login, count(*) AS n FROM (") + contributors +
                                       QStringLiteral(") c JOIN users u ON u.id = c.user_id GROUP BY u.id "
                                                      "ORDER BY n DESC, u.login LIMIT 100"));
        const QString title = view == QLatin1String("1")   ? QStringLiteral("Top 100 movie uploaders")
                              : view == QLatin1String("2") ? QStringLiteral("Top 100 movie updaters")
                                                           : QStringLiteral("Top 100 UPC uploaders");
        return page(res, title, list(r, [&](int i) {
                        return html(r.text(0, i)) + QStringLiteral(" (%1)").arg(r.number(1, i));
                    }));
    }
    // Reached for any viewall other than "1" to "6".
    notFound(res);
}

} // namespace kestrova

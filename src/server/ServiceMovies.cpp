/*
 * Serves movie searches and single-movie reads from the shared store. Every handler first requires
 * a known sid through liveSession, which writes the NoConnection marker itself when it fails.
 * Under the store lock, a handler collects matching movie ids by UPC, id, title or AKA, or person
 * name. ids removes repeats while keeping their order, and searchAnswer writes one Movie element
 * per id or a not-found marker. onGetMovie instead answers one movie's full record with its lists.
 */
#include "server/Answers.h"
#include "server/MovieLists.h"
#include "server/ServiceHandlers.h"

#include "online/Protocol.h"

namespace kestrova {

using namespace Answers;
using namespace Protocol;

namespace {

// Keeps the first occurrence of each id from column 0 in row order, so the SQL ordering survives
// while repeats drop out.
QList<qint64> ids(const QueryResult& r) {
    QList<qint64> out;
    for (int i = 0; i < r.rowCount(); ++i) {
        if (!out.contains(r.number(0, i)))
            out.append(r.number(0, i));
    }
    return out;
}

// One "Movie" element of a search answer.
void searchHit(ServerDb& db, qint64 id, Xml& x) {
    // A movie deleted since its id was collected simply adds no element.
    const QueryResult m = db.query(
        QStringLiteral("SELECT title, year, imdb, director, genre, collections FROM movies WHERE id = ?"),
        {id});
    if (m.isEmpty())
        return;
    const QueryResult akas =
        db.query(QStringLiteral("SELECT name FROM movie_akas WHERE movie_id = ? ORDER BY id"), {id});
    const QueryResult upcs =
        db.query(QStringLiteral("SELECT upc FROM movie_upcs WHERE movie_id = ? ORDER BY rowid"), {id});
    const qint64 images =
        db.scalar(QStringLiteral("SELECT count(*) FROM images WHERE movie_id = ?"), {id}).toLongLong();
    x.open("Movie");
    x.element("ID", QString::number(id));
    x.element("Name", doubled(m.text(0, 0)));
    // Only the first AKA by id is shown here; all of them follow in AKAList.
    x.element("AKA", akas.isEmpty() ? QString() : doubled(akas.text(0, 0)));
    // Thumb carries the number of images stored for the movie.
    x.element("Thumb", QString::number(images));
    x.element("Coll", QString::number(m.number(5, 0)));
    x.element("Year", m.text(1, 0));
    // One UPC is shown itself, several as their count.
    x.element("AntalUPC", upcs.rowCount() == 1 ? upcs.text(0, 0) : QString::number(upcs.rowCount()));
    x.element("IMDb", m.text(2, 0));
    x.element("Director", m.text(3, 0));
    x.element("Genre", m.text(4, 0));
    x.open("AKAList");
    for (int i = 0; i < akas.rowCount(); ++i) {
        x.open("AKAItem");
        // Each AKA item carries the movie's id, not the AKA's own id.
        x.element("ID", QString::number(id));
        x.element("Name", doubled(akas.text(0, i)));
        x.close("AKAItem");
    }
    x.close("AKAList");
    x.close("Movie");
}

void searchAnswer(ServerDb& db, const QList<qint64>& hits, const char* noneMarker, Response& res) {
    // An empty hit list gets the caller's marker, which differs by search kind.
    if (hits.isEmpty())
        return markerMovie(res, noneMarker);
    Xml x;
    x.open("Movies");
    for (qint64 id : hits)
        searchHit(db, id, x);
    x.close("Movies");
    answerXml(res, x);
}

// toLongLong accepts a sign, so "-5" counts as a number; empty text does not.
bool isNumber(const QString& s) {
    bool ok = false;
    s.toLongLong(&ok);
    return ok && !s.isEmpty();
}

} // namespace

// The lock is taken only when a sid is present; an empty sid fails without touching the store.
bool ServiceHandlers::liveSession(const httplib::Request& req, httplib::Response& res) {
    const QByteArray sid = QByteArray::fromStdString(req.get_param_value("sid"));
    bool live = false;
    if (!sid.isEmpty()) {
        auto lock = m_store.lock();
        live = m_store.sessionUser(sid).has_value();
    }
    if (!live)
        markerMovie(res, Protocol::Marker::NoConnection);
    return live;
}

void ServiceHandlers::installMovieEndpoints(httplib::Server& server) {
    server.Get(Path::SearchMovie, handler(&ServiceHandlers::onSearchMovie));
    server.Get(Path::SearchMovieRetry, handler(&ServiceHandlers::onSearchMovie));
    server.Get(Path::SearchName, handler(&ServiceHandlers::onSearchName));
    server.Get(Path::GetMovie, handler(&ServiceHandlers::onGetMovie));
}

void ServiceHandlers::onSearchMovie(const Request& req, Response& res) {
    // The limit is a number, so it is appended to the SQL text rather than bound.
    const QString limit = QString::number(kSearchLimit);
    if (!liveSession(req, res))
        return;
    const bool exact = param(req, "exact") == QLatin1String("1");
    auto lock = m_store.lock();
    ServerDb& db = m_store.db();
    // Search parameters are tried in a fixed order: upc, then id, then title. The first one
    // present decides the search, and the others are ignored.
    if (req.has_param("upc")) {
        const QString upc = param(req, "upc").trimmed();
        const auto hits = ids(
            db.query(QStringLiteral("SELECT movie_id FROM movie_upcs WHERE upc = ? LIMIT ") + limit, {upc}));
        return searchAnswer(db, hits, Marker::UpcNotFound, res);
    }
    if (req.has_param("id")) {
        const QString id = param(req, "id").trimmed();
        QList<qint64> hits;
        // A numeric id that names no movie still answers TitleNotFound; discarded movies are not
        // excluded.
        if (isNumber(id) &&
            db.scalar(QStringLiteral("SELECT id FROM movies WHERE id = ?"), {id.toLongLong()}).isValid())
            hits.append(id.toLongLong());
        return searchAnswer(db, hits, Marker::TitleNotFound, res);
    }
    // A missing title is a bad request, while an empty one is simply not found.
    if (!req.has_param("title"))
        return badRequest(res);
    const QString title = param(req, "title").trimmed();
    if (title.isEmpty())
        return markerMovie(res, Marker::TitleNotFound);
    // Exact: the whole title without regard to case; otherwise any part of it.
    const QString inTitle =
        exact ? QStringLiteral("title_fold = ?") : QStringLiteral("instr(title_fold, ?) > 0");
    const QString inAka =
        exact ? QStringLiteral("a.name_fold = ?") : QStringLiteral("instr(a.name_fold, ?) > 0");
    const QString value = ServerStore::fold(title);
    // The length is measured after folding: a folded "abc" takes the index path, while "ab", or
    // any exact search, takes the SQL below.
    if (!exact && value.size() >= 3) {
        // The trigram index answers a part of three letters or more without reading every title.
        const auto hits = ids(m_store.moviesWithTitlePart(value, kSearchLimit));
        return searchAnswer(db, hits, Marker::TitleNotFound, res);
    }
    // UNION drops repeated (id, title) pairs, so a movie matched by its title and by an AKA
    // appears once. Results are ordered by title and id.
    const auto hits = ids(db.query(
        QStringLiteral("SELECT id FROM (SELECT id, title FROM movies WHERE ") + inTitle +
            QStringLiteral(" UNION SELECT m.id, m.title FROM movie_akas a JOIN movies m ON m.id = a.movie_id "
                           "WHERE ") +
            inAka + QStringLiteral(") AS hits ORDER BY title, id LIMIT ") + limit,
        {value, value}));
    searchAnswer(db, hits, Marker::TitleNotFound, res);
}

void ServiceHandlers::onSearchName(const Request& req, Response& res) {
    const QString limit = QString::number(kSearchLimit);
    if (!liveSession(req, res))
        return;
    const QString name = param(req, "name").trimmed();
    if (name.isEmpty())
        return markerMovie(res, Marker::TitleNotFound);
    const bool exact = param(req, "exact") == QLatin1String("1");
    // The folded name is bound once for the credits branch and once for the cast branch.
    const QString match =
        exact ? QStringLiteral("p.name_fold = ?") : QStringLiteral("instr(p.name_fold, ?) > 0");
    const QString value = ServerStore::fold(name);
    auto lock = m_store.lock();
    ServerDb& db = m_store.db();
    // A movie where the person has several credits or roles is listed once, because IN tests
    // membership.
    const auto hits = ids(db.query(
        QStringLiteral(
            "SELECT id FROM movies WHERE id IN (SELECT c.movie_id FROM movie_credits c JOIN people p "
            "ON p.id = c.person_id WHERE ") +
            match +
            QStringLiteral(
                " UNION SELECT c.movie_id FROM movie_cast c JOIN people p ON p.id = c.person_id WHERE ") +
            match + QStringLiteral(") ORDER BY title, id LIMIT ") + limit,
        {value, value}));
    searchAnswer(db, hits, Marker::TitleNotFound, res);
}

void ServiceHandlers::onGetMovie(const Request& req, Response& res) {
    if (!liveSession(req, res))
        return;
    const QString idText = param(req, "id").trimmed();
    // A non-numeric id is answered like a missing movie, not as a bad request.
    if (!isNumber(idText))
        return markerMovie(res, Marker::TitleNotFound);
    const qint64 id = idText.toLongLong();
    auto lock = m_store.lock();
    ServerDb& db = m_store.db();
    const QueryResult m =
        db.query(QStringLiteral("SELECT title, year, runtime, tagline, imdb FROM movies WHERE id = ?"), {id});
    // Discarded movies are returned here, unlike in onGetMovieForEdit.
    if (m.isEmpty())
        return markerMovie(res, Marker::TitleNotFound);
    Xml x;
    x.open("Movies");
    x.open("Movie");
    x.element("ID", QString::number(id));
    x.element("Name", doubled(m.text(0, 0)));
    x.element("Year", m.text(1, 0));
    x.element("Runtime", m.text(2, 0));
    x.element("Tagline", m.text(3, 0));
    x.element("IMDb", m.text(4, 0));
    // The lists use different element names and order from onGetMovieForEdit, matching what each
    // client request expects.
    MovieLists::writeCredits(x, db, id, "NameID", "Name");
    MovieLists::writeGenres(x, db, id, "ID", "Name");
    MovieLists::writeUpcs(x, db, id, "Name");
    MovieLists::writeCast(x, db, id, "Name", "ID");
    x.close("Movie");
    x.close("Movies");
    answerXml(res, x);
}

} // namespace kestrova

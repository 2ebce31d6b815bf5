/*
 * Serves the endpoints that read and change a movie's shared record and its alternate titles
 * (AKAs). Write requests arrive as a scrambled body that is decrypted and split into fields, and
 * every field is checked before anything is written. bodyWriter then ties the user code in the
 * body to an activated user, and only after that is the store locked and storeMovieData or an AKA
 * statement run inside a transaction. Read endpoints check the session or user code, find the
 * movie and answer XML built with the shared MovieLists writers. Genre and credit-type names are
 * read once from the template schema and serve both as the accepted ids and as the names stored
 * with each movie.
 */
#include "server/Answers.h"
#include "server/MovieLists.h"
#include "server/ServiceHandlers.h"

#include "online/Encoders.h"
#include "online/Protocol.h"
#include "store/Schema.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>

namespace kestrova {

using namespace Answers;
using namespace Protocol;

namespace {

// Applies to every list atItems parses, genres included: 500 items pass, and a 501st item makes
// the whole list, and so the upload, invalid.
constexpr int kMaxItems = 500; // credits or cast members of one upload
constexpr int kMaxText = 255;  // a title, name, role or tagline
constexpr int kMaxCode = 50;   // an IMDb id or a UPC
// A runtime must also fit in 6 digits, so this bound and the digit count together limit it to
// 0..100000.
constexpr int kMaxRuntime = 100000;

// The genre and credit-type names of the collection template: their ids are the service's ids.
QHash<qint64, QString> templateNames(const char* table, const char* idColumn, const char* nameColumn) {
    // Scans every schema row of the named table; a row without the id column files its name under
    // id 0, and a later row with the same id replaces the earlier one.
    QHash<qint64, QString> names;
    for (const SchemaRow& row : Schema::current().rows) {
        if (row.table != QLatin1String(table))
            continue;
        qint64 id = 0;
        QString name;
        for (const auto& [column, value] : row.values) {
            if (column == QLatin1String(idColumn))
                id = value.toLongLong();
            else if (column == QLatin1String(nameColumn))
                name = value.toString();
        }
        names.insert(id, name);
    }
    return names;
}

const QHash<qint64, QString>& genreNames() {
    // Built on the first call and reused afterwards, so the schema is scanned once per table.
    static const QHash<qint64, QString> names = templateNames("Genre", "genID", "genName");
    return names;
}

const QHash<qint64, QString>& creditTypeNames() {
    static const QHash<qint64, QString> names = templateNames("CreditType", "cretID", "cretName");
    return names;
}

// Empty input fails, and so does any sign or space: "0042" passes and "-1" fails. The default of 9
// digits keeps the value below 10^9.
bool allDigits(QByteArrayView s, int maxDigits = 9) {
    return !s.isEmpty() && s.size() <= maxDigits &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

QString text(QByteArrayView bytes) {
    // Bytes are decoded as Windows-1252 and trimmed at both ends.
    return Windows1252::decode(bytes).trimmed();
}

// A title as the client sends it: "&" travels as a marker.
QString titleText(QByteArrayView bytes) {
    // The marker is replaced after the first trim, so the result is trimmed again in case a marker
    // stood at either end.
    return text(bytes).replace(QLatin1String(Protocol::kAmpersand), QStringLiteral("&")).trimmed();
}

// Empty text passes, so callers that need a value test for emptiness themselves. Tab, newline and
// any other code below 0x20 fail.
bool plainText(const QString& s, int max = kMaxText) {
    return s.size() <= max && std::none_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// "{[#start#]" + items + "[#end#]}", each item "@" + fields joined by "@" + "@". Nothing when the
// text is not of that form.
std::optional<QList<QList<QByteArray>>> atItems(QByteArrayView list, int fields) {
    const QByteArrayView start(Protocol::kListStart), end(Protocol::kListEnd);
    // The size test catches text that starts with the start marker and ends with the end marker
    // only because the two overlap.
    if (!list.startsWith(start) || !list.endsWith(end) || list.size() < start.size() + end.size())
        return std::nullopt;
    const QByteArrayView data = list.sliced(start.size(), list.size() - start.size() - end.size());
    QList<QList<QByteArray>> items;
    qsizetype pos = 0;
    while (pos < data.size()) {
        // Every item must begin with '@'. With 3 fields, "@Ann@7@nm1@" yields "Ann", "7" and
        // "nm1", and a following item begins with a further '@', giving "@@" between items. Empty
        // data yields an empty list.
        if (data[pos] != '@' || items.size() >= kMaxItems)
            return std::nullopt;
        QList<QByteArray> item;
        for (int k = 0; k < fields; ++k) {
            // The '@' that closes one field also opens the next, so pos moves onto it. A missing
            // '@' anywhere rejects the whole list.
            const qsizetype next = data.indexOf('@', pos + 1);
            if (next < 0)
                return std::nullopt;
            item.append(data.sliced(pos + 1, next - pos - 1).toByteArray());
            pos = next;
        }
        ++pos;
        items.append(item);
    }
    return items;
}

// One parsed credit or cast member; name and imdb are decoded and trimmed.
struct Person {
    QString name, extra, imdb; // extra: the role of a cast member
    qint64 type = 0;           // the credit type of a credit
};

// The uploaded data of one movie, checked whole before anything is written.
struct MovieData {
    // For an edit this comes from a positive ZEMAbID of at most 9 digits.
    qint64 id = 0; // the movie to change; 0 adds one
    // When set, an edit removes every UPC of the movie before the uploaded one is added.
    bool eraseUpcs = false;
    QString title, upc, year, runtime, tagline, imdb;
    // Raw trimmed bytes, compared byte for byte with the user's uid by bodyWriter.
    QByteArray contributor;
    // Only ids known to the template, each once, in upload order.
    QList<qint64> genres;
    QList<Person> credits, cast;
};

// Returns nothing on the first rule broken, so a partly valid upload is never written. AddNew and
// EraseUPC must be exactly "0" or "1", untrimmed. With AddNew "1" the ZEMAbID field is ignored.
std::optional<MovieData> parseMovieData(const Online::Fields& f) {
    MovieData d;
    const QByteArray addNew = Online::fieldValue(f, "AddNew"), erase = Online::fieldValue(f, "EraseUPC");
    const QByteArray onlineId = Online::fieldValue(f, "ZEMAbID").trimmed();
    if ((addNew != "0" && addNew != "1") || (erase != "0" && erase != "1"))
        return std::nullopt;
    if (addNew == "0") {
        if (!allDigits(onlineId) || onlineId.toLongLong() <= 0)
            return std::nullopt;
        d.id = onlineId.toLongLong();
    }
    d.eraseUpcs = erase == "1";
    d.title = titleText(Online::fieldValue(f, "Name"));
    d.upc = text(Online::fieldValue(f, "UPC"));
    d.year = text(Online::fieldValue(f, "Year"));
    d.runtime = text(Online::fieldValue(f, "Runtime"));
    d.tagline = text(Online::fieldValue(f, "Tagline"));
    d.imdb = text(Online::fieldValue(f, "IMDbID"));
    d.contributor = Online::fieldValue(f, "Contrib").trimmed();
    // The title must be non-empty, and the year exactly 4 digits, so "999" and "20x4" fail. The
    // runtime may be empty; otherwise it must be up to 6 digits and at most kMaxRuntime. The
    // tagline, UPC and IMDb id may be empty, but the contributor code may not.
    if (d.title.isEmpty() || !plainText(d.title) || !plainText(d.tagline) || !plainText(d.upc, kMaxCode) ||
        !plainText(d.imdb, kMaxCode) || d.year.size() != 4 || !allDigits(d.year.toLatin1()) ||
        (!d.runtime.isEmpty() && (!allDigits(d.runtime.toLatin1(), 6) || d.runtime.toInt() > kMaxRuntime)) ||
        d.contributor.isEmpty())
        return std::nullopt;

    const auto genres = atItems(Online::fieldValue(f, "Genres"), 1);
    const auto credits = atItems(Online::fieldValue(f, "Credits"), 3);
    const auto cast = atItems(Online::fieldValue(f, "Act"), 3);
    if (!genres || !credits || !cast)
        return std::nullopt;
    // A non-numeric genre rejects the upload. An unknown id is dropped without error, and a
    // repeated id keeps only its first place.
    for (const auto& g : *genres) {
        if (!allDigits(g[0]))
            return std::nullopt;
        // A genre of the user's own is not one of the service's.
        const qint64 id = g[0].toLongLong();
        if (genreNames().contains(id) && !d.genres.contains(id))
            d.genres.append(id);
    }
    for (const auto& c : *credits) {
        // Credit fields come as name, credit-type id and IMDb id. The type is converted before its
        // digits are checked, but the allDigits test below still rejects a bad value.
        Person p{text(c[0]), QString(), text(c[2]), c[1].toLongLong()};
        if (p.name.isEmpty() || !plainText(p.name) || !plainText(p.imdb, kMaxCode) || !allDigits(c[1]) ||
            !creditTypeNames().contains(p.type))
            return std::nullopt;
        d.credits.append(p);
    }
    for (const auto& a : *cast) {
        // Cast fields come as name, role and IMDb id. The type keeps its default of 0.
        Person p{text(a[0]), text(a[1]), text(a[2])};
        if (p.name.isEmpty() || !plainText(p.name) || !plainText(p.extra) || !plainText(p.imdb, kMaxCode))
            return std::nullopt;
        d.cast.append(p);
    }
    return d;
}

// Writes the checked data (inside the caller's transaction); the movie's id.
qint64 storeMovieData(ServerStore& store, const MovieData& d, qint64 user) {
    ServerDb& db = store.db();
    QStringList directors, genreText;
    for (const Person& c : d.credits) {
        // Names of credits whose type is 1 are stored once each, in upload order, in the movie's
        // director column. For example, "A" and "B" give "A, B".
        if (c.type == 1 && !directors.contains(c.name))
            directors.append(c.name);
    }
    for (qint64 g : d.genres)
        genreText.append(genreNames().value(g));
    // Bound in the column order of both statements below; the UPDATE appends the id for its WHERE.
    const QVariantList values{ServerStore::fold(d.title),
                              d.title,
                              d.year,
                              d.runtime,
                              d.tagline,
                              d.imdb,
                              directors.join(QStringLiteral(", ")),
                              genreText.join(QStringLiteral(", "))};
    qint64 id = d.id;
    if (id == 0) {
        id = db.scalar(QStringLiteral("INSERT INTO movies(title_fold, title, year, runtime, tagline, imdb, "
                                      "director, genre) VALUES(?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
                       values)
                 .toLongLong();
    } else {
        db.execute(QStringLiteral("UPDATE movies SET title_fold = ?, title = ?, year = ?, runtime = ?, "
                                  "tagline = ?, imdb = ?, director = ?, genre = ? WHERE id = ?"),
                   values + QVariantList{id});
        for (const char* table : {"movie_credits", "movie_cast", "movie_genres"})
            db.execute(QStringLiteral("DELETE FROM %1 WHERE movie_id = ?").arg(QLatin1String(table)), {id});
        if (d.eraseUpcs)
            db.execute(QStringLiteral("DELETE FROM movie_upcs WHERE movie_id = ?"), {id});
    }
    // Called on both the insert and the update path, after the row holds the new title.
    store.reindexTitles(id);
    // An uploaded UPC already linked to this movie is not inserted a second time. Without
    // eraseUpcs, an edit adds a new UPC beside the existing ones.
    if (!d.upc.isEmpty() &&
        !db.scalar(QStringLiteral("SELECT 1 FROM movie_upcs WHERE movie_id = ? AND upc = ?"), {id, d.upc})
             .isValid())
        db.execute(QStringLiteral("INSERT INTO movie_upcs(movie_id, upc, user_id) VALUES(?, ?, ?)"),
                   {id, d.upc, user});
    for (const Person& c : d.credits)
        db.execute(
            QStringLiteral(
                "INSERT INTO movie_credits(movie_id, person_id, type_id, type_name) VALUES(?, ?, ?, ?)"),
            {id, store.personId(c.name, c.imdb), c.type, creditTypeNames().value(c.type)});
    // Positions keep the upload order of the cast, starting at 0 for the first member.
    int position = 0;
    for (const Person& a : d.cast)
        db.execute(
            QStringLiteral("INSERT INTO movie_cast(movie_id, person_id, role, position) VALUES(?, ?, ?, ?)"),
            {id, store.personId(a.name, a.imdb), a.extra, position++});
    for (qint64 g : d.genres)
        db.execute(QStringLiteral("INSERT INTO movie_genres(movie_id, genre_id, name) VALUES(?, ?, ?)"),
                   {id, g, genreNames().value(g)});
    // added is 1 when the upload created the movie and 0 for an edit, judged by the parsed id and
    // not by the returned id.
    db.execute(QStringLiteral("INSERT INTO movie_edits(movie_id, user_id, added, time) VALUES(?, ?, ?, ?)"),
               {id, user, d.id == 0 ? 1 : 0, QDateTime::currentSecsSinceEpoch()});
    return id;
}

// The body is decrypted with the endpoint's own key pair; nothing is returned when it does not
// split into fields.
std::optional<Online::Fields> scrambledFields(const Request& req, Protocol::KeyPair keys) {
    return Online::splitFields(Online::CryptFunc(QByteArrayView(req.body), keys));
}

// The value is trimmed and must be at most 9 digits. "0" is accepted, so callers that need a
// positive id check it themselves.
std::optional<qint64> idField(const Online::Fields& f, const char* name) {
    const QByteArray v = Online::fieldValue(f, QByteArrayView(name)).trimmed();
    if (!allDigits(v))
        return std::nullopt;
    return v.toLongLong();
}

// Ids are 1-based: id 1 names the first entry, and 0 or any id past the end gives an empty string.
QString countryName(qint64 id) {
    return id >= 1 && id <= qint64(Protocol::kCountries.size())
               ? QString::fromUtf8(Protocol::kCountries[size_t(id - 1)])
               : QString();
}

void forbidden(Response& res) {
    res.status = 403;
    res.set_content("Forbidden", "text/plain");
}

} // namespace

// Returns the writer's user id only when the code from the body is non-empty, names a user whose
// uid equals it exactly, and that user is activated. With a login parameter the user comes from
// backupUser. Otherwise a writer session must exist, and the user found by the code must be that
// session's user.
std::optional<qint64> ServiceHandlers::bodyWriter(const Request& req, const QByteArray& code) {
    if (code.isEmpty())
        return std::nullopt;
    std::optional<ServerStore::User> user;
    if (req.has_param("login")) {
        user = backupUser(req);
    } else {
        const auto session = writer(req);
        if (!session)
            return std::nullopt;
        // The lock covers only the user lookup; the final checks run on the looked-up value after
        // it is released.
        auto lock = m_store.lock();
        user = m_store.userByCode(code);
        if (user && user->id != *session)
            return std::nullopt;
    }
    if (!user || user->uid != code || !user->activated)
        return std::nullopt;
    return user->id;
}

// True only when a sid is given without a login parameter and the store knows no user for it.
// Requests without a sid are left to bodyWriter to refuse.
bool ServiceHandlers::staleSession(const Request& req) {
    const QByteArray sid = QByteArray::fromStdString(req.get_param_value("sid"));
    if (req.has_param("login") || sid.isEmpty())
        return false;
    auto lock = m_store.lock();
    return !m_store.sessionUser(sid).has_value();
}

void ServiceHandlers::installMovieDataEndpoints(httplib::Server& server) {
    server.Get(Path::GetMovieForEdit, handler(&ServiceHandlers::onGetMovieForEdit));
    server.Get(Path::GetOnlineId, handler(&ServiceHandlers::onGetOnlineId));
    server.Get(Path::GetAka, handler(&ServiceHandlers::onGetAka));
    server.Post(Path::SaveMovieData, handler(&ServiceHandlers::onSaveMovieData));
    server.Post(Path::SaveAka, handler(&ServiceHandlers::onSaveAka));
    server.Post(Path::DeleteAka, handler(&ServiceHandlers::onDeleteAka));
}

// The service's record of a movie, by its id or by its title and year, for comparing it with
// the collection's before sending data.
void ServiceHandlers::onGetMovieForEdit(const Request& req, Response& res) {
    if (!liveSession(req, res))
        return;
    auto lock = m_store.lock();
    ServerDb& db = m_store.db();
    QVariant found;
    // A non-numeric id leaves found null, which is answered as TitleNotFound.
    if (req.has_param("id")) {
        const QByteArray id = QByteArray::fromStdString(req.get_param_value("id")).trimmed();
        if (allDigits(id))
            found = db.scalar(QStringLiteral("SELECT id FROM movies WHERE id = ?"), {id.toLongLong()});
    } else if (req.has_param("name") && req.has_param("year")) {
        const QString name =
            ServerStore::fold(titleText(QByteArray::fromStdString(req.get_param_value("name"))));
        const QString year = param(req, "year").trimmed();
        found = db.scalar(
            QStringLiteral("SELECT id FROM movies WHERE title_fold = ? AND year = ? ORDER BY id LIMIT 1"),
            {name, year});
        // The movie's own title is tried first; only then is an alternate title of the same year
        // looked up.
        if (found.isNull())
            found =
                db.scalar(QStringLiteral("SELECT m.id FROM movie_akas a JOIN movies m ON m.id = a.movie_id "
                                         "WHERE a.name_fold = ? AND m.year = ? ORDER BY m.id LIMIT 1"),
                          {name, year});
    } else {
        return badRequest(res);
    }
    if (found.isNull())
        return markerMovie(res, Marker::TitleNotFound);
    const qint64 id = found.toLongLong();
    const QueryResult m = db.query(
        QStringLiteral("SELECT title, year, runtime, tagline, imdb, discarded FROM movies WHERE id = ?"),
        {id});
    // A discarded movie is answered with its own marker even though it was found.
    if (m.number(5, 0) != 0)
        return markerMovie(res, Marker::TitleDiscarded);
    Xml x;
    x.open("Movies");
    x.open("Movie");
    x.element("ID", QString::number(id));
    x.element("Name", doubled(m.text(0, 0)));
    x.element("Year", m.text(1, 0));
    x.element("Runtime", m.text(2, 0));
    x.element("IMDb", m.text(4, 0));
    x.element("Tagline", m.text(3, 0));
    MovieLists::writeUpcs(x, db, id, "UPCName");
    MovieLists::writeGenres(x, db, id, "GenID", "GenName");
    MovieLists::writeCredits(x, db, id, "CreditNameID", "CreditName");
    MovieLists::writeCast(x, db, id, "CastName", "CastID");
    x.close("Movie");
    x.close("Movies");
    answerXml(res, x);
}

// The id of the movie of this title and year, newest first (asked right after adding one).
void ServiceHandlers::onGetOnlineId(const Request& req, Response& res) {
    // No session is checked here; the uid code alone must name an activated user, and the answers
    // are plain words, not markers.
    const QString name = ServerStore::fold(titleText(QByteArray::fromStdString(req.get_param_value("name"))));
    const QString year = param(req, "year").trimmed();
    auto lock = m_store.lock();
    const auto user = m_store.userByCode(QByteArray::fromStdString(req.get_param_value("uid")));
    if (!user)
        return answerText(res, "INVALID");
    if (!user->activated)
        return answerText(res, "NOTACTIVATED");
    // Descending id order returns the newest non-discarded match, which is the one just added.
    const QVariant id = m_store.db().scalar(
        QStringLiteral("SELECT id FROM movies WHERE title_fold = ? AND year = ? AND discarded = 0 "
                       "ORDER BY id DESC LIMIT 1"),
        {name, year});
    // An empty name answers NOTFOUND even when the query matched a movie with an empty folded
    // title.
    if (name.isEmpty() || id.isNull())
        return answerText(res, "NOTFOUND");
    answerText(res, QByteArray::number(id.toLongLong()));
}

void ServiceHandlers::onGetAka(const Request& req, Response& res) {
    const QByteArray id = QByteArray::fromStdString(req.get_param_value("id")).trimmed();
    auto lock = m_store.lock();
    const auto user = m_store.userByCode(QByteArray::fromStdString(req.get_param_value("uid")));
    // An unknown or inactive user gets 403 before the id is looked at.
    if (!user || !user->activated)
        return forbidden(res);
    if (!allDigits(id))
        return markerMovie(res, Marker::TitleNotFound);
    const QueryResult akas = m_store.db().query(
        QStringLiteral("SELECT id, name, country_id FROM movie_akas WHERE movie_id = ? ORDER BY id"),
        {id.toLongLong()});
    // A movie without AKAs is answered like a missing movie.
    if (akas.isEmpty())
        return markerMovie(res, Marker::TitleNotFound);
    Xml x;
    x.open("Movies");
    x.open("Movie");
    x.element("ID", QString::number(id.toLongLong()));
    x.open("AKA");
    for (int i = 0; i < akas.rowCount(); ++i) {
        x.open("AKAItem");
        x.element("AKAID", QString::number(akas.number(0, i)));
        x.element("AKAName", akas.text(1, i));
        // A country id outside the list is still sent, with an empty CountryName.
        x.element("CountryID", QString::number(akas.number(2, i)));
        x.element("CountryName", countryName(akas.number(2, i)));
        x.close("AKAItem");
    }
    x.close("AKA");
    x.close("Movie");
    x.close("Movies");
    answerXml(res, x);
}

void ServiceHandlers::onSaveMovieData(const Request& req, Response& res) {
    // A body that is not valid is refused before any session or user check.
    const auto fields = scrambledFields(req, kSaveMovieKeys);
    const auto data = fields ? parseMovieData(*fields) : std::nullopt;
    if (!data)
        return badRequest(res);
    if (staleSession(req))
        return answerText(res, Marker::NoConnection);
    // staleSession and bodyWriter take the store lock themselves, so it is taken here only after
    // they return.
    const auto user = bodyWriter(req, data->contributor);
    if (!user)
        return forbidden(res);
    auto lock = m_store.lock();
    ServerDb& db = m_store.db();
    // An edit must name an existing, non-discarded movie; a new movie skips this check.
    if (data->id != 0 &&
        !db.scalar(QStringLiteral("SELECT id FROM movies WHERE id = ? AND discarded = 0"), {data->id})
             .isValid())
        return badRequest(res);
    ServerTransaction t(db);
    // The returned id is not sent back; clients look up a new movie with onGetOnlineId.
    storeMovieData(m_store, *data, *user);
    t.commit();
    answerText(res, "1");
}

void ServiceHandlers::onSaveAka(const Request& req, Response& res) {
    const auto f = scrambledFields(req, kSaveAkaKeys);
    if (!f)
        return badRequest(res);
    const QByteArray isNew = Online::fieldValue(*f, "New");
    const auto movie = idField(*f, "MovID");
    const auto akaId = idField(*f, "AKAID");
    const auto country = idField(*f, "CID");
    const QString name = text(Online::fieldValue(*f, "AKA"));
    // AKAID must be present even for a new AKA, where it is not used. A country id of 0 passes,
    // since only the upper bound is checked.
    if ((isNew != "0" && isNew != "1") || !movie || !akaId || !country ||
        *country > qint64(kCountries.size()) || name.isEmpty() || !plainText(name))
        return badRequest(res);
    if (staleSession(req))
        return answerText(res, Marker::NoConnection);
    const auto user = bodyWriter(req, Online::fieldValue(*f, "User").trimmed());
    if (!user)
        return forbidden(res);
    auto lock = m_store.lock();
    ServerDb& db = m_store.db();
    // The movie must exist, and discarded movies are not excluded here. An update must name an AKA
    // of that same movie, so one movie's AKA cannot be moved through another's id.
    if (!db.scalar(QStringLiteral("SELECT id FROM movies WHERE id = ?"), {*movie}).isValid() ||
        (isNew == "0" && !db.scalar(QStringLiteral("SELECT id FROM movie_akas WHERE id = ? AND movie_id = ?"),
                                    {*akaId, *movie})
                              .isValid()))
        return badRequest(res);
    ServerTransaction t(db);
    if (isNew == "1")
        db.execute(QStringLiteral("INSERT INTO movie_akas(movie_id, name, name_fold, country_id, user_id) "
                                  "VALUES(?, ?, ?, ?, ?)"),
                   {*movie, name, ServerStore::fold(name), *country, *user});
    else
        db.execute(
            QStringLiteral("UPDATE movie_akas SET name = ?, name_fold = ?, country_id = ?, user_id = ? "
                           "WHERE id = ?"),
            {name, ServerStore::fold(name), *country, *user, *akaId});
    // The AKA name changed, so the movie's title index is rebuilt inside the same transaction.
    m_store.reindexTitles(*movie);
    t.commit();
    answerText(res, "1");
}

void ServiceHandlers::onDeleteAka(const Request& req, Response& res) {
    const auto f = scrambledFields(req, kDeleteAkaKeys);
    const auto akaId = f ? idField(*f, "AKAID") : std::nullopt;
    if (!akaId)
        return badRequest(res);
    if (staleSession(req))
        return answerText(res, Marker::NoConnection);
    const auto user = bodyWriter(req, Online::fieldValue(*f, "User").trimmed());
    if (!user)
        return forbidden(res);
    auto lock = m_store.lock();
    ServerDb& db = m_store.db();
    // The movie id is read before the row is deleted, so the index of the right movie can be
    // rebuilt afterwards.
    const QVariant movie =
        db.scalar(QStringLiteral("SELECT movie_id FROM movie_akas WHERE id = ?"), {*akaId});
    if (movie.isNull()) {
        // An unknown AKA gets a bare 404 with no body.
        res.status = 404;
        return;
    }
    ServerTransaction t(db);
    db.execute(QStringLiteral("DELETE FROM movie_akas WHERE id = ?"), {*akaId});
    m_store.reindexTitles(movie.toLongLong());
    t.commit();
    answerText(res, "1");
}

} // namespace kestrova

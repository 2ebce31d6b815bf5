/*
 * Builds the two sides of the send-to-service comparison and carries out the sends. localData
 * reads a film's fields, credits and cast from the database. lookUp asks the service for its
 * record and readOnline turns that XML into the same MovieData shape, so compare can flag
 * differences row by row. upload first runs refusal, then posts the scrambled field list from
 * uploadFields; for a movie with no local id it then asks the service for the id it assigned. The
 * alternative-title calls (akas, saveAka, deleteAka) stand apart from that path but read their
 * answers through the same posted().
 */
#include "online/MovieSend.h"

#include "model/Film.h"
#include "online/Encoders.h"
#include "online/MovieAnswer.h"
#include "online/OnlineAccount.h"
#include "online/OnlineXml.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "store/Database.h"
#include "store/Windows1252.h"

#include <algorithm>

namespace kestrova {

namespace MovieSend {

namespace {

// Every value taken from the service's XML passes through here, so all of them are compared and
// stored trimmed.
QString child(const pugi::xml_node& node, const char* name) {
    return OnlineXml::text(node.child(name)).trimmed();
}

// Rows of one list that have no equal on the other side.
QList<bool> unmatched(const QList<std::pair<QString, QString>>& mine,
                      const QList<std::pair<QString, QString>>& theirs) {
    // Returns one flag per row of `mine`, in mine's order, so the result lines up with the rows
    // the caller shows. A row that appears twice in `mine` and once in `theirs` is counted as
    // matched both times.
    QList<bool> out;
    for (const auto& row : mine)
        out.append(!theirs.contains(row));
    return out;
}

// Credits are matched only on type name and person name; the IMDb id and name id play no part. A
// type id outside 1..11 gives an empty type name.
QList<std::pair<QString, QString>> creditRows(const MovieData& d) {
    QList<std::pair<QString, QString>> rows;
    for (const auto& c : d.credits)
        rows.append({creditTypeName(c.typeId), c.name});
    return rows;
}

// Cast members are matched only on name and role, not on IMDb id.
QList<std::pair<QString, QString>> castRows(const MovieData& d) {
    QList<std::pair<QString, QString>> rows;
    for (const auto& a : d.cast)
        rows.append({a.name, a.role});
    return rows;
}

// The same movie: equal ids, or (unless only the collection lacks the id) equal titles.
bool sameMovie(const MovieData& local, const MovieData& online) {
    // Two empty ids also count as equal here. A local movie with no id always counts as the same
    // as any online record that has one. Example: ids "0000001" and "0000002" fall through to
    // comparing titles.
    if (local.zemabId == online.zemabId)
        return true;
    if (local.zemabId.isEmpty() && !online.zemabId.isEmpty())
        return true;
    return local.title == online.title;
}

// Puts the service record into the shape localData produces, so compare can treat both sides
// alike.
MovieData readOnline(const pugi::xml_node& movie) {
    MovieData d;
    d.title = MovieAnswer::cleanText(child(movie, "Name"));
    QStringList upcs, genres;
    // Several UPC items become one ", "-joined text; compare later looks for the local UPC inside
    // it.
    for (const pugi::xml_node u : movie.child("UPC").children("UPCItem"))
        upcs.append(child(u, "UPCName"));
    d.upc = upcs.join(QStringLiteral(", "));
    d.year = child(movie, "Year");
    // The service's "0" runtime becomes empty, so it matches a collection that has no runtime.
    d.runtime = child(movie, "Runtime") == QLatin1String("0") ? QString() : child(movie, "Runtime");
    QString previous;
    // Only a GenID equal to the one just before it is skipped, so the check drops back-to-back
    // repeats only.
    for (const pugi::xml_node g : movie.child("Genres").children("Genre")) {
        if (child(g, "GenID") == previous)
            continue;
        previous = child(g, "GenID");
        genres.append(MovieAnswer::cleanText(child(g, "GenName")));
    }
    d.genreText = genres.join(QStringLiteral(", "));
    // Turned into seven digits so it compares equal with the collection's stored id form.
    d.zemabId = MovieImport::sevenDigits(child(movie, "ID"));
    d.imdbId = child(movie, "IMDb");
    d.tagline = MovieAnswer::cleanText(child(movie, "Tagline"));
    for (const pugi::xml_node c : movie.child("Credits").children("Credit")) {
        const ImportedMovie::Credit credit{child(c, "TypeID").toInt(),
                                           MovieAnswer::cleanText(child(c, "CreditName")),
                                           child(c, "CreditNameID"), child(c, "IMDbID")};
        // A credit whose type name and name are already listed is dropped, so the service's
        // duplicates never show up as extra online rows.
        if (!creditRows(d).contains({creditTypeName(credit.typeId), credit.name}))
            d.credits.append(credit);
    }
    for (const pugi::xml_node a : movie.child("Cast").children("CastItem")) {
        const ImportedMovie::CastMember member{MovieAnswer::cleanText(child(a, "CastName")),
                                               MovieAnswer::cleanText(child(a, "Role")), child(a, "IMDb")};
        // Same duplicate drop for cast, keyed on name and role.
        if (!castRows(d).contains({member.name, member.role}))
            d.cast.append(member);
    }
    return d;
}

QByteArray bytes(const QString& s) {
    return Windows1252::encode(s);
}

// "{[#start#]" + "@a@b@c@" items + "[#end#]}".
QByteArray list(const QList<QList<QString>>& items) {
    // Example: genre ids 3 and 7 give kListStart + "@3@@7@" + kListEnd; an empty list gives just
    // the two markers. Because '@' separates values, refusal rejects '@' and "[#" in credit and
    // cast values.
    QByteArray out = Protocol::kListStart;
    for (const auto& item : items) {
        out += '@';
        for (const QString& v : item)
            out += bytes(v) + '@';
    }
    return out + Protocol::kListEnd;
}

// Used for both the lookup by name and the upload, so the service receives the same title form
// each time.
QString uploadName(const QString& title) {
    return theInFront(title).replace(QLatin1Char('&'), QLatin1String(Protocol::kAmpersand));
}

OnlineTransport::Timeouts uploadTimeouts() {
    OnlineTransport::Timeouts t = OnlineTransport::defaults();
    t.guardMs /= 3; // 10 of the usual 30 seconds
    t.transferMs /= 3;
    return t;
}

// Success needs both a successful call and a body that is exactly "1" after trimming. The error is
// chosen in order: the timeout message, then the call's own error, then a generic refusal text.
Sent posted(const SessionCall::Result& call) {
    Sent out;
    out.timedOut = call.reply.timedOut;
    out.ok = call.ok && call.reply.body.trimmed() == "1";
    if (!out.ok)
        out.error = out.timedOut ? OnlineTransport::timedOutMessage()
                                 : (call.error.isEmpty() ? QStringLiteral("ZEMAb did not accept the data.")
                                                         : call.error);
    return out;
}

} // namespace

// The title falls back to FilmNamn only when the original title is blank after trimming.
MovieData localData(Database& db, const Film& film) {
    MovieData d;
    d.title =
        film.OriginalTitel().trimmed().isEmpty() ? film.FilmNamn().trimmed() : film.OriginalTitel().trimmed();
    d.upc = film.UPC().trimmed();
    d.year = film.ProduktionsÅr().trimmed();
    d.runtime = film.FilmLängd().trimmed();
    d.genreText = film.GenreText();
    d.zemabId = film.ZEMAbID().trimmed();
    d.imdbId = film.IMDbID().trimmed();
    d.tagline = film.Tagline();
    const QueryResult credits =
        db.query(QStringLiteral(
                     "SELECT creCretID,crepName,crepIMDbID FROM Credits LEFT JOIN CreditedPeople ON "
                     "Credits.creCrepID=CreditedPeople.crepID WHERE creMovFilmNr=? ORDER BY creCretID,creID"),
                 {film.FilmNr()});
    // The name id field is left empty, since the query does not read one. Credits arrive ordered
    // by type and then credit id.
    for (int i = 0; i < credits.rowCount(); ++i)
        d.credits.append({qint32(credits.number(0, i)), credits.text(1, i), QString(), credits.text(2, i)});
    const QueryResult cast = db.query(
        QStringLiteral("SELECT ActNamn,AcrRoleText,ActIMDbID FROM SkadespelareRad LEFT JOIN Skadespelare ON "
                       "SkadespelareRad.AcrActID=Skadespelare.ActID WHERE AcrMovFilmNr=? "
                       "ORDER BY actImportance DESC,acrActID"),
        {film.FilmNr()});
    // Cast rows come out most important first, ties broken by actor id.
    for (int i = 0; i < cast.rowCount(); ++i)
        d.cast.append({cast.text(0, i), cast.text(1, i), cast.text(2, i)});
    // genreIds are filled only on this side; uploadFields sends them, while compare uses
    // genreText.
    for (const Genre& g : film.GenreCollection())
        d.genreIds.append(g.ID);
    return d;
}

// The order matters: the longer forms go first, or removing "min" from "105 mins." would leave
// "105 s.". Each word is removed wherever it occurs, not only at the end. Example: "105 mins."
// becomes "105 " and then "105".
QString withoutMinuteWords(QString runtime) {
    for (const char* word :
         {"mins.", "Mins.", "MINS.", "mins", "Mins", "MINS", "min.", "Min.", "MIN.", "min", "Min", "MIN"}) {
        runtime.remove(QLatin1String(word));
        runtime = runtime.trimmed();
    }
    return runtime;
}

QString creditTypeName(int typeId) {
    static const char* names[] = {"Directed by",      "Produced by",       "Written by",
                                  "Screenplay by",    "Story by",          "Screen story by",
                                  "Adaptation by",    "Original music by", "Cinematography by",
                                  "Based on book by", "Character by"};
    // Ids 1 to 11 index the table at id-1; any other id, including 0, gives an empty string.
    return typeId >= 1 && typeId <= 11 ? QString::fromLatin1(names[typeId - 1]) : QString();
}

QString theInFront(const QString& title) {
    // The length must be above five, so a bare ", The" stays as it is. The match ignores case, so
    // "Kalle, the" also becomes "The Kalle".
    if (title.size() > 5 && title.right(5).compare(QLatin1String(", THE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("The ") + title.left(title.size() - 5);
    return title;
}

// Looks up by ZEMAb ID when the collection has one, otherwise by year and title. Transport and
// parse failures end up in `error`, a "##" id in `marker`, and a readable record in `online`. Only
// one of these is set for each answer.
Lookup lookUp(const MovieData& local, const std::function<bool()>& beforeRelogin) {
    Lookup out;
    SessionCall::Options options;
    options.beforeRelogin = beforeRelogin;
    out.call = SessionCall::get(
        Protocol::Path::GetMovieForEdit,
        [&](ServiceRequest& r) {
            if (!local.zemabId.isEmpty())
                r.value("id", local.zemabId, QStringLiteral("ZEMAb ID"));
            else
                r.value("year", local.year, QStringLiteral("year"))
                    .value("name", uploadName(local.title), QStringLiteral("title"));
        },
        options);
    if (!out.call.ok) {
        out.error = out.call.error;
        return out;
    }
    pugi::xml_document doc;
    if (!OnlineXml::parse(out.call.reply.body, doc, &out.error))
        return out;
    const pugi::xml_node movie = doc.select_node("//Movie").node();
    const QString id = child(movie, "ID");
    // Markers are checked before the id is validated, because a marker is never a valid id. It is
    // returned without an error so the caller can show its own text.
    if (id.startsWith(QLatin1String("##"))) {
        out.marker = id;
        return out;
    }
    if (!movie || !MovieImport::isOnlineId(id)) {
        out.error = QStringLiteral("The answer of the online service holds no valid movie.");
        return out;
    }
    out.online = readOnline(movie);
    return out;
}

// Keeps the same order as fieldValues; compare relies on index 1 being UPC, 4 Genre and 5 ZEMAb
// ID.
QStringList fieldNames() {
    return {QStringLiteral("Original title"), QStringLiteral("UPC"),    QStringLiteral("Year"),
            QStringLiteral("Runtime"),        QStringLiteral("Genre"),  QStringLiteral("ZEMAb ID"),
            QStringLiteral("IMDb ID"),        QStringLiteral("Tagline")};
}

QStringList fieldValues(const MovieData& d) {
    return {d.title, d.upc, d.year, d.runtime, d.genreText, d.zemabId, d.imdbId, d.tagline};
}

// With no online record, the local side is compared against an empty MovieData. Every local credit
// and cast row then counts as unmatched, and there are no online rows.
Comparison compare(const MovieData& local, const std::optional<MovieData>& online) {
    Comparison c;
    const MovieData none;
    const MovieData& o = online ? *online : none;
    c.localCredits = unmatched(creditRows(local), creditRows(o));
    c.onlineCredits = unmatched(creditRows(o), creditRows(local));
    c.localCast = unmatched(castRows(local), castRows(o));
    c.onlineCast = unmatched(castRows(o), castRows(local));
    const bool same = online && sameMovie(local, o);
    const QStringList mine = fieldValues(local), theirs = fieldValues(o);
    for (int i = 0; i < mine.size(); ++i) {
        bool deviates;
        if (i == 1) { // UPC: contained in the service's list
            // A UPC deviates only when the local one is set and is not a substring of the
            // service's joined list. Example: "123" inside "0123, 456" counts as present. An empty
            // local UPC never deviates.
            deviates = !mine[1].isEmpty() && (!online || !theirs[1].contains(mine[1]));
        } else if (i == 4) { // Genre: each local name within the service's text
            // Each comma-separated local genre is trimmed and looked up in the service's text.
            // Example: "Drama, War" against "Drama, Action" deviates because "War" is missing.
            deviates = !online ? !mine[4].isEmpty() : false;
            for (const QString& g : mine[4].split(u',', Qt::SkipEmptyParts))
                deviates = deviates || (online && !theirs[4].contains(g.trimmed()));
        } else {
            // When sameMovie says the records differ, every other row is flagged, even rows whose
            // values are equal.
            deviates = !same || mine[i] != theirs[i];
        }
        c.localFields.append(deviates);
        // Online flags are only ever set when there is a record to show.
        c.onlineFields.append(online && deviates);
    }
    const auto bold = [](const QList<bool>& l) { return int(l.count(true)); };
    // `count` covers only the local lists, while `deviates` also counts rows found only online.
    c.count = bold(c.localCredits) + bold(c.localCast) + bold(c.localFields);
    c.deviates = c.count + bold(c.onlineCredits) + bold(c.onlineCast) + bold(c.onlineFields) > 0;
    // count == 1 with row 5 set means no other field, credit or cast row differs locally. Example:
    // the collection lacks an id, sameMovie is true and every other value matches.
    c.onlyIdMissing = online && c.count == 1 && c.localFields[5] && local.zemabId.isEmpty() &&
                      !o.zemabId.isEmpty() && !bold(c.onlineCredits) && !bold(c.onlineCast);
    return c;
}

// With a local id, only modifying that id is offered. Without one, the service's id or a new movie
// are both offered.
QStringList actions(const MovieData& local, const std::optional<MovieData>& online) {
    const QString modify = QStringLiteral("Modify movie with ZEMAb ID ");
    if (!online)
        return {QStringLiteral("Add new movie")};
    if (!local.zemabId.isEmpty())
        return {modify + local.zemabId};
    return {modify + online->zemabId, QStringLiteral("Add new movie")};
}

// Runs the checks in order and returns the first message; no request is sent while it returns
// text.
QString refusal(const MovieData& local) {
    const QString runtime = withoutMinuteWords(local.runtime);
    // "105 min" passes as 105, while "1h45" is refused. An empty runtime is allowed.
    if (!runtime.isEmpty() &&
        !std::all_of(runtime.begin(), runtime.end(), [](QChar c) { return c.isDigit(); }))
        return QStringLiteral(
            "Runtime must be a numeric value repesenting total minutes.\r\n\r\nIt is also "
            "accepted to append \" min\" after number if minutes,\r\nlike in this example: 105 min");
    const QString year = local.year.trimmed();
    // The year must be present, all digits and exactly four long, so "74" is refused by the length
    // check.
    if (year.isEmpty())
        return QStringLiteral("Year is a required field.");
    if (!std::all_of(year.begin(), year.end(), [](QChar c) { return c.isDigit(); }))
        return QStringLiteral("Year must be a numeric field.");
    if (year.size() != 4)
        return QStringLiteral("Year must be a entered with the format YYYY, for example 1974 or 2006.");
    const std::pair<QString, QString> fields[] = {{local.title, QStringLiteral("title")},
                                                  {local.upc, QStringLiteral("UPC")},
                                                  {local.imdbId, QStringLiteral("IMDb ID")},
                                                  {local.tagline, QStringLiteral("tagline")}};
    for (const auto& [value, name] : fields) {
        if (const QString r = ServiceRequest::refusal(value, name); !r.isEmpty())
            return r;
    }
    for (const auto& c : local.credits) {
        for (const QString& v : {c.name, c.imdbId}) {
            if (const QString r = ServiceRequest::refusal(v, QStringLiteral("credit ") + c.name);
                !r.isEmpty())
                return r;
            // '@' and "[#" would break the framing that list() builds, so credit and cast values
            // must not contain them.
            if (v.contains(u'@') || v.contains(QLatin1String("[#")))
                return QStringLiteral("The credit %1 must not contain \"@\" or \"[#\".").arg(c.name);
        }
    }
    for (const auto& a : local.cast) {
        for (const QString& v : {a.name, a.role, a.imdbId}) {
            if (const QString r = ServiceRequest::refusal(v, QStringLiteral("cast member ") + a.name);
                !r.isEmpty())
                return r;
            if (v.contains(u'@') || v.contains(QLatin1String("[#")))
                return QStringLiteral("The cast member %1 must not contain \"@\" or \"[#\".").arg(a.name);
        }
    }
    return QString();
}

// Credit items are sent as name, type and IMDb id, which is a different order from the comparison
// rows. Genres go as ids. With addNew the id field is sent empty, so the service creates a record
// instead of modifying one.
QByteArray uploadFields(const MovieData& local, const QString& onlineId, bool addNew, bool eraseUpcs) {
    QList<QList<QString>> credits, cast, genres;
    for (const auto& c : local.credits)
        credits.append({c.name, QString::number(c.typeId), c.imdbId});
    for (const auto& a : local.cast)
        cast.append({a.name, a.role, a.imdbId});
    for (qint32 g : local.genreIds)
        genres.append({QString::number(g)});
    const Online::Fields fields{
        {"ZEMAbID", bytes(addNew ? QString() : onlineId)},
        {"IMDbID", bytes(local.imdbId)},
        {"Name", bytes(uploadName(local.title))},
        {"UPC", bytes(local.upc)},
        {"EraseUPC", eraseUpcs ? "1" : "0"},
        {"AddNew", addNew ? "1" : "0"},
        {"Genres", list(genres)},
        {"Credits", list(credits)},
        {"Year", bytes(local.year.trimmed())},
        {"Runtime", bytes(withoutMinuteWords(local.runtime))},
        {"Tagline", bytes(local.tagline)},
        {"Contrib", OnlineAccount::userCode().toLatin1()},
        {"Act", list(cast)},
    };
    return Online::joinFields(fields);
}

// Text answer, one third of the usual timeouts, and SessionCall::textMarkerGone as the test for a
// dropped session, so SessionCall can log in again and repeat.
Sent upload(const MovieData& local, const QString& onlineId, bool addNew, bool eraseUpcs) {
    Sent out;
    if (const QString r = refusal(local); !r.isEmpty()) {
        out.error = r;
        return out;
    }
    SessionCall::Options options;
    options.kind = OnlineTransport::Kind::Text;
    options.timeouts = uploadTimeouts();
    options.gone = SessionCall::textMarkerGone;
    const QByteArray body =
        Online::CryptFunc(uploadFields(local, onlineId, addNew, eraseUpcs), Protocol::kSaveMovieKeys);
    out = posted(SessionCall::post(Protocol::Path::SaveMovieData, {}, body, options));
    // The id follow-up runs only after an accepted upload of a movie that had no local ZEMAb ID.
    if (!out.ok || !local.zemabId.isEmpty())
        return out;
    // Sends the same trimmed year and uploadName title as the upload, so the service can match the
    // record just saved.
    ServiceRequest ask(Protocol::Path::GetOnlineId);
    ask.raw("uid", OnlineAccount::userCode().toLatin1().toPercentEncoding())
        .value("year", local.year.trimmed(), QStringLiteral("year"))
        .value("name", uploadName(local.title), QStringLiteral("title"));
    QString error;
    const auto url = ask.url(&error);
    // A failed follow-up leaves the upload reported as successful, just without newId.
    if (!url)
        return out;
    // This request is sent directly through OnlineTransport, not through SessionCall.
    const auto reply = OnlineTransport::get(*url, OnlineTransport::Kind::Text);
    const QString id = QString::fromLatin1(reply.body.trimmed());
    // "INVALID", "NOTACTIVATED", "NOTFOUND" or anything that is not an id is not stored.
    if (reply.ok && MovieImport::isOnlineId(id))
        out.newId = MovieImport::sevenDigits(id);
    return out;
}

// `ok` is set as soon as the answer parses, so an empty list with ok true means the movie has no
// alternative titles.
Akas akas(const QString& zemabId) {
    Akas out;
    ServiceRequest r(Protocol::Path::GetAka);
    r.raw("uid", OnlineAccount::userCode().toLatin1().toPercentEncoding())
        .value("id", zemabId, QStringLiteral("ZEMAb ID"));
    const auto url = r.url(&out.error);
    if (!url)
        return out;
    const auto reply = OnlineTransport::get(*url, OnlineTransport::Kind::Xml);
    pugi::xml_document doc;
    if (!reply.ok) {
        out.error = reply.error;
        return out;
    }
    if (!OnlineXml::parse(reply.body, doc, &out.error))
        return out;
    const pugi::xml_node movie = doc.select_node("//Movie").node();
    out.ok = true;
    if (child(movie, "ID") == QLatin1String(Protocol::Marker::TitleNotFound)) {
        out.notFound = true;
        return out;
    }
    for (const pugi::xml_node a : movie.child("AKA").children("AKAItem")) {
        const QString id = child(a, "AKAID");
        const int country = child(a, "CountryID").toInt();
        // Only ids of 1 to 9 digits are kept.
        if (id.isEmpty() || id.size() > 9 ||
            !std::all_of(id.begin(), id.end(), [](QChar ch) { return ch.isDigit(); }))
            continue; // an id that is not a number is not used
        // A country id outside 0 to kCountries.size() is stored as 0.
        out.items.append({id, MovieAnswer::cleanText(child(a, "AKAName")),
                          country >= 0 && country <= int(Protocol::kCountries.size()) ? country : 0,
                          child(a, "CountryName")});
    }
    return out;
}

// An empty akaId is sent as New=1 with AKAID "0"; otherwise the given alternative title is
// replaced.
Sent saveAka(const QString& zemabId, const QString& akaId, const QString& name, int countryId) {
    Sent out;
    if (const QString r = ServiceRequest::refusal(name, QStringLiteral("alternative title")); !r.isEmpty()) {
        out.error = r;
        return out;
    }
    const Online::Fields fields{{"New", akaId.isEmpty() ? "1" : "0"},
                                {"AKAID", akaId.isEmpty() ? QByteArray("0") : akaId.toLatin1()},
                                {"User", OnlineAccount::userCode().toLatin1()},
                                {"MovID", zemabId.toLatin1()},
                                {"AKA", bytes(name)},
                                {"CID", QByteArray::number(countryId)}};
    SessionCall::Options options;
    options.kind = OnlineTransport::Kind::Text;
    options.gone = SessionCall::textMarkerGone;
    return posted(SessionCall::post(Protocol::Path::SaveAka, {},
                                    Online::CryptFunc(Online::joinFields(fields), Protocol::kSaveAkaKeys),
                                    options));
}

// No local check runs before the delete is sent; the result is read by posted() like the other
// sends.
Sent deleteAka(const QString& akaId) {
    const Online::Fields fields{{"User", OnlineAccount::userCode().toLatin1()}, {"AKAID", akaId.toLatin1()}};
    SessionCall::Options options;
    options.kind = OnlineTransport::Kind::Text;
    options.gone = SessionCall::textMarkerGone;
    return posted(SessionCall::post(Protocol::Path::DeleteAka, {},
                                    Online::CryptFunc(Online::joinFields(fields), Protocol::kDeleteAkaKeys),
                                    options));
}

} // namespace MovieSend

} // namespace kestrova

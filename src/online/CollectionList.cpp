/*
 * Builds the published list of the movies flagged online, sends it to the service, or asks the
 * service to delete it. fromCollection and fromList both read the same Filmer query and turn each
 * row into a Movie. Each Movie then goes through add, which drops rows whose id, title or edition
 * cannot travel and counts them for note. upload joins the items with data, scrambles the result
 * with CryptFunc and posts it through SessionCall, with the sort and title flags sent as request
 * values.
 */
#include "online/CollectionList.h"

#include "online/Encoders.h"
#include "online/OnlineAccount.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "online/SessionCall.h"
#include "store/Database.h"
#include "store/Windows1252.h"

#include <QHash>

namespace kestrova {

namespace CollectionList {

namespace {

// One row of the online-movies query. edition is MovEditionID, held wide so that values outside
// three digits can be caught before the item is built.
struct Movie {
    QString onlineId;
    bool isNew = false;
    qint64 edition = 0;
    QString title;
};

// A service id of one to seven digits, not zero.
qint64 validId(const QString& text) {
    const QString t = text.trimmed();
    // Blanks inside the id, signs, or more than seven digits give 0, and so does "0" itself; add
    // treats 0 as invalid.
    if (t.isEmpty() || t.size() > 7 || !std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return 0;
    return t.toLongLong();
}

// Adds the movie's item, or counts it as skipped when its values would break the list.
void add(Built& built, const Movie& m, const Options& o) {
    const qint64 id = validId(m.onlineId);
    // The title only counts in titled lists. There it must pass the request's refusal check and
    // must not contain the item separator, which would split one item into two.
    const bool titleTravels = !o.titled || (ServiceRequest::refusal(m.title, QString()).isEmpty() &&
                                            !m.title.contains(QLatin1String(Protocol::kTitledItemSeparator)));
    // Editions travel as three digits, so only 0 to 999 fit; edition 1000 is skipped.
    if (id == 0 || !titleTravels || m.edition < 0 || m.edition > 999) {
        ++built.skipped;
        return;
    }
    built.items.append(item(id, m.title, m.isNew, int(m.edition), o));
}

void note(Built& built) {
    if (built.skipped > 0)
        built.skippedNote =
            QStringLiteral(
                "%1 movie(s) flagged online have an invalid ZEMAb ID, title or edition and are left out.")
                .arg(built.skipped);
}

const QString kOnlineMovies = QStringLiteral(
    "SELECT MovFilmNr,MovZEMAbID,MovNew,MovEditionID,MovFilmNamn FROM Filmer WHERE MovZEMAbID <> '' AND "
    "MovOnline=1");

// Columns 1 to 4 follow the query's order; column 0, the film number, is read only by fromList, as
// the map key.
Movie movieAt(const QueryResult& r, int row) {
    return {r.text(1, row), r.number(2, row) != 0, r.number(3, row), r.text(4, row)};
}

Sent post(const char* path, const std::function<void(ServiceRequest&)>& values, const QByteArray& body) {
    SessionCall::Options o;
    o.kind = OnlineTransport::Kind::Text;
    o.gone = SessionCall::textMarkerGone;
    const SessionCall::Result r = SessionCall::post(path, values, body, o);
    Sent sent;
    sent.ok = r.ok;
    sent.timedOut = r.reply.timedOut;
    // The fixed message is always given, and the call's own error follows after a blank line when
    // there is one.
    if (!r.ok)
        sent.message = QStringLiteral("A problem occured. Please try again.") +
                       (r.error.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + r.error);
    return sent;
}

} // namespace

QByteArray item(qint64 onlineId, const QString& title, bool isNew, int edition, const Options& o) {
    // For example, id 1234, edition 5, marked new: the titled form is "0001234" + the title in
    // Windows-1252 + "1005", and the untitled form is "12341005".
    QByteArray out = o.titled
                         ? QByteArray::number(onlineId).rightJustified(7, '0') + Windows1252::encode(title)
                         : QByteArray::number(onlineId);
    out += (o.showNew && isNew) ? '1' : '0';
    // When editions are hidden the field is still sent as "000", so the item keeps its layout.
    out += o.showEdition ? QByteArray::number(edition).rightJustified(3, '0') : QByteArray("000");
    return out;
}

Built fromCollection(Database& db, const Options& options) {
    Built built;
    // movies counts every row of Filmer, whether online or not.
    built.movies = db.scalar(QStringLiteral("SELECT count(*) FROM Filmer")).toLongLong();
    const QueryResult r = db.query(kOnlineMovies);
    for (int row = 0; row < r.rowCount(); ++row)
        add(built, movieAt(r, row), options);
    note(built);
    return built;
}

Built fromList(Database& db, const QList<qint32>& movieNumbers, const Options& options) {
    Built built;
    built.movies = db.scalar(QStringLiteral("SELECT count(*) FROM Filmer")).toLongLong();
    const QueryResult r = db.query(kOnlineMovies);
    // The map is keyed by MovFilmNr so the shown list decides the output order. Numbers that are
    // not found are ignored and not counted as skipped, and a number listed twice is added twice.
    QHash<qint64, Movie> online;
    for (int row = 0; row < r.rowCount(); ++row)
        online.insert(r.number(0, row), movieAt(r, row));
    for (qint32 number : movieNumbers) {
        const auto it = online.constFind(number);
        if (it != online.cend())
            add(built, *it, options);
    }
    note(built);
    return built;
}

// With untitled items A and B the data is "User=" + code + field end + "Data=" + list start +
// "A,B" + list end + field end.
QByteArray data(const QString& userCode, const QList<QByteArray>& items, bool titled) {
    return "User=" + userCode.toLatin1() + Protocol::kFieldEnd + "Data=" + Protocol::kListStart +
           items.join(titled ? QByteArray(Protocol::kTitledItemSeparator) : QByteArray(",")) +
           Protocol::kListEnd + Protocol::kFieldEnd;
}

Sent upload(const Built& built, const Options& options) {
    // The whole data block is scrambled with kCollectionKeys before it is posted.
    const QByteArray body = Online::CryptFunc(data(OnlineAccount::userCode(), built.items, options.titled),
                                              Protocol::kCollectionKeys);
    return post(
        Protocol::Path::SaveCollection,
        [&](ServiceRequest& q) {
            if (options.localOrder)
                q.raw("sort", "1");
            if (options.titled)
                q.raw("title", "1");
        },
        body);
}

// Deletion sends only the user field, scrambled with its own key pair, and no request values.
Sent remove() {
    const QByteArray body =
        Online::CryptFunc("User=" + OnlineAccount::userCode().toLatin1() + Protocol::kFieldEnd,
                          Protocol::kDeleteCollectionKeys);
    return post(Protocol::Path::DeleteCollection, {}, body);
}

} // namespace CollectionList

} // namespace kestrova

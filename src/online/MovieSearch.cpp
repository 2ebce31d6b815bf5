/*
 * Runs ZEMAb movie searches and record fetches and builds the status lines shown for them. search
 * picks the path and request values by kind. Like fetchRecord, it calls SessionCall::get with
 * guests allowed and the caller's beforeRelogin callback, then hands the reply body to the
 * matching MovieAnswer parser. Outcome and Record carry both the call result and the parsed
 * answer, with error taken from whichever step failed. markerStatus and countText turn a marker or
 * a hit count into text. LastOnline::movie is a static slot that starts empty.
 */
#include "online/MovieSearch.h"

#include "online/Protocol.h"

namespace kestrova {

namespace MovieSearch {

std::optional<ImportedMovie> LastOnline::movie;

namespace {

QString quoted(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString errorOf(const SessionCall::Result& call) {
    // Used when a failed call gives no message of its own.
    return call.error.isEmpty() ? QStringLiteral("No answer from ZEMAb.") : call.error;
}

} // namespace

// Title is handled after the switch, as the text for any kind the cases do not return for.
QString searchingText(Kind kind, const QString& value) {
    switch (kind) {
    case Kind::Upc:
        return QStringLiteral("ZEMAb: Searching for UPC code: ") + value + QStringLiteral("...");
    case Kind::Name:
        return QStringLiteral("ZEMAb: Searching for name: ") + quoted(value) + QStringLiteral("...");
    case Kind::Id:
        return QStringLiteral("ZEMAb: Searching for ZEMAb ID: ") + value + QStringLiteral("...");
    case Kind::Title:
        break;
    }
    return QStringLiteral("ZEMAb: Searching for title: ") + quoted(value) + QStringLiteral("...");
}

Outcome search(Kind kind, const QString& value, bool exact, const std::function<bool()>& beforeRelogin) {
    SessionCall::Options options;
    options.allowGuest = true;
    options.beforeRelogin = beforeRelogin;
    // After a re-login every kind, the UPC search included, sends the same request again.
    const char* path = kind == Kind::Name ? Protocol::Path::SearchName : Protocol::Path::SearchMovie;
    // UPC and id searches always send exact=1; name and title searches follow `exact`.
    const bool exactSent = kind == Kind::Upc || kind == Kind::Id || exact;
    const auto values = [&](ServiceRequest& r) {
        r.raw("exact", exactSent ? "1" : "0");
        switch (kind) {
        case Kind::Upc:
            r.value("upc", value, QStringLiteral("UPC code"));
            break;
        case Kind::Id:
            r.value("id", value, QStringLiteral("ZEMAb ID"));
            break;
        case Kind::Name:
            r.value("name", value, QStringLiteral("name"));
            break;
        case Kind::Title:
            r.value("title", value, QStringLiteral("movie title"));
            break;
        }
    };
    Outcome out;
    out.call = SessionCall::get(path, values, options);
    // On failure the answer keeps its default, with ok false.
    if (!out.call.ok) {
        out.error = errorOf(out.call);
        return out;
    }
    out.answer = MovieAnswer::parseSearch(out.call.reply.body);
    // A marker answer is ok, so the error stays empty and the caller reads answer.marker.
    if (!out.answer.ok)
        out.error = out.answer.error;
    return out;
}

QString markerStatus(Kind kind, const QString& marker, bool exact, const QString& titleBox,
                     const QString& id) {
    const bool titleNotFound = marker == QLatin1String(Protocol::Marker::TitleNotFound);
    const bool upcNotFound = marker == QLatin1String(Protocol::Marker::UpcNotFound);
    // Checked in order: a UPC search's own not-found; any marker of an id search; a title not
    // found, exact or by containment; a UPC not found for other kinds, quoting titleBox; then any
    // other marker as unreadable.
    if (kind == Kind::Upc && upcNotFound)
        return QStringLiteral("ZEMAb: UPC code not found");
    if (kind == Kind::Id)
        return titleNotFound
                   ? QStringLiteral("ZEMAb: No movie found with ZEMAb ID ") + id
                   : QStringLiteral("ZEMAb: The answer could not be read (") + marker + QLatin1Char(')');
    if (titleNotFound && exact)
        return QStringLiteral("ZEMAb: No exact match for ") + quoted(titleBox);
    if (titleNotFound)
        return QStringLiteral("ZEMAb: No movie found containing ") + quoted(titleBox);
    if (upcNotFound)
        return QStringLiteral("ZEMAb: UPC '") + titleBox + QStringLiteral("' not found");
    return QStringLiteral("ZEMAb: The answer could not be read (") + marker + QLatin1Char(')');
}

// One hit gets the singular; fewer than Protocol::kSearchLimit get the plain count; any more get
// the note about the limit.
QString countText(int n) {
    if (n == 1)
        return QStringLiteral("ZEMAb: 1 movie found");
    if (n < Protocol::kSearchLimit)
        return QStringLiteral("ZEMAb: %1 movies found").arg(n);
    return QStringLiteral("ZEMAb: %1 movies found (Result limited to 25)").arg(n);
}

Record fetchRecord(const QString& id, const std::function<bool()>& beforeRelogin) {
    Record out;
    // The id is checked before any request, so a bad id never reaches the service.
    if (!MovieImport::isOnlineId(id)) {
        out.error = QStringLiteral("The ZEMAb ID \"%1\" is not valid.").arg(id);
        return out;
    }
    SessionCall::Options options;
    options.allowGuest = true;
    options.beforeRelogin = beforeRelogin;
    out.call = SessionCall::get(
        Protocol::Path::GetMovie, [&](ServiceRequest& r) { r.raw("id", id.toLatin1()); }, options);
    if (!out.call.ok) {
        out.error = errorOf(out.call);
        return out;
    }
    out.record = MovieAnswer::parseRecord(out.call.reply.body);
    if (!out.record.ok)
        out.error = out.record.marker.isEmpty()
                        ? out.record.error
                        : QStringLiteral("ZEMAb could not give the movie (%1).").arg(out.record.marker);
    return out;
}

} // namespace MovieSearch

} // namespace kestrova

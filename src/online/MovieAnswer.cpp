/*
 * Reads the service's XML answers into checked structs. Both parsers first go through
 * readDocument, which refuses bodies over kMaxMovieRecord before parsing, then look at the first
 * Movie. A first id of the form "##...##" is reported as a marker instead of data. A search keeps
 * the hits whose ids pass isOnlineId, counts the rest and gathers their alternative titles. A
 * record fills one ImportedMovie from the Movie node and its Credits, Genres and Cast children,
 * then validates it. Names and texts pass through cleanText, while ids keep their trimmed form.
 */
#include "online/MovieAnswer.h"

#include "model/HtmlEntities.h"
#include "online/OnlineXml.h"

namespace kestrova {

namespace MovieAnswer {

namespace {

QString child(const pugi::xml_node& node, const char* name) {
    return OnlineXml::text(node.child(name)).trimmed();
}

// More than four characters are needed, so "##" and "####" are not markers; "##x##" is.
bool isMarker(const QString& id) {
    return id.size() > 4 && id.startsWith(QLatin1String("##")) && id.endsWith(QLatin1String("##"));
}

// A small number of ASCII digits, or -1.
qint32 smallNumber(const QString& s, int maxDigits) {
    // Example with two digits allowed: "12" gives 12, "123" gives -1, and "-1" gives -1 because a
    // sign is not a digit; an empty text gives -1.
    if (s.isEmpty() || s.size() > maxDigits)
        return -1;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return -1;
    }
    return s.toInt();
}

bool readDocument(const QByteArray& body, pugi::xml_document& doc, QString* error) {
    // The size is checked before parsing, so an oversized body is never parsed.
    if (body.size() > kMaxMovieRecord) {
        *error = QStringLiteral("The answer of the online service is too large.");
        return false;
    }
    return OnlineXml::parse(body, doc, error);
}

void readCredits(const pugi::xml_node& movie, ImportedMovie& m) {
    for (const pugi::xml_node c : movie.child("Credits").children("Credit")) {
        ImportedMovie::Credit credit;
        // A type id that is not one or two digits becomes -1, which is left for
        // MovieImport::validate to judge.
        credit.typeId = smallNumber(child(c, "TypeID"), 2);
        credit.name = cleanText(child(c, "Name"));
        credit.onlineId = child(c, "NameID");
        credit.imdbId = child(c, "IMDbID");
        m.credits.append(credit);
    }
}

void readGenres(const pugi::xml_node& movie, ImportedMovie& m) {
    QString previous;
    for (const pugi::xml_node g : movie.child("Genres").children("Genre")) {
        const QString id = child(g, "ID");
        // Only a repeat of the immediately preceding id is skipped; the same id further down is
        // kept again.
        if (id == previous)
            continue;
        previous = id;
        m.genres.append({smallNumber(id, 4), cleanText(child(g, "Name"))});
    }
}

void readCast(const pugi::xml_node& movie, ImportedMovie& m) {
    for (const pugi::xml_node a : movie.child("Cast").children("CastItem"))
        m.cast.append({cleanText(child(a, "Name")), cleanText(child(a, "Role")), child(a, "IMDb")});
}

} // namespace

QString cleanText(const QString& text) {
    // "''" is undoubled before decoding, so "&#39;&#39;" still decodes to two apostrophes.
    QString s = DecodeHtmlEntities(QString(text).replace(QStringLiteral("''"), QStringLiteral("'")));
    // Replaced after decoding, so an "&nbsp;" also becomes a plain blank before the trim.
    s.replace(QChar(0xA0), QLatin1Char(' '));
    return s.trimmed();
}

Search parseSearch(const QByteArray& body) {
    Search out;
    pugi::xml_document doc;
    if (!readDocument(body, doc, &out.error))
        return out;
    const pugi::xpath_node_set movies = doc.select_nodes("//Movie");
    if (movies.empty()) {
        out.error = QStringLiteral("The answer of the online service holds no movie.");
        return out;
    }
    // Only the first movie's id is tested; a marker gives an ok answer with no hits.
    const QString first = child(movies.first().node(), "ID");
    if (isMarker(first)) {
        out.marker = first;
        out.ok = true;
        return out;
    }
    for (const pugi::xpath_node& n : movies) {
        const pugi::xml_node m = n.node();
        const QString id = child(m, "ID");
        // A bad id drops that hit and is counted; it does not fail the answer.
        if (!MovieImport::isOnlineId(id)) {
            ++out.refused;
            continue;
        }
        // Ids are stored in their seven-digit form; Thumb, Coll, Year, AntalUPC and IMDb are kept
        // only trimmed.
        out.hits.append({MovieImport::sevenDigits(id), cleanText(child(m, "Name")),
                         cleanText(child(m, "AKA")), child(m, "Thumb"), child(m, "Coll"), child(m, "Year"),
                         child(m, "AntalUPC"), child(m, "IMDb"), cleanText(child(m, "Director")),
                         cleanText(child(m, "Genre"))});
        // The alternative titles of every hit go into one list, each under its own checked id.
        for (const pugi::xml_node a : m.child("AKAList").children("AKAItem")) {
            const QString akaId = child(a, "ID");
            if (MovieImport::isOnlineId(akaId))
                out.akas.append({MovieImport::sevenDigits(akaId), cleanText(child(a, "Name"))});
        }
    }
    out.ok = true;
    return out;
}

Record parseRecord(const QByteArray& body) {
    Record out;
    pugi::xml_document doc;
    if (!readDocument(body, doc, &out.error))
        return out;
    const pugi::xml_node movie = doc.select_node("//Movie").node();
    if (!movie) {
        out.error = QStringLiteral("The answer of the online service holds no movie.");
        return out;
    }
    const QString id = child(movie, "ID");
    // A marker leaves ok false and the error empty, so callers tell this case apart by the marker.
    if (isMarker(id)) {
        out.marker = id;
        return out;
    }
    ImportedMovie& m = out.movie;
    m.onlineId = id;
    m.title = cleanText(child(movie, "Name"));
    m.originalTitle = m.title;
    m.year = child(movie, "Year");
    m.runtime = child(movie, "Runtime");
    m.tagline = cleanText(child(movie, "Tagline"));
    m.imdbId = child(movie, "IMDb");
    QStringList upcs;
    for (const pugi::xml_node u : movie.child("UPC").children("UPCItem"))
        upcs.append(child(u, "Name"));
    // All UPCs become one text joined by ", ".
    m.upcList = upcs.join(QStringLiteral(", "));
    readCredits(movie, m);
    readGenres(movie, m);
    readCast(movie, m);
    // The id is checked after the fields are filled, so the message can quote it; otherwise
    // validate's text is the error, and an empty text means the record is ok.
    if (!MovieImport::isOnlineId(id))
        out.error =
            QStringLiteral("The movie id \"%1\" in the answer of the online service is not valid.").arg(id);
    else
        out.error = MovieImport::validate(m);
    out.ok = out.error.isEmpty();
    return out;
}

} // namespace MovieAnswer

} // namespace kestrova

/*
 * Reads IMDb's HTML pages by fixed text markers into search hits and movie data, and fetches those
 * pages. download checks the id, reads the site from the settings, fetches the title page and its
 * "fullcredits" page, and decodes each by its charset. parseMovie then runs the director, writer,
 * title-field and cast readers over the two texts, each adding to one Movie. All readers cut text
 * through between, which gives an empty field when the end marker is more than kMaxField
 * characters away, so a marker missed by the layout yields nothing rather than a run of markup.
 * search fetches the find page, and parseSearch reads either its result list or the single title
 * it redirected to.
 */
#include "online/IMDbImport.h"

#include "model/HtmlEntities.h"
#include "online/OnlineTransport.h"
#include "online/ServiceRequest.h"
#include "store/Settings.h"
#include "store/Windows1252.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

namespace kestrova {

namespace {

// The double quote, used to build markers that match only the start or end of an attribute value,
// such as "\"/title/".
constexpr QChar Q = u'"';
// Nothing IMDb shows in one field is longer; a text running past it is markup the markers missed.
constexpr qsizetype kMaxField = 300;

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isNumber(const QString& s) {
    bool ok = false;
    s.toDouble(&ok);
    return ok;
}

// The text from `from` up to `end`; empty when `end` is missing or too far.
QString between(const QString& page, qsizetype from, const QString& end, qsizetype* endAt = nullptr) {
    // Example: from 10 with the end marker at 25 gives the 15 characters between; an end marker at
    // 400 is 390 away, more than 300, so the result is empty. *endAt is written only on success,
    // so a caller's -1 stays when nothing was found.
    const qsizetype e = page.indexOf(end, from);
    if (from < 0 || e < 0 || e - from > kMaxField)
        return {};
    if (endAt)
        *endAt = e;
    return page.mid(from, e - from);
}

// Tags are stripped before entities are decoded, so an encoded "&lt;b&gt;" survives as text. Line
// breaks are removed rather than turned into blanks, so words on either side of a break are
// joined.
QString plain(QString text) {
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    text.remove(tags);
    text.remove(u'\r').remove(u'\n');
    return DecodeHtmlEntities(text).trimmed();
}

// A link to a person at `at` (the "/name/nm"): its id and the link text.
IMDb::Person personAt(const QString& page, qsizetype at, qsizetype* after) {
    IMDb::Person p;
    // 8 is the length of "/name/nm", so the id digits begin here.
    const qsizetype idStart = at + 8;
    p.id = IMDb::idDigits(QStringView(page).mid(idStart, 20));
    // The link text begins after the first '>' past the id, which closes the <a> tag.
    const qsizetype text = page.indexOf(u'>', idStart);
    qsizetype end = -1;
    if (text >= 0)
        p.name = plain(between(page, text + 1, QStringLiteral("</a>"), &end));
    *after = end >= 0 ? end : idStart;
    return p;
}

qint32 writerType(const QString& role) {
    // Matched exactly against the role after it is lowercased and stripped of parentheses and
    // "&amp;". For example, "(screenplay by)" becomes "screenplay by", which gives 4; an unlisted
    // role gives 0.
    static const struct {
        const char* role;
        qint32 type;
    } roles[] = {{"written by", 3},      {"story by", 5},      {"also story", 5},    {"story", 5},
                 {"screen story by", 6}, {"screenplay by", 4}, {"adaptation by", 7}, {"character", 11}};
    for (const auto& r : roles) {
        if (role == QLatin1String(r.role))
            return r.type;
    }
    return 0;
}

// Finds the next <td valign="..."> at or after `from` and returns its content up to "</td>",
// within the kMaxField bound.
QString cell(const QString& page, qsizetype from, const char* valign, qsizetype* endAt) {
    const QString open = QStringLiteral("<td valign=") + Q + QLatin1String(valign) + Q + u'>';
    const qsizetype start = page.indexOf(open, from);
    if (start < 0)
        return {};
    return between(page, start + open.size(), QStringLiteral("</td>"), endAt);
}

void parseDirector(const QString& credits, IMDb::Movie& movie) {
    // Only the first person link after "Directed by" is taken; it becomes the single type-1
    // credit.
    const qsizetype directed = credits.indexOf(QStringLiteral("Directed by"));
    const qsizetype link = directed < 0 ? -1 : credits.indexOf(QStringLiteral("/name/nm"), directed);
    if (link < 0)
        return;
    qsizetype after = 0;
    IMDb::Person p = personAt(credits, link, &after);
    p.creditType = 1;
    if (!p.name.isEmpty())
        movie.credits << p;
}

void parseWriters(const QString& credits, IMDb::Movie& movie) {
    // Walks the person links from "Writing credits" to the end of that table. Each writer's role
    // is the next top-aligned cell after the link.
    const qsizetype start = credits.indexOf(QStringLiteral("Writing credits"));
    if (start < 0)
        return;
    qsizetype end = credits.indexOf(QStringLiteral("</table>"), start);
    if (end < 0)
        end = credits.size();
    qsizetype pos = start;
    while (true) {
        const qsizetype link = credits.indexOf(QStringLiteral("/name/nm"), pos);
        if (link < 0 || link > end)
            return;
        qsizetype after = 0;
        IMDb::Person p = personAt(credits, link, &after);
        qsizetype roleEnd = -1;
        // Example: "(story &amp; screenplay)" becomes "story  screenplay", which is not in the
        // table, so this writer ends the list as type 3.
        QString role = cell(credits, after, "top", &roleEnd).toLower();
        role.remove(u'(').remove(u')').remove(QStringLiteral("&amp;"));
        p.role = role.trimmed();
        p.creditType = writerType(p.role);
        // A role cell past the table's end or missing is also treated as the last writer.
        if (p.creditType == 0 || roleEnd < 0 || roleEnd > end) {
            // An unknown role ends the list; its writer still counts as written by.
            p.creditType = 3;
            if (!p.id.isEmpty() && !p.name.isEmpty())
                movie.credits << p;
            return;
        }
        if (!p.name.isEmpty())
            movie.credits << p;
        // Resuming after this writer's role cell makes the next link found belong to the next row.
        pos = roleEnd;
    }
}

void parseTitleFields(const QString& title, IMDb::Movie& movie) {
    // 12 is the length of "Tagline:</b>", as it is of "Runtime:</b>".
    const qsizetype tag = title.indexOf(QStringLiteral("Tagline:</b>"));
    if (tag >= 0)
        movie.tagline = plain(between(title, tag + 12, QStringLiteral("<")));
    const qsizetype run = title.indexOf(QStringLiteral("Runtime:</b>"));
    if (run >= 0) {
        // Takes the text before "min". A value such as "USA: 120" is not a number but has a colon,
        // so only "120" is kept.
        QString r = between(title, run + 12, QStringLiteral("min")).remove(u'\n').trimmed();
        if (!isNumber(r) && r.contains(u':'))
            r = r.mid(r.indexOf(u':') + 1).trimmed();
        // Whole minutes only: what the movie record keeps.
        movie.runtime =
            isNumber(r) && r.size() <= 5 && std::all_of(r.begin(), r.end(), isDigit) ? r : QString();
    }
    const qsizetype genre = title.indexOf(QStringLiteral("Genre:</b>"));
    if (genre >= 0) {
        // The genre list ends at "<br><br>", or else at most 4000 characters after its label.
        qsizetype end = title.indexOf(QStringLiteral("<br><br>"), genre);
        if (end < 0)
            end = std::min(title.size(), genre + 4000);
        // Each genre is the text of a link whose href ends in "/" followed by the tag's closing
        // quote.
        const QString open = QStringLiteral("/") + Q + u'>';
        for (qsizetype p = title.indexOf(open, genre); p >= 0 && p < end; p = title.indexOf(open, p + 1)) {
            const QString name = plain(between(title, p + open.size(), QStringLiteral("</a>")));
            if (!name.isEmpty())
                movie.genres << name;
        }
    }
}

void parseCast(const QString& credits, IMDb::Movie& movie) {
    qsizetype start = -1;
    // The first marker found, in this order, starts the cast table.
    for (const char* marker : {"Cast overview", "Complete credited cast", "Credited cast"}) {
        start = credits.indexOf(QLatin1String(marker));
        if (start >= 0)
            break;
    }
    if (start < 0)
        return;
    qsizetype end = credits.indexOf(QStringLiteral("</table>"), start);
    if (end < 0)
        end = credits.size();
    // The leading quote makes only href values beginning with /name/nm match; personAt is given at
    // + 1 to skip that quote.
    const QString link = Q + QStringLiteral("/name/nm");
    for (qsizetype at = credits.indexOf(link, start); at >= 0 && at < end;) {
        qsizetype after = 0;
        IMDb::Person p = personAt(credits, at + 1, &after);
        const qsizetype next = credits.indexOf(link, after);
        // A cast row runs to the next person link, or to the table's end.
        const qsizetype rowEnd = next < 0 || next > end ? end : next;
        // The role is read only when "...." falls inside this row; otherwise the role stays empty.
        const qsizetype dots = credits.indexOf(QStringLiteral("...."), after);
        if (dots >= 0 && dots < rowEnd) {
            qsizetype roleEnd = -1;
            p.role = plain(cell(credits, dots, "middle", &roleEnd));
        }
        if (!p.name.isEmpty())
            movie.cast << p;
        at = next;
    }
}

} // namespace

// Example: "tt0111161/" gives "0111161" and "abc" gives "". At most 12 leading digits are kept.
QString IMDb::idDigits(QStringView text) {
    if (text.startsWith(u"tt") || text.startsWith(u"nm"))
        text = text.mid(2);
    qsizetype n = 0;
    while (n < text.size() && n < 12 && isDigit(text[n]))
        ++n;
    return text.left(n).toString();
}

QString IMDb::decodePage(const QByteArray& bytes) {
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Only the first 4096 bytes are searched, read as Latin-1 so that any byte maps to a
    // character.
    const auto m = charset.match(QString::fromLatin1(bytes.left(4096)));
    const QString name = m.hasMatch() ? m.captured(1).toLower() : QString();
    // These names all go to the Windows-1252 decoder, which covers ASCII and the printable Latin-1
    // range.
    if (name == u"windows-1252" || name == u"iso-8859-1" || name == u"latin1" || name == u"us-ascii")
        return Windows1252::decode(bytes);
    // Other named charsets are used when Qt knows them; an unknown name falls through to UTF-8.
    if (!name.isEmpty() && name != u"utf-8") {
        QStringDecoder decoder(name.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Windows-1252 is the fallback only when no charset was named; a page declared or defaulted as
    // UTF-8 keeps its decoded text even with errors.
    return utf8.hasError() && name.isEmpty() ? Windows1252::decode(bytes) : text;
}

QList<IMDb::Hit> IMDb::parseSearch(const QString& page) {
    QList<Hit> hits;
    // A lowercased title starting with "imdb" marks a results page. Any other page is read as the
    // title page the search went straight to.
    if (page.toLower().contains(QStringLiteral("<title>imdb"))) {
        const QString link = Q + QStringLiteral("/title/");
        const QString close = QString(Q) + u'>';
        for (qsizetype at = page.indexOf(link); at >= 0; at = page.indexOf(link, at + 1)) {
            const QString id = idDigits(QStringView(page).mid(at + link.size(), 20));
            const qsizetype text = page.indexOf(close, at);
            if (text < 0)
                break;
            // Moving `at` to the tag's end makes the next search start after this link.
            at = text;
            const qsizetype paren = page.indexOf(u'(', text);
            // The title runs from text + 2 (past the closing quote and '>') up to "</a>" at paren
            // - 5. For `">Alien</a> (1979)` with text 0: "</a>" is at 7 and the paren at 12, so
            // the length is 12 - 0 - 7 = 5.
            const qsizetype length = paren - text - 7;
            // The year belongs to this link only when it follows the link's end and a blank.
            if (paren < 0 || length <= 0 || length > kMaxField || id.isEmpty() ||
                page.indexOf(QStringLiteral("</a>"), text) != paren - 5 || page.at(paren - 1) != u' ')
                continue;
            // The year is the four characters after "(", cleared when they are not all digits. The
            // original title is left empty, so the writer uses the title.
            Hit h{plain(page.mid(text + 2, length)), page.mid(paren + 1, 4), id, QString()};
            if (!std::all_of(h.year.begin(), h.year.end(), isDigit))
                h.year.clear();
            if (!h.title.isEmpty())
                hits << h;
        }
        return hits;
    }
    // Straight to a title page: the id from its link to the professional site.
    const QString pro = QStringLiteral("pro.imdb.com/title/");
    const qsizetype proAt = page.indexOf(pro);
    const qsizetype titleAt = page.indexOf(QStringLiteral("<title>"));
    const qsizetype paren = titleAt < 0 ? -1 : page.indexOf(u'(', titleAt);
    if (proAt < 0 || paren < 0 || paren - titleAt > kMaxField)
        return hits;
    // 7 skips "<title>"; the title runs up to the first "(" after it.
    Hit h{plain(page.mid(titleAt + 7, paren - titleAt - 7)), page.mid(paren + 1, 4),
          idDigits(QStringView(page).mid(proAt + pro.size(), 20)), QString()};
    if (!std::all_of(h.year.begin(), h.year.end(), isDigit))
        h.year.clear();
    if (!h.id.isEmpty() && !h.title.isEmpty())
        hits << h;
    return hits;
}

std::optional<IMDb::Movie> IMDb::parseMovie(const QString& titlePage, const QString& creditsPage) {
    Movie movie;
    // The director is read before the writers, so it comes first in the credits.
    parseDirector(creditsPage, movie);
    parseWriters(creditsPage, movie);
    parseTitleFields(titlePage, movie);
    parseCast(creditsPage, movie);
    // Nothing found on either page means the layout did not match.
    if (movie.credits.isEmpty() && movie.cast.isEmpty() && movie.tagline.isEmpty() &&
        movie.runtime.isEmpty() && movie.genres.isEmpty())
        return std::nullopt;
    return movie;
}

// Fetching

std::optional<QUrl> IMDb::site(QString* error) {
    // IMDb's own address is used when the setting is absent; ServiceAddress::check decides whether
    // the address is accepted and fills *error when it is not.
    return ServiceAddress::check(Settings::read(QStringLiteral("Settings"), QStringLiteral("IMDbURL"),
                                                QStringLiteral("https://www.imdb.com")),
                                 error);
}

QUrl IMDb::searchAddress(const QUrl& site, const QString& title) {
    // The title is percent-encoded into the query, whose parameters are separated by ';'.
    // StrictMode gives an invalid URL for malformed input rather than repairing it.
    return QUrl::fromEncoded(site.toEncoded() + "/find?tt=on;mx=25;q=" + QUrl::toPercentEncoding(title),
                             QUrl::StrictMode);
}

QUrl IMDb::titleAddress(const QUrl& site, const QString& id) {
    // The id is reduced to its digits and prefixed with "tt"; the trailing '/' is what makes the
    // relative "fullcredits" resolve below this title.
    return QUrl::fromEncoded(site.toEncoded() + "/title/tt" + idDigits(id).toLatin1() + '/',
                             QUrl::StrictMode);
}

namespace {

std::optional<QString> fetch(const QUrl& url, QString* error) {
    const OnlineTransport::Reply reply = OnlineTransport::get(url, OnlineTransport::Kind::Page);
    if (reply.ok)
        return IMDb::decodePage(reply.body);
    *error = reply.tooLarge
                 ? QStringLiteral("The IMDb page is larger than %1 MB: it was not read, and nothing "
                                  "was imported.")
                       .arg(OnlineTransport::cap(OnlineTransport::Kind::Page) / (1024 * 1024))
                 : reply.error;
    return std::nullopt;
}

QString notRecognised() {
    return QStringLiteral(
        "The IMDb page does not look as Kestrova expects (IMDb may have changed its pages). "
        "Nothing was imported.");
}

} // namespace

// Stops at the first failure, with *error already set by site or fetch.
std::optional<QList<IMDb::Hit>> IMDb::search(const QString& title, QString* error) {
    const auto base = site(error);
    if (!base)
        return std::nullopt;
    const auto page = fetch(searchAddress(*base, title), error);
    if (!page)
        return std::nullopt;
    return parseSearch(*page);
}

std::optional<IMDb::Movie> IMDb::download(const QString& id, QString* error) {
    // Rejects an id with no digits before any network call.
    if (idDigits(id).isEmpty()) {
        *error = QStringLiteral("The IMDb ID must be a number.");
        return std::nullopt;
    }
    const auto base = site(error);
    if (!base)
        return std::nullopt;
    const QUrl title = titleAddress(*base, id);
    const auto titlePage = fetch(title, error);
    if (!titlePage)
        return std::nullopt;
    // Example: ".../title/tt0111161/" resolves "fullcredits" to ".../title/tt0111161/fullcredits".
    const auto creditsPage = fetch(title.resolved(QUrl(QStringLiteral("fullcredits"))), error);
    if (!creditsPage)
        return std::nullopt;
    auto movie = parseMovie(*titlePage, *creditsPage);
    // *error is set here only when parsing fails; both fetches succeeded.
    if (!movie)
        *error = notRecognised();
    return movie;
}

} // namespace kestrova

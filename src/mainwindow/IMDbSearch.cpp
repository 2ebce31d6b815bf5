/*
 * Builds the IMDb searches of the browsing page: fixed captions and combo entries for each kind, a
 * GET address for the kinds answered at a plain address, and, for the kinds that must be posted,
 * an HTML page whose form submits itself on load. Both paths look up the kind's Form row through
 * formOf, which indexes by the enum value minus one, so the kinds must stay numbered 1 to 6 in the
 * order of the forms table. Values are percent-encoded when they go into an address and
 * HTML-escaped when they go into a page. titlePage builds a movie's page address from its id.
 */
#include "mainwindow/IMDbSearch.h"

#include <QLocale>
#include <algorithm>
#include <vector>

namespace kestrova {

namespace {

using IMDbSearch::Kind;

// One row per kind: the path on the site, the name of the text field, the HTML placed between the
// text box and the choice list, and the name of the choice field.
struct Form {
    const char* path;
    const char* field;  // the box's field; nullptr when the kind has no box
    const char* joiner; // between the box and the combo
    const char* choiceField;
};

// Kind::Title (value 1) maps to forms[0] and Kind::Recent (value 6) to forms[5], so kind must be
// one of the six enum values.
const Form& formOf(Kind kind) {
    static const Form forms[] = {
        {"/Tsearch", "title", "&nbsp;in&nbsp;", "restrict"},
        {"/Nsearch", "name", "&nbsp;in&nbsp;", "occupation"},
        {"/Character", "char", "&nbsp;-&nbsp;", "gender"},
        {"/Lookup", "for", "&nbsp;in&nbsp;", "word"},
        {"/OnThisDay", nullptr, "", "day"},
        {"/redirect", nullptr, "", "URL"},
    };
    return forms[int(kind) - 1];
}

// Escapes &, <, > and double quotes, so the same helper serves both element text and quoted
// attribute values.
QString escaped(const QString& value) {
    return value.toHtmlEscaped();
}

// A select with one selected option, so the form posts exactly this text under that field; for
// example, name "gender" and text "Male" post gender=Male.
QString option(const QString& name, const QString& text) {
    return QStringLiteral("<select name=\"%1\"><option selected>%2</option></select>")
        .arg(name, escaped(text));
}

} // namespace

QString IMDbSearch::site() {
    return QStringLiteral("https://www.imdb.com");
}

// Indexed like formOf, by the enum value minus one.
QString IMDbSearch::caption(Kind kind) {
    static const char* const captions[] = {"Movie / TV Title", "Cast / Crew name",       "Character name",
                                           "Word search",      "On this day in history", "Recent releases"};
    return QString::fromLatin1(captions[int(kind) - 1]);
}

// The Word and Recent entries are split out of one |-separated string. OnThisDay has no choices of
// its own; its combos come from days() and months().
QStringList IMDbSearch::choices(Kind kind) {
    switch (kind) {
    case Kind::Title:
        return {QStringLiteral("Movies only"), QStringLiteral("Movies and TV"), QStringLiteral("TV only")};
    case Kind::Name:
        return {QStringLiteral("All professions"), QStringLiteral("Actors only"),
                QStringLiteral("Actresses only"), QStringLiteral("Filmmakers/Crew only")};
    case Kind::Character:
        return {QStringLiteral("Male"), QStringLiteral("Female")};
    case Kind::Word:
        return QStringLiteral("Quotes|Alternate Versions|Awards|Biographies|Business|Country|Crazy Credits|"
                              "Distributor|DVD|Genre|Goofs|Keywords|Language|Laserdiscs|Literature|Location|"
                              "Maltin|Plots|Production Company|Soundtracks|Taglines|Technical|Trivia|Year|"
                              "Rating Certificate")
            .split(u'|');
    case Kind::Recent:
        return QStringLiteral(
                   "USA|Argentina|Australia|Austria|Belgium|Brazil|Bulgaria|Canada|Chile|Colombia|Costa Rica|"
                   "Croatia|Cyprus|Czech Republic|Denmark|Dominican Republic|Ecuador|Egypt|Estonia|Finland|"
                   "France|Germany|Greece|Guyana|Hong Kong|Hungary|Iceland|India|Indonesia|Ireland|Israel|"
                   "Italy|Jamaica|Japan|Kenya|Kuwait|Latvia|Lebanon|Lithuania|Luxembourg|Malaysia|Malta|"
                   "Mexico|Morocco|Netherlands|New Zealand|Nicaragua|Norway|Pakistan|Panama|Paraguay|Peru|"
                   "Philippines|Poland|Portugal|Puerto Rico|Romania|Russia|Seychelles|Singapore|Slovakia|"
                   "Slovenia|South Africa|South Korea|Spain|Suriname|Sweden|Switzerland|Taiwan|Tanzania|"
                   "Thailand|Trinidad And Tobago|Trinidad|Turkey|UK|United Arab Emirates|Uruguay|Venezuela|"
                   "Yugoslavia")
            .split(u'|');
    case Kind::OnThisDay:
        return {};
    }
    return {};
}

QStringList IMDbSearch::days() {
    QStringList out;
    for (int d = 1; d <= 31; ++d)
        out << QString::number(d);
    return out;
}

// English month names whatever the system locale is; for example, 1 gives "January", because that
// is what the query sends.
QStringList IMDbSearch::months() {
    QStringList out;
    const QLocale english(QLocale::English);
    for (int m = 1; m <= 12; ++m)
        out << english.standaloneMonthName(m, QLocale::LongFormat);
    return out;
}

// Name, Character and Word go through formPage; Title, OnThisDay and Recent go through address.
bool IMDbSearch::isForm(Kind kind) {
    return kind == Kind::Name || kind == Kind::Character || kind == Kind::Word;
}

QUrl IMDbSearch::address(const Request& r) {
    std::vector<std::pair<QString, QString>> items;
    switch (r.kind) {
    case Kind::OnThisDay:
        items = {{QStringLiteral("day"), r.day}, {QStringLiteral("month"), r.month}};
        break;
    case Kind::Recent:
        // The country becomes a path under /Recent/, sent as the URL field of /redirect; for
        // example, "UK" is sent as URL=%2FRecent%2FUK, because the slashes are encoded too.
        items = {{QStringLiteral("URL"), QStringLiteral("/Recent/") + r.choice}};
        break;
    default:
        // Every other kind sends the box text under the form's field name and the combo text under
        // its choice field name.
        items = {{QString::fromLatin1(formOf(r.kind).field), r.text},
                 {QString::fromLatin1(formOf(r.kind).choiceField), r.choice}};
        break;
    }
    // Every reserved character of a value is encoded, so a value can never add a field of its own.
    QByteArray query;
    for (const auto& [name, value] : items) {
        if (!query.isEmpty())
            query += '&';
        // Field names are fixed ASCII names from the tables, so only the values need encoding.
        query += name.toLatin1() + '=' + QUrl::toPercentEncoding(value);
    }
    // The bytes are already fully encoded, so they are parsed as they stand rather than encoded
    // again.
    return QUrl::fromEncoded(site().toLatin1() + formOf(r.kind).path + '?' + query, QUrl::StrictMode);
}

// The body's onload submits the form named frmMain, so the browser posts the fields to the site
// path as soon as the page loads, and the "Please wait" text shows in the meantime.
QByteArray IMDbSearch::formPage(const Request& r) {
    const Form& f = formOf(r.kind);
    QStringList lines{
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta charset=\"utf-8\">"),
        QStringLiteral("<title>Kestrova</title>"),
        QStringLiteral("<script>function formSubmit() { document.forms[\"frmMain\"].submit(); }</script>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body onload=\"formSubmit()\">"),
        QStringLiteral("  <center><font face=\"verdana, arial\" size=\"1\">")};
    lines << QStringLiteral("  <form action=\"%1\" method=\"post\" name=\"frmMain\">")
                 .arg(escaped(site() + QString::fromLatin1(f.path)));
    // A text box named after the form's field, holding the escaped search text, followed by the
    // joiner HTML. For the three form kinds f.field is always set.
    QString fields = QStringLiteral("  <input name=\"%1\" size=\"25\" value=\"%2\">%3")
                         .arg(QString::fromLatin1(f.field), escaped(r.text), QString::fromLatin1(f.joiner));
    // Word searches also post search=word beside the box.
    if (r.kind == Kind::Word)
        fields += QStringLiteral("<input type=\"hidden\" name=\"search\" value=\"word\">");
    fields += option(QString::fromLatin1(f.choiceField), r.choice);
    lines << fields;
    lines << QStringLiteral("   <br><br>")
          << QStringLiteral("   Contacting the International Movie Database (IMDb).<br><br>Please wait...")
          << QStringLiteral("  </form>") << QStringLiteral("  </font></center>") << QStringLiteral("</body>")
          << QStringLiteral("</html>");
    // The lines are joined by newlines and encoded as UTF-8, matching the charset the page
    // declares, with one closing newline.
    return lines.join(u'\n').toUtf8() + '\n';
}

QString IMDbSearch::titlePage(const QString& imdbId) {
    QString id = imdbId.trimmed();
    id.remove(QStringLiteral("tt"));
    if (id.isEmpty() || !std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return {};
    return site() + QStringLiteral("/title/tt") + id + u'/';
}

} // namespace kestrova

/*
 * Writes every movie of a collection as UTF-8 XML with CRLF line ends and tab indentation, through
 * ExportFile::replace. One cursor reads the movies in MovFilmNr order. Three ChildRows cursors,
 * each ordered by movie number, advance alongside it, so actors, subtitles and spoken languages
 * are written without holding any list in memory. Every value is a CDATA section: element takes a
 * fast path on the database's UTF-8 bytes when they need no care; otherwise appendValuePart drops
 * characters XML cannot carry, trims spaces and splits the section around carriage returns and
 * "]]>".
 */
#include "exchange/XmlExport.h"

#include "exchange/ExportFile.h"
#include "store/Database.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <charconv>
#include <iterator>
#include <vector>

namespace kestrova {

namespace {

// The columns as the movie query names them; the engine's own names may differ in case.
const char* const kMovieColumns[] = {
    "MovFilmNamn", "metNamn",           "MovBandNr", "MovFilmNr",  "MovOriginalTitel", "MovGenreText",
    "MovRegissor", "MovProducent",      "MovCret10", "MovProdAr",  "MovFilmLangd",     "RegNamn",
    "BifNamn",     "LjfNamn",           "AlgNamn",   "MovUtlanad", "PerNamn",          "mefNamn",
    "mecNamn",     "movTitleExtension", "movCret3"};
// The position of MovFilmNr both in kMovieColumns and in SQL()'s select list. Those two must stay
// in the same order, because column c is written under the tag made from kMovieColumns[c].
constexpr int kMovieIDColumn = 3;

// One child list: the list and item element names, the two columns written for each item, and a
// query whose third column is the movie number that ChildRows matches on.
struct ChildList {
    const char* list;
    const char* item;
    const char* columns[2];
    const char* sql;
};

// The LEFT JOIN keeps a row whose id has no name, with an empty name; ordering by rowid keeps each
// movie's rows in the order they were stored.
const ChildList kActors{
    "Actors",
    "Actor",
    {"AcrActID", "ActNamn"},
    "SELECT SkadespelareRad.AcrActID,Skadespelare.ActNamn,SkadespelareRad.AcrMovFilmNr FROM SkadespelareRad "
    "LEFT JOIN Skadespelare ON SkadespelareRad.AcrActID = Skadespelare.ActID "
    "ORDER BY SkadespelareRad.AcrMovFilmNr, SkadespelareRad.rowid"};
const ChildList kSubtitles{
    "Subtitles",
    "Subtitle",
    {"UnrUntID", "UntNamn"},
    "SELECT UndertexterRad.UnrUntID,Undertexter.UntNamn,UndertexterRad.UnrMovFilmNr FROM UndertexterRad "
    "LEFT JOIN Undertexter ON UndertexterRad.UnrUntID = Undertexter.UntID "
    "ORDER BY UndertexterRad.UnrMovFilmNr, UndertexterRad.rowid"};
const ChildList kSpokenLanguages{
    "SpokenLanguages",
    "SpokenLanguage",
    {"DurDubID", "DubNamn"},
    "SELECT DubbningarRad.DurDubID,Dubbningar.DubNamn,DubbningarRad.DurMovFilmNr FROM DubbningarRad "
    "LEFT JOIN Dubbningar ON DubbningarRad.DurDubID = Dubbningar.DubID "
    "ORDER BY DubbningarRad.DurMovFilmNr, DubbningarRad.rowid"};

// The characters XML 1.0 permits. Surrogates, U+FFFE, U+FFFF and controls other than tab, LF and
// CR fall outside.
bool allowed(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Characters XML 1.0 cannot carry, lone surrogates among them, are dropped.
QString withoutForbidden(const QString& s) {
    // Nearly every value is clean: hand it back without a copy.
    if (std::all_of(s.begin(), s.end(), [](QChar c) {
            // Tab, LF, CR and anything from U+0020 up to just below U+D800 pass. Any unit from
            // U+D800 up, allowed or not, sends the value through the loop. "é" passes here; an
            // emoji's surrogate pair goes to the loop and is kept.
            return c.unicode() >= 0x20 ? c.unicode() < 0xD800 : c == u'\t' || c == u'\n' || c == u'\r';
        }))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A well-formed pair is kept whole; a lone half is dropped.
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out += c;
            out += s[++i];
        } else if (!c.isSurrogate() && allowed(c.unicode())) {
            out += c;
        }
    }
    return out;
}

// Only U+0020 is removed, unlike QString::trimmed, so tabs and line ends at the edges stay.
QString trimBlanks(const QString& s) {
    qsizetype from = 0, to = s.size();
    while (from < to && s[from] == u' ')
        ++from;
    while (to > from && s[to - 1] == u' ')
        --to;
    return s.mid(from, to - from);
}

// A value that can go into CDATA as it stands: no control character, no carriage return, nothing
// outside what XML allows and no "]]>". Bytes of UTF-8 text from the database; false sends the value
// the general way.
bool appendPlainCData(ExportFile::Writer& out, QByteArrayView v) {
    // 0xED also starts U+D000 to U+D7FF and 0xEF starts U+F000 to U+FFFD, which are allowed. Such
    // values only take the general path, which writes them the same way.
    for (qsizetype i = 0; i < v.size(); ++i) {
        const auto b = static_cast<unsigned char>(v[i]);
        // Below 0x20: control characters and CR; 0xED and 0xEF lead surrogates and U+FFFE/U+FFFF.
        if (b < 0x20 || b == 0xED || b == 0xEF || b == 0x7F)
            return false;
        if (b == '>' && i >= 2 && v[i - 1] == ']' && v[i - 2] == ']')
            return false;
    }
    qsizetype from = 0, to = v.size();
    while (from < to && v[from] == ' ')
        ++from;
    while (to > from && v[to - 1] == ' ')
        --to;
    // A value made only of spaces writes nothing, as the general path does after trimming it to
    // empty.
    if (from == to)
        return true;
    out.append("<![CDATA[");
    out.append(v.sliced(from, to - from));
    out.append("]]>");
    return true;
}

// The start and end tag of an element, with its indentation and line end, made once.
struct Tags {
    // Tags(2, "MovieName") gives "\t\t<MovieName>" and "</MovieName>\r\n", and the value goes
    // between them on the same line.
    Tags(int tabs, const QByteArray& name)
        : open(QByteArray(tabs, '\t') + '<' + name + '>'), close("</" + name + ">\r\n") {}
    QByteArray open, close;
};

// When the column gives no text bytes but holds an integer, the number is written as decimal
// digits inside CDATA. Empty text of any other kind, such as NULL, goes the general way and leaves
// the element empty.
void element(ExportFile::Writer& out, const Tags& tags, const QueryCursor& r, int column) {
    out.append(tags.open);
    const QByteArrayView bytes = r.textBytes(column);
    if (bytes.isEmpty() && r.isInteger(column)) {
        // Ids and flags: digits, as their text would be.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, r.number(column)).ptr;
        out.append("<![CDATA[");
        out.append(digits, end - digits);
        out.append("]]>");
    } else if (bytes.isEmpty() || !appendPlainCData(out, bytes)) {
        QString part;
        XmlExport::appendValuePart(part, r.text(column));
        out.append(part.toUtf8());
    }
    out.append(tags.close);
}

// One child list of every movie, read in movie order (the movie's number in column 2) alongside the
// movies: three queries for the export instead of three per movie, and no list held in memory.
class ChildRows {
public:
    // All fixed markup is built once, and the first row is read here so that write can compare
    // movie numbers straight away.
    ChildRows(Database& db, const ChildList& list)
        : m_rows(db.cursor(QString::fromLatin1(list.sql))),
          m_empty("\t\t<" + QByteArray(list.list) + "></" + list.list + ">\r\n"),
          m_open("\t\t<" + QByteArray(list.list) + ">\r\n"),
          m_close("\t\t</" + QByteArray(list.list) + ">\r\n"),
          m_itemOpen("\t\t\t<" + QByteArray(list.item) + ">\r\n"),
          m_itemClose("\t\t\t</" + QByteArray(list.item) + ">\r\n"),
          m_columns{Tags(4, XmlExport::ReplaceDatabaseName(QString::fromLatin1(list.columns[0])).toUtf8()),
                    Tags(4, XmlExport::ReplaceDatabaseName(QString::fromLatin1(list.columns[1])).toUtf8())} {
        m_has = m_rows.next();
    }

    // Calls must come with movie numbers that never decrease, as the movie query's order gives
    // them. Rows numbered below the one asked for are skipped. With child rows for movies 1, 1 and
    // 3 and calls for 1, 2 and 3, the first call writes two items, the second finds 3 and writes
    // the empty list, and the third writes one item.
    void write(ExportFile::Writer& out, qint64 filmNr) {
        while (m_has && m_rows.number(2) < filmNr)
            m_has = m_rows.next();
        if (!m_has || m_rows.number(2) != filmNr) {
            out.append(m_empty);
            return;
        }
        out.append(m_open);
        for (; m_has && m_rows.number(2) == filmNr; m_has = m_rows.next()) {
            out.append(m_itemOpen);
            for (int c = 0; c < 2; ++c)
                element(out, m_columns[c], m_rows, c);
            out.append(m_itemClose);
        }
        out.append(m_close);
    }

private:
    QueryCursor m_rows;
    QByteArray m_empty, m_open, m_close, m_itemOpen, m_itemClose;
    Tags m_columns[2];
    bool m_has = false;
};

} // namespace

// The LEFT JOINs keep a movie whose lookup ids match nothing, with empty values in those columns;
// ChildRows relies on the ORDER BY.
QString XmlExport::SQL() {
    return QStringLiteral("SELECT MovFilmNamn,metNamn,MovBandNr,MovFilmNr,MovOriginalTitel,MovGenreText,"
                          "MovRegissor,MovProducent,MovCret10,MovProdAr,MovFilmLangd,RegNamn,BifNamn,"
                          "LjfNamn,AlgNamn,MovUtlanad,PerNamn,mefNamn,mecNamn,movTitleExtension,movCret3 "
                          "FROM ((((((((Filmer LEFT JOIN MediaTyp ON Filmer.movMetID = MediaTyp.MetID) "
                          "LEFT JOIN MediaFil ON Filmer.movMefID = MediaFil.MefID) "
                          "LEFT JOIN MediaCodec ON Filmer.movMecID = MediaCodec.MecID) "
                          "LEFT JOIN Regioner ON Filmer.movRegID = Regioner.RegID) "
                          "LEFT JOIN Aldersgranser ON Filmer.movAlgID = Aldersgranser.AlgID) "
                          "LEFT JOIN Dubbningar ON Filmer.movDubID = Dubbningar.DubID) "
                          "LEFT JOIN Personer ON Filmer.movPerID = Personer.PerID) "
                          "LEFT JOIN Bildformat ON Filmer.movBifID = Bildformat.BifID) "
                          "LEFT JOIN Ljudformat ON Filmer.movLjfID = Ljudformat.LjfID "
                          "ORDER BY Filmer.MovFilmNr");
}

QStringList XmlExport::childSQL() {
    return {QString::fromLatin1(kActors.sql), QString::fromLatin1(kSubtitles.sql),
            QString::fromLatin1(kSpokenLanguages.sql)};
}

// Names are matched in lower case; a name not in the table comes back unchanged, so "MovCret10"
// stays the tag "MovCret10".
QString XmlExport::ReplaceDatabaseName(const QString& column) {
    static const QHash<QString, QString> names = {
        {"movfilmnamn", "MovieName"},
        {"metnamn", "Media"},
        {"mefnamn", "MediaFileType"},
        {"mecnamn", "MediaCodec"},
        {"movbandnr", "TapeNr"},
        {"movfilmnr", "MovieID"},
        {"movoriginaltitel", "OriginalTitle"},
        {"movgenretext", "Genre"},
        {"movregissor", "Director"},
        {"movproducent", "Producer"},
        {"acractid", "ActorID"},
        {"actnamn", "ActorName"},
        {"fofnamn", "Writer"},
        {"movfilmlangd", "MovieLength"},
        {"regnamn", "Region"},
        {"bifnamn", "PictureFormat"},
        {"ljfnamn", "AudioFormat"},
        {"unruntid", "SubtitleID"},
        {"untnamn", "SubtitleName"},
        {"durdubid", "SpokenLanguageID"},
        {"dubnamn", "SpokenLanguageName"},
        {"algnamn", "Rating"},
        {"movutlanad", "LentOut"},
        {"pernamn", "LentTo"},
        {"movtitleextension", "TitleExtension"},
        {"movtagline", "Tagline"},
        {"movprodar", "ProductionYear"},
    };
    return names.value(column.toLower(), column);
}

// Appends nothing for a value that is empty after cleaning. "x\ry" becomes
// "<![CDATA[x]]>&#13;<![CDATA[y]]>", and "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>", which a
// parser reads back as "a]]>b".
void XmlExport::appendValuePart(QString& out, const QString& value) {
    const QString v = trimBlanks(withoutForbidden(value));
    if (v.isEmpty())
        return;
    // CDATA cannot hold "]]>" nor keep a carriage return through a parser's line-end handling: the
    // section is closed around each, with the carriage return as a character reference.
    out += QLatin1String("<![CDATA[");
    qsizetype from = 0;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == u'\r') {
            out += QStringView(v).mid(from, i - from);
            out += QLatin1String("]]>&#13;<![CDATA[");
            from = i + 1;
        } else if (v[i] == u'>' && i >= 2 && v[i - 1] == u']' && v[i - 2] == u']' && i - 2 >= from) {
            out += QStringView(v).mid(from, i - from);
            out += QLatin1String("]]><![CDATA[>");
            from = i + 1;
        }
    }
    out += QStringView(v).mid(from);
    out += QLatin1String("]]>");
}

QString XmlExport::valuePart(const QString& value) {
    QString out;
    appendValuePart(out, value);
    return out;
}

// A collection without movies returns 0 before any byte is written, so replace keeps any existing
// file. Otherwise the count returned is the number of Movie elements.
int XmlExport::write(Database& db, const QString& path) {
    return ExportFile::replace(db, path, [&](ExportFile::Writer& out) {
        QueryCursor movies = db.cursor(SQL());
        if (!movies.next())
            return 0;
        out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Movies>\r\n");
        // The child cursors are opened only after a first movie has been found.
        ChildRows actors(db, kActors), subtitles(db, kSubtitles), languages(db, kSpokenLanguages);
        std::vector<Tags> tags;
        // The tag indexes after which the lists go: Actors right after Producer, Subtitles and
        // SpokenLanguages right after AudioFormat. They are found through the mapped names, so
        // renaming those two in ReplaceDatabaseName leaves the lists out.
        int actorsAfter = -1, listsAfter = -1;
        for (const char* column : kMovieColumns) {
            const QByteArray name = ReplaceDatabaseName(QString::fromLatin1(column)).toUtf8();
            if (name == "Producer")
                actorsAfter = int(tags.size());
            else if (name == "AudioFormat")
                listsAfter = int(tags.size());
            tags.emplace_back(2, name);
        }
        int count = 0;
        do {
            const qint64 filmNr = movies.number(kMovieIDColumn);
            out.append("\t<Movie>\r\n");
            for (int c = 0; c < int(tags.size()); ++c) {
                element(out, tags[size_t(c)], movies, c);
                if (c == actorsAfter) {
                    actors.write(out, filmNr);
                } else if (c == listsAfter) {
                    subtitles.write(out, filmNr);
                    languages.write(out, filmNr);
                }
            }
            out.append("\t</Movie>\r\n");
            ++count;
            // Called once per movie, so the buffer is written out in large pieces as it fills.
            out.rowDone();
        } while (movies.next());
        out.append("</Movies>\r\n");
        return count;
    });
}

// UTF-8 can hold every value, so unwritable is always 0 here.
ExportFile::Outcome XmlExport::WriteAllMoviesToXML(Database& db, const QString& typedName) {
    return ExportFile::exportToUserFolder(typedName, QStringLiteral(".xml"), [&db](const QString& path) {
        return ExportFile::Result{write(db, path), 0};
    });
}

} // namespace kestrova

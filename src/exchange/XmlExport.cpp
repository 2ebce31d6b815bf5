#include "exchange/XmlExport.h"

#include "exchange/ExportFile.h"
#include "store/Database.h"

#include <QHash>
#include <iterator>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The columns as the movie query names them; the engine's own names may differ in case.
const char* const kMovieColumns[] = {
    "MovFilmNamn", "metNamn",           "MovBandNr", "MovFilmNr",  "MovOriginalTitel", "MovGenreText",
    "MovRegissor", "MovProducent",      "MovCret10", "MovProdAr",  "MovFilmLangd",     "RegNamn",
    "BifNamn",     "LjfNamn",           "AlgNamn",   "MovUtlanad", "PerNamn",          "mefNamn",
    "mecNamn",     "movTitleExtension", "movCret3"};
constexpr int kMovieIDColumn = 3;

struct ChildList {
    const char* list;
    const char* item;
    const char* columns[2];
    const char* sql;
};

const ChildList kActors{"Actors",
                        "Actor",
                        {"AcrActID", "ActNamn"},
                        "SELECT SkadespelareRad.AcrActID,Skadespelare.ActNamn FROM SkadespelareRad "
                        "LEFT JOIN Skadespelare ON SkadespelareRad.AcrActID = Skadespelare.ActID "
                        "WHERE AcrMovFilmNr=?"};
const ChildList kSubtitles{"Subtitles",
                           "Subtitle",
                           {"UnrUntID", "UntNamn"},
                           "SELECT UndertexterRad.UnrUntID,Undertexter.UntNamn FROM UndertexterRad "
                           "LEFT JOIN Undertexter ON UndertexterRad.UnrUntID = Undertexter.UntID "
                           "WHERE UnrMovFilmNr=?"};
const ChildList kSpokenLanguages{"SpokenLanguages",
                                 "SpokenLanguage",
                                 {"DurDubID", "DubNamn"},
                                 "SELECT DubbningarRad.DurDubID,Dubbningar.DubNamn FROM DubbningarRad "
                                 "LEFT JOIN Dubbningar ON DubbningarRad.DurDubID = Dubbningar.DubID "
                                 "WHERE DurMovFilmNr=?"};

bool allowed(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Characters XML 1.0 cannot carry, lone surrogates among them, are dropped.
QString withoutForbidden(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out += c;
            out += s[++i];
        } else if (!c.isSurrogate() && allowed(c.unicode())) {
            out += c;
        }
    }
    return out;
}

QString trimBlanks(const QString& s) {
    qsizetype from = 0, to = s.size();
    while (from < to && s[from] == u' ')
        ++from;
    while (to > from && s[to - 1] == u' ')
        --to;
    return s.mid(from, to - from);
}

void element(QString& out, int tabs, const QString& name, const QString& value) {
    out += QString(tabs, u'\t');
    out += u'<' + name + u'>' + XmlExport::valuePart(value) + QStringLiteral("</") + name + u'>' + kCrLf;
}

void childList(QString& out, Database& db, const ChildList& list, qint64 filmNr) {
    const QueryResult r = db.query(QString::fromLatin1(list.sql), {filmNr});
    const QString name = QString::fromLatin1(list.list);
    if (r.isEmpty()) {
        out += QStringLiteral("\t\t<%1></%1>").arg(name) + kCrLf;
        return;
    }
    const QString item = QString::fromLatin1(list.item);
    out += QStringLiteral("\t\t<%1>").arg(name) + kCrLf;
    for (int row = 0; row < r.rowCount(); ++row) {
        out += QStringLiteral("\t\t\t<%1>").arg(item) + kCrLf;
        for (int c = 0; c < 2; ++c)
            element(out, 4, XmlExport::ReplaceDatabaseName(QString::fromLatin1(list.columns[c])),
                    r.text(c, row));
        out += QStringLiteral("\t\t\t</%1>").arg(item) + kCrLf;
    }
    out += QStringLiteral("\t\t</%1>").arg(name) + kCrLf;
}

} // namespace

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

QString XmlExport::valuePart(const QString& value) {
    const QString v = trimBlanks(withoutForbidden(value));
    if (v.isEmpty())
        return {};
    // CDATA cannot hold "]]>" nor keep a carriage return through a parser's line-end handling: the
    // section is closed around each, with the carriage return as a character reference.
    QString out = QStringLiteral("<![CDATA[");
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == u'\r') {
            out += QStringLiteral("]]>&#13;<![CDATA[");
        } else if (v[i] == u'>' && out.endsWith(QStringLiteral("]]"))) {
            out += QStringLiteral("]]><![CDATA[>");
        } else {
            out += v[i];
        }
    }
    out += QStringLiteral("]]>");
    return out;
}

int XmlExport::write(Database& db, const QString& path) {
    const QueryResult r = db.query(SQL());
    return ExportFile::replace(path, [&](const ExportFile::Sink& sink) {
        if (r.isEmpty())
            return 0;
        QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kCrLf +
                       QStringLiteral("<Movies>") + kCrLf;
        for (int row = 0; row < r.rowCount(); ++row) {
            const qint64 filmNr = r.number(kMovieIDColumn, row);
            text += QStringLiteral("\t<Movie>") + kCrLf;
            for (int c = 0; c < int(std::size(kMovieColumns)); ++c) {
                const QString name = ReplaceDatabaseName(QString::fromLatin1(kMovieColumns[c]));
                element(text, 2, name, r.text(c, row));
                if (name == u"Producer") {
                    childList(text, db, kActors, filmNr);
                } else if (name == u"AudioFormat") {
                    childList(text, db, kSubtitles, filmNr);
                    childList(text, db, kSpokenLanguages, filmNr);
                }
            }
            text += QStringLiteral("\t</Movie>") + kCrLf;
            if (text.size() > (1 << 16)) {
                sink(text.toUtf8());
                text.clear();
            }
        }
        text += QStringLiteral("</Movies>") + kCrLf;
        sink(text.toUtf8());
        return r.rowCount();
    });
}

bool XmlExport::WriteAllMoviesToXML(Database& db, const QString& typedName) {
    return ExportFile::exportToUserFolder(typedName, QStringLiteral(".xml"),
                                          [&db](const QString& path) { return write(db, path); });
}

#include "exchange/CsvExport.h"

#include "exchange/ExportFile.h"
#include "store/Database.h"
#include "store/Windows1252.h"

#include <QStringList>

QString CsvExport::SQL() {
    return QStringLiteral(
        "SELECT MovFilmNamn,MetNamn,MovBandNr,MovFilmNr,MovOriginalTitel,MovGenreText,"
        "MovSkadespelare,MovRegissor,MovProducent,MovCret10,MovProdAr,MovFilmLangd,RegNamn,BifNamn,"
        "LjfNamn,AlgNamn,MovUtlanad,PerNamn,movIMDbID,movCret3 "
        "FROM ((((((Filmer LEFT JOIN MediaTyp ON Filmer.MovMetID = MediaTyp.MetID) "
        "LEFT JOIN Regioner ON Filmer.movRegID = Regioner.RegID) "
        "LEFT JOIN Aldersgranser ON Filmer.movAlgID = Aldersgranser.AlgID) "
        "LEFT JOIN Dubbningar ON Filmer.movDubID = Dubbningar.DubID) "
        "LEFT JOIN Personer ON Filmer.movPerID = Personer.PerID) "
        "LEFT JOIN Bildformat ON Filmer.movBifID = Bildformat.BifID) "
        "LEFT JOIN Ljudformat ON Filmer.movLjfID = Ljudformat.LjfID");
}

QString CsvExport::line(const QStringList& values) {
    QString out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += u',';
        // One pass: a line break (CRLF, CR or LF) becomes one blank, a comma a plus.
        const QString& v = values[i];
        qsizetype from = 0;
        for (qsizetype k = 0; k < v.size(); ++k) {
            const QChar c = v[k];
            if (c != u'\r' && c != u'\n' && c != u',')
                continue;
            out += QStringView(v).mid(from, k - from);
            out += c == u',' ? u'+' : u' ';
            if (c == u'\r' && k + 1 < v.size() && v[k + 1] == u'\n')
                ++k;
            from = k + 1;
        }
        out += QStringView(v).mid(from);
    }
    return out;
}

namespace {

// A text value straight from the result's UTF-8 bytes, with the same rules as line(). For Windows-1252
// only an ASCII value can go this way (false sends any other the general way).
bool appendBytes(QByteArray& out, QByteArrayView bytes, bool asciiOnly) {
    if (asciiOnly) {
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        }
    }
    qsizetype from = 0;
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        const char c = bytes[k];
        if (c != '\r' && c != '\n' && c != ',')
            continue;
        out.append(bytes.sliced(from, k - from));
        out += c == ',' ? '+' : ' ';
        if (c == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n')
            ++k;
        from = k + 1;
    }
    out.append(bytes.sliced(from));
    return true;
}

} // namespace

ExportFile::Result CsvExport::write(Database& db, const QString& path, CsvEncoding encoding) {
    const bool utf8 = encoding == CsvEncoding::Utf8;
    ExportFile::Result result;
    result.movies = ExportFile::replace(db, path, [&](ExportFile::Writer& out) {
        QueryCursor rows = db.cursor(SQL());
        const int columns = rows.columnCount();
        QByteArray& bytes = out.bytes();
        int movies = 0;
        while (rows.next()) {
            for (int c = 0; c < columns; ++c) {
                if (c > 0)
                    bytes += ',';
                const QByteArrayView text = rows.textBytes(c);
                if (!text.isEmpty() && appendBytes(bytes, text, !utf8))
                    continue;
                // Numbers, and texts with letters outside ASCII in Windows-1252.
                const QString value = line({rows.text(c)});
                if (utf8) {
                    bytes += value.toUtf8();
                    continue;
                }
                const QByteArray encoded = Windows1252::encode(value);
                // Each character the code page lacks became one "?".
                if (encoded.count('?') != value.count(u'?'))
                    ++result.unwritable;
                bytes += encoded;
            }
            bytes += "\r\n";
            ++movies;
            out.rowDone();
        }
        return movies;
    });
    return result;
}

int CsvExport::write(Database& db, const QString& path) {
    return write(db, path, CsvEncoding::Windows1252).movies;
}

bool CsvExport::WriteAllMoviesToCSV(Database& db, const QString& typedName, CsvEncoding encoding) {
    return ExportFile::exportToUserFolder(typedName, QStringLiteral(".csv"), [&](const QString& path) {
        return write(db, path, encoding);
    });
}

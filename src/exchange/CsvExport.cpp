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

// An ASCII value straight from the result's bytes: the same rules as line(), without a conversion.
bool appendAscii(QByteArray& out, QByteArrayView bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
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

int CsvExport::write(Database& db, const QString& path) {
    const QueryResult r = db.query(SQL());
    return ExportFile::replace(path, [&r](const ExportFile::Sink& sink) {
        QByteArray chunk;
        for (int row = 0; row < r.rowCount(); ++row) {
            for (int c = 0; c < r.columnCount(); ++c) {
                if (c > 0)
                    chunk += ',';
                // Numbers and texts with other letters take the general way.
                const QByteArrayView bytes = r.textBytes(c, row);
                if (bytes.isEmpty() || !appendAscii(chunk, bytes))
                    chunk += Windows1252::encode(line({r.text(c, row)}));
            }
            chunk += "\r\n";
            if (chunk.size() > (1 << 16)) {
                sink(chunk);
                chunk.truncate(0); // keeps the buffer for the next chunk
            }
        }
        sink(chunk);
        return r.rowCount();
    });
}

bool CsvExport::WriteAllMoviesToCSV(Database& db, const QString& typedName) {
    return ExportFile::exportToUserFolder(typedName, QStringLiteral(".csv"),
                                          [&db](const QString& path) { return write(db, path); });
}

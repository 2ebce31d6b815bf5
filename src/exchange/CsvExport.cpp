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

int CsvExport::write(Database& db, const QString& path) {
    const QueryResult r = db.query(SQL());
    return ExportFile::replace(path, [&r](const ExportFile::Sink& sink) {
        QStringList values;
        QByteArray chunk;
        for (int row = 0; row < r.rowCount(); ++row) {
            values.clear();
            for (int c = 0; c < r.columnCount(); ++c)
                values << r.text(c, row);
            chunk += Windows1252::encode(line(values));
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

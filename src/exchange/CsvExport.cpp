/*
 * Builds the movie export. SQL() joins Filmer with its lookup tables into the 20 output columns,
 * and write() streams its rows through an ExportFile writer. WriteAllMoviesToCSV puts the file in
 * the user folder. line() and the two byte helpers apply one rule to every value: commas become
 * "+" and each line break one blank, so no value needs quoting. The helpers also turn UTF-8 into
 * Windows-1252 when asked. Each row ends with CR LF and is then reported with rowDone().
 */
#include "exchange/CsvExport.h"

#include "exchange/ExportFile.h"
#include "store/Database.h"
#include "store/Windows1252.h"

#include <QStringList>

#include <array>
#include <charconv>

namespace kestrova {

QString CsvExport::SQL() {
    // The column order here is the order of values on a line. The LEFT JOINs keep movies whose
    // lookup IDs match nothing, with NULL in those columns.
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
            // CR LF counts as one break: "a,b\r\nc" becomes "a+b c", with a single blank.
            if (c == u'\r' && k + 1 < v.size() && v[k + 1] == u'\n')
                ++k;
            from = k + 1;
        }
        out += QStringView(v).mid(from);
    }
    return out;
}

namespace {

// A value's UTF-8 bytes with the same rules as line().
void appendUtf8(ExportFile::Writer& out, QByteArrayView bytes) {
    // Works on bytes, since every byte of a multi-byte UTF-8 character is 0x80 or above and so is
    // never ',', CR or LF. Unchanged runs are appended in one call.
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype from = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const char c = p[k];
        if (c != '\r' && c != '\n' && c != ',')
            continue;
        out.append(p + from, k - from);
        out.append(c == ',' ? '+' : ' ');
        if (c == '\r' && k + 1 < n && p[k + 1] == '\n')
            ++k;
        from = k + 1;
    }
    out.append(p + from, n - from);
}

// A value's UTF-8 bytes as Windows-1252, with the same rules as line(), without a detour through
// QString. A character the code page lacks becomes "?"; returns whether any did.
bool appendWindows1252(ExportFile::Writer& out, QByteArrayView bytes) {
    // The code page's characters above 0x7F that are not Latin-1, from the program's one table.
    static const auto high = [] {
        std::array<char16_t, 32> h{};
        // Bytes 0x80 to 0x9F are where the code page differs from Latin-1; entry i holds the
        // Unicode value of byte 0x80 + i.
        for (int b = 0x80; b < 0xA0; ++b)
            h[size_t(b - 0x80)] = Windows1252::toUnicode(uchar(b)).unicode();
        return h;
    }();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    bool lost = false;
    for (qsizetype k = 0; k < n;) {
        const unsigned char b = p[k];
        if (b < 0x80) {
            if (b == ',') {
                out.append('+');
            } else if (b == '\r' || b == '\n') {
                out.append(' ');
                if (b == '\r' && k + 1 < n && p[k + 1] == '\n')
                    ++k;
            } else {
                out.append(char(b));
            }
            ++k;
            continue;
        }
        // One UTF-8 sequence; a broken one is one unknown character.
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        char32_t c = length == 4 ? b & 0x07 : length == 3 ? b & 0x0F : b & 0x1F;
        bool valid = length > 1 && k + length <= n;
        for (int i = 1; valid && i < length; ++i) {
            if ((p[k + i] & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (p[k + i] & 0x3F);
        }
        // An invalid sequence moves on by one byte only, so the bytes after it are looked at
        // again.
        k += valid ? length : 1;
        char mapped = '?';
        // U+00A0 to U+00FF keep their value as the byte: é (C3 A9) decodes to 0xE9 and is written
        // as 0xE9. U+0080 to U+009F and anything above U+FFFF stay "?".
        if (valid && c >= 0xA0 && c <= 0xFF) {
            mapped = char(c);
        } else if (valid && c > 0xFF && c <= 0xFFFF) {
            for (size_t i = 0; i < high.size(); ++i) {
                if (high[i] == c) {
                    mapped = char(0x80 + i);
                    break;
                }
            }
        }
        // A "?" in the input takes the ASCII branch above and is not counted as lost.
        if (mapped == '?')
            lost = true;
        out.append(mapped);
    }
    return lost;
}

} // namespace

ExportFile::Result CsvExport::write(Database& db, const QString& path, CsvEncoding encoding) {
    const bool utf8 = encoding == CsvEncoding::Utf8;
    ExportFile::Result result;
    result.movies = ExportFile::replace(db, path, [&](ExportFile::Writer& out) {
        QueryCursor rows = db.cursor(SQL());
        const int columns = rows.columnCount();
        int movies = 0;
        while (rows.next()) {
            for (int c = 0; c < columns; ++c) {
                if (c > 0)
                    out.append(',');
                // Empty bytes can mean NULL, an integer, or a value with no text bytes at hand, so
                // the cursor is asked which one.
                const QByteArrayView text = rows.textBytes(c);
                if (text.isEmpty()) {
                    if (rows.isInteger(c)) {
                        char digits[24];
                        const auto end = std::to_chars(digits, digits + sizeof digits, rows.number(c)).ptr;
                        out.append(digits, end - digits);
                    } else if (!rows.isNull(c)) {
                        appendUtf8(out, rows.text(c).toUtf8());
                    }
                    continue;
                }
                // Most values need no change at all: copied whole.
                const auto* p = reinterpret_cast<const unsigned char*>(text.data());
                // Finds the first byte that needs work: a comma, a break, or in Windows-1252 mode
                // any byte from 0x80 up. "Café" stops at the é in Windows-1252 mode but is copied
                // whole in UTF-8 mode.
                qsizetype k = 0;
                while (k < text.size() && p[k] != ',' && p[k] != '\r' && p[k] != '\n' &&
                       (utf8 || p[k] < 0x80))
                    ++k;
                if (k == text.size())
                    out.append(text);
                else if (utf8)
                    appendUtf8(out, text);
                else if (appendWindows1252(out, text))
                    ++result.unwritable;
            }
            out.append("\r\n");
            ++movies;
            // Marks the end of a row for the writer, after its CR LF.
            out.rowDone();
        }
        return movies;
    });
    return result;
}

int CsvExport::write(Database& db, const QString& path) {
    // The count of values with lost characters is dropped here.
    return write(db, path, CsvEncoding::Windows1252).movies;
}

ExportFile::Outcome CsvExport::WriteAllMoviesToCSV(Database& db, const QString& typedName,
                                                   CsvEncoding encoding) {
    // ExportFile builds the path from the typed name and ".csv", then calls write() with it.
    return ExportFile::exportToUserFolder(typedName, QStringLiteral(".csv"),
                                          [&](const QString& path) { return write(db, path, encoding); });
}

} // namespace kestrova

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace kestrova {

// The character sets a CSV file may come in. Automatic: UTF-8 when the file starts with its
// byte-order mark or is valid UTF-8 throughout, Windows-1252 otherwise.
enum class CsvEncoding { Automatic, Utf8, Windows1252 };

// "auto", "utf-8", "windows-1252" (any case; also "utf8", "cp1252"); false for anything else.
bool csvEncodingFromName(const QString& name, CsvEncoding& encoding);
QString csvEncodingName(CsvEncoding encoding);

// Reads a CSV file one record at a time. A record ends at a carriage return, a line feed or both,
// unless the break lies inside a quoted value (a value that begins with a double quotation mark and
// has not met its closing mark yet, by the splitter's rules): then the record goes on over the next
// line and the break is kept in the value as a line feed. A quotation mark that is never closed
// before the end of the file opens no such value: from there on every line is a record of its own.
// Each record is trimmed of blanks at either end and empty ones are passed over. A UTF-8 byte-order
// mark at the start is never part of a value. Finding a record's end takes time in proportion to its
// length, however long it is.
class CsvLineReader {
public:
    // Throws KestrovaError 53 when the file is missing, 75 when it cannot be read. Without a separator
    // every line is a record.
    explicit CsvLineReader(const QString& path, CsvEncoding encoding = CsvEncoding::Automatic,
                           const QString& separator = QString());

    // The next non-empty record; false at the end of the file.
    bool next(QString& line);
    // The bytes of the next non-empty record in the file's character set (line breaks inside it as
    // line feeds), valid until the next call; false at the end of the file.
    bool nextRecord(QByteArrayView& record);
    // The number of values of the next non-empty record, as CountCSVValues gives it for its text,
    // without decoding the record where that is not needed; false at the end of the file.
    bool nextValueCount(qsizetype& values);
    // The character set the file is read in (Automatic resolved).
    CsvEncoding encoding() const { return m_encoding; }

    // Automatic resolved for a file: reads it once from start to end.
    static CsvEncoding detect(const QString& path);

private:
    enum class State { FieldStart, Plain, Quoted, AfterQuote };
    bool fill();
    // The end of the record that starts at m_pos (its first line break outside a quoted value), or -1
    // when the buffer does not reach it yet; sets m_scan and m_state to go on from there.
    qsizetype findEnd();
    // One state's step at byte i (c): moves i on and returns kScanOn, or the record's end, or -1 when
    // the buffer does not reach far enough to tell.
    static constexpr qsizetype kScanOn = -2;
    qsizetype stepFieldStart(qsizetype& i, char c);
    qsizetype stepPlain(qsizetype& i, char c);
    qsizetype stepQuoted(qsizetype& i, char c);
    qsizetype stepAfterQuote(qsizetype& i, char c);
    // After the last byte read: the end there is, or -1 when more may come.
    qsizetype endOfInput(qsizetype n);
    // 1 when the separator starts at i, 0 when not, -1 when the buffer ends before that can be told.
    int separatorAt(qsizetype i) const;
    QString decode(QByteArrayView raw) const;

    QFile m_file;
    CsvEncoding m_encoding;
    QString m_separatorText;
    QByteArray m_separator; // in the file's encoding
    QByteArray m_buffer;
    QByteArray m_record;         // a record over several lines, its breaks made line feeds
    qsizetype m_pos = 0;         // start of the current record
    qsizetype m_scan = 0;        // where the search for its end goes on
    qsizetype m_firstBreak = -1; // the first line break inside the current record
    qsizetype m_quotePos = 0;    // the mark an AfterQuote state looks past
    State m_state = State::FieldStart;
    bool m_atRecordStart = true; // only blanks since m_pos
    bool m_eof = false;
    bool m_singleLines = false; // an unclosed quote was met: one line a record from there on
};

} // namespace kestrova

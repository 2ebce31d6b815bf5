#include "exchange/CsvLineReader.h"

#include "exchange/SplitCSVLine.h"
#include "store/KestrovaError.h"
#include "store/Windows1252.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kestrova {

namespace {

const QString kSource = QStringLiteral("CsvLineReader");
constexpr qint64 kChunk = 1 << 16;
constexpr char kBom[] = "\xEF\xBB\xBF";

[[noreturn]] void readError(const QFile& file) {
    throw KestrovaError(
        ErrorNumber::PathFileAccess,
        QStringLiteral("Path/File access error (%1: %2)").arg(file.errorString(), file.fileName()), kSource);
}

void openForReading(QFile& file) {
    if (!file.exists())
        throw KestrovaError(ErrorNumber::FileNotFound, QStringLiteral("File not found: ") + file.fileName(),
                            kSource);
    if (!file.open(QIODevice::ReadOnly))
        readError(file);
}

// Well-formed UTF-8 as the Unicode standard defines it (no overlong forms, no surrogates, nothing
// above U+10FFFF), fed piece by piece.
class Utf8Check {
public:
    bool feed(QByteArrayView bytes) {
        const char* p = bytes.data();
        const char* const end = p + bytes.size();
        while (p < end) {
            // Plain ASCII eight bytes at a time.
            if (m_need == 0 && end - p >= 8) {
                quint64 word;
                std::memcpy(&word, p, sizeof word);
                if ((word & 0x8080808080808080ULL) == 0) {
                    p += 8;
                    continue;
                }
            }
            const auto b = static_cast<unsigned char>(*p++);
            if (m_need > 0) {
                if (b < m_low || b > m_high)
                    return false;
                m_low = 0x80;
                m_high = 0xBF;
                --m_need;
                continue;
            }
            if (b < 0x80)
                continue;
            m_low = 0x80;
            m_high = 0xBF;
            if (b >= 0xC2 && b <= 0xDF) {
                m_need = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                m_need = 2;
                if (b == 0xE0)
                    m_low = 0xA0;
                else if (b == 0xED)
                    m_high = 0x9F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                m_need = 3;
                if (b == 0xF0)
                    m_low = 0x90;
                else if (b == 0xF4)
                    m_high = 0x8F;
            } else {
                return false;
            }
        }
        return true;
    }
    bool complete() const { return m_need == 0; }
    // The whole of a text is well-formed.
    bool feedAll(QByteArrayView bytes) { return feed(bytes) && complete(); }

private:
    int m_need = 0;
    unsigned char m_low = 0x80, m_high = 0xBF;
};

qsizetype trimmedStart(const char* b, qsizetype from, qsizetype to) {
    while (from < to && b[from] == ' ')
        ++from;
    return from;
}

qsizetype trimmedEnd(const char* b, qsizetype from, qsizetype to) {
    while (to > from && b[to - 1] == ' ')
        --to;
    return to;
}

} // namespace

bool csvEncodingFromName(const QString& name, CsvEncoding& encoding) {
    const QString n = name.trimmed().toLower();
    if (n == u"auto" || n == u"automatic")
        encoding = CsvEncoding::Automatic;
    else if (n == u"utf-8" || n == u"utf8")
        encoding = CsvEncoding::Utf8;
    else if (n == u"windows-1252" || n == u"cp1252" || n == u"windows1252")
        encoding = CsvEncoding::Windows1252;
    else
        return false;
    return true;
}

QString csvEncodingName(CsvEncoding encoding) {
    switch (encoding) {
    case CsvEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case CsvEncoding::Windows1252:
        return QStringLiteral("Windows-1252");
    case CsvEncoding::Automatic:
        break;
    }
    return QStringLiteral("Automatic");
}

CsvEncoding CsvLineReader::detect(const QString& path) {
    QFile file(path);
    openForReading(file);
    Utf8Check check;
    bool first = true;
    QByteArray chunk;
    for (;;) {
        chunk = file.read(kChunk);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                readError(file);
            break;
        }
        if (std::exchange(first, false) && chunk.startsWith(kBom))
            return CsvEncoding::Utf8;
        if (!check.feed(chunk))
            return CsvEncoding::Windows1252;
    }
    return check.complete() ? CsvEncoding::Utf8 : CsvEncoding::Windows1252;
}

CsvLineReader::CsvLineReader(const QString& path, CsvEncoding encoding, const QString& separator)
    : m_file(path), m_encoding(encoding == CsvEncoding::Automatic ? detect(path) : encoding),
      m_separatorText(separator) {
    openForReading(m_file);
    m_separator = m_encoding == CsvEncoding::Utf8 ? separator.toUtf8() : Windows1252::encode(separator);
    fill();
    if (m_buffer.startsWith(kBom))
        m_pos = m_scan = 3;
}

bool CsvLineReader::fill() {
    if (m_eof)
        return false;
    // Consumed bytes go once they are the larger half, so each byte is moved at most once or twice.
    if (m_pos > 0 && m_pos >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_pos);
        m_scan -= m_pos;
        if (m_firstBreak >= 0)
            m_firstBreak -= m_pos;
        m_quotePos -= m_pos;
        m_pos = 0;
    }
    // A long record is read in pieces as large as what it already has: few reads for a huge line.
    const qint64 want = std::max<qint64>(kChunk, m_buffer.size() - m_pos);
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + want);
    const qint64 got = m_file.read(m_buffer.data() + old, want);
    m_buffer.resize(old + std::max<qint64>(got, 0));
    if (got < 0)
        readError(m_file);
    if (got == 0) {
        m_eof = true;
        return false;
    }
    return true;
}

int CsvLineReader::separatorAt(qsizetype i) const {
    const qsizetype sepLen = m_separator.size();
    if (sepLen == 0 || m_buffer.constData()[i] != m_separator.constData()[0])
        return 0;
    if (i + sepLen > m_buffer.size())
        return m_eof ? 0 : -1;
    return std::memcmp(m_buffer.constData() + i, m_separator.constData(), size_t(sepLen)) == 0 ? 1 : 0;
}

qsizetype CsvLineReader::stepFieldStart(qsizetype& i, char c) {
    if (c == ' ' && m_atRecordStart) {
        ++i;
        return kScanOn;
    }
    m_atRecordStart = false;
    if (c == '"' && !m_separator.isEmpty() && !m_singleLines) {
        m_state = State::Quoted;
        ++i;
        return kScanOn;
    }
    m_state = State::Plain;
    return kScanOn;
}

qsizetype CsvLineReader::stepPlain(qsizetype& i, char c) {
    // Inside plain values only a line break or the separator's first byte can matter: the bytes in
    // between are passed in one tight loop, and so is a separator followed by another plain value
    // (past the record's first value only a quotation mark makes a value start differently).
    const char* b = m_buffer.constData();
    const qsizetype n = m_buffer.size();
    const char first = m_separator.isEmpty() ? '\n' : m_separator.front();
    for (;;) {
        while (c != '\r' && c != '\n' && c != first) {
            if (++i == n)
                return kScanOn;
            c = b[i];
        }
        if (c == '\r' || c == '\n')
            return i;
        const int s = separatorAt(i);
        if (s < 0)
            return -1;
        i += s > 0 ? m_separator.size() : 1;
        if (s > 0 && (i == n || b[i] == '"')) {
            m_state = State::FieldStart;
            return kScanOn;
        }
        if (i == n)
            return kScanOn;
        c = b[i];
    }
}

qsizetype CsvLineReader::stepQuoted(qsizetype& i, char c) {
    if (c == '\r' || c == '\n') {
        if (m_firstBreak < 0)
            m_firstBreak = i;
    } else if (c == '"') {
        m_state = State::AfterQuote;
        m_quotePos = i;
    }
    ++i;
    return kScanOn;
}

qsizetype CsvLineReader::stepAfterQuote(qsizetype& i, char c) {
    // The splitter's order: a doubled mark, the separator right after the mark, the mark ending the
    // line (blanks after it are trimmed away), else a mark inside the value.
    if (i == m_quotePos + 1) {
        if (c == '"') {
            m_state = State::Quoted;
            ++i;
            return kScanOn;
        }
        const int s = separatorAt(i);
        if (s < 0)
            return -1;
        if (s > 0) {
            i += m_separator.size();
            m_state = State::FieldStart;
            return kScanOn;
        }
    }
    if (c == ' ') {
        ++i;
        return kScanOn;
    }
    if (c == '\r' || c == '\n')
        return i;
    m_state = State::Quoted;
    return kScanOn;
}

qsizetype CsvLineReader::endOfInput(qsizetype n) {
    if (!m_eof)
        return -1;
    if (m_state == State::Quoted) {
        // Never closed: the value is no value, and the record ends where its first line ends.
        m_singleLines = true;
        if (m_firstBreak >= 0) {
            const qsizetype end = m_firstBreak;
            m_firstBreak = -1;
            return end;
        }
    }
    return n;
}

qsizetype CsvLineReader::findEnd() {
    const char* b = m_buffer.constData();
    const qsizetype n = m_buffer.size();
    qsizetype i = m_scan;
    while (i < n) {
        const char c = b[i];
        qsizetype found = kScanOn;
        switch (m_state) {
        case State::FieldStart:
            found = stepFieldStart(i, c);
            break;
        case State::Plain:
            found = stepPlain(i, c);
            break;
        case State::Quoted:
            found = stepQuoted(i, c);
            break;
        case State::AfterQuote:
            found = stepAfterQuote(i, c);
            break;
        }
        if (found != kScanOn) {
            m_scan = i;
            return found;
        }
    }
    m_scan = n;
    return endOfInput(n);
}

QString CsvLineReader::decode(QByteArrayView raw) const {
    return m_encoding == CsvEncoding::Utf8 ? QString::fromUtf8(raw) : Windows1252::decode(raw);
}

bool CsvLineReader::nextRecord(QByteArrayView& record) {
    for (;;) {
        if (m_pos >= m_buffer.size() && !fill())
            return false;
        qsizetype end;
        while ((end = findEnd()) < 0)
            fill();
        const bool multiLine = m_firstBreak >= 0;
        const char* b = m_buffer.constData();
        const qsizetype from = trimmedStart(b, m_pos, end);
        const qsizetype to = trimmedEnd(b, from, end);
        if (multiLine) {
            // One pass: CR LF and CR become LF (replacing in the text would move its tail each time).
            m_record.resize(to - from);
            char* d = m_record.data();
            for (qsizetype k = from; k < to; ++k) {
                if (b[k] == '\r') {
                    *d++ = '\n';
                    if (k + 1 < to && b[k + 1] == '\n')
                        ++k;
                } else {
                    *d++ = b[k];
                }
            }
            m_record.truncate(d - m_record.constData());
            record = m_record;
        } else {
            record = QByteArrayView(b + from, to - from);
        }
        // The break itself is passed over; the line feed of a CR LF pair comes next as an empty record.
        m_pos = std::min(end + 1, m_buffer.size());
        m_scan = m_pos;
        m_firstBreak = -1;
        m_state = State::FieldStart;
        m_atRecordStart = true;
        if (!record.isEmpty())
            return true;
    }
}

bool CsvLineReader::next(QString& line) {
    QByteArrayView record;
    while (nextRecord(record)) {
        line = decode(record);
        if (!line.isEmpty())
            return true;
    }
    return false;
}

// The count is taken from the bytes wherever they stand for the text one to one: quotation marks
// and an ASCII separator are the same bytes in either character set, and no other character is
// made of them. Only UTF-8 that is not well-formed (or starts with a byte-order mark) is decoded.
bool CsvLineReader::nextValueCount(qsizetype& values) {
    const QByteArrayView separator(m_separator);
    bool asciiSeparator = true;
    for (const char c : separator)
        asciiSeparator = asciiSeparator && uchar(c) < 0x80 && c != '\r' && c != '\n';
    QByteArrayView record;
    while (nextRecord(record)) {
        const bool bytesSuffice =
            asciiSeparator && (m_encoding == CsvEncoding::Windows1252 ||
                               (!record.startsWith(kBom) && Utf8Check().feedAll(record)));
        if (bytesSuffice) {
            values = CountCSVValues(record, separator);
            return true;
        }
        const QString line = decode(record);
        if (!line.isEmpty()) {
            values = CountCSVValues(line, m_separatorText);
            return true;
        }
    }
    return false;
}

} // namespace kestrova

#include "exchange/CsvLineReader.h"

#include "store/KestrovaError.h"
#include "store/Windows1252.h"

namespace {

const QString kSource = QStringLiteral("CsvLineReader");
constexpr qint64 kChunk = 1 << 16;

QString trimBlanks(const QString& s) {
    qsizetype from = 0, to = s.size();
    while (from < to && s[from] == u' ')
        ++from;
    while (to > from && s[to - 1] == u' ')
        --to;
    return s.mid(from, to - from);
}

} // namespace

CsvLineReader::CsvLineReader(const QString& path) : m_file(path) {
    if (!m_file.exists())
        throw KestrovaError(ErrorNumber::FileNotFound, QStringLiteral("File not found: ") + path, kSource);
    if (!m_file.open(QIODevice::ReadOnly))
        throw KestrovaError(ErrorNumber::PathFileAccess,
                            QStringLiteral("Path/File access error (%1: %2)").arg(m_file.errorString(), path),
                            kSource);
}

bool CsvLineReader::fill() {
    if (m_eof)
        return false;
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    const QByteArray more = m_file.read(kChunk);
    if (more.isEmpty()) {
        if (m_file.error() != QFileDevice::NoError)
            throw KestrovaError(ErrorNumber::PathFileAccess,
                                QStringLiteral("Path/File access error (%1: %2)")
                                    .arg(m_file.errorString(), m_file.fileName()),
                                kSource);
        m_eof = true;
        return false;
    }
    m_buffer += more;
    return true;
}

qsizetype CsvLineReader::findBreak() const {
    for (qsizetype i = m_pos; i < m_buffer.size(); ++i) {
        if (m_buffer[i] == '\r' || m_buffer[i] == '\n')
            return i;
    }
    return -1;
}

bool CsvLineReader::next(QString& line) {
    for (;;) {
        qsizetype end;
        for (;;) {
            end = findBreak();
            // A carriage return at the end of the buffer may be the first half of CR LF.
            if (end >= 0 && (m_buffer[end] != '\r' || end + 1 < m_buffer.size() || m_eof))
                break;
            if (!fill()) {
                end = findBreak();
                break;
            }
        }
        if (end < 0) {
            if (m_pos >= m_buffer.size())
                return false;
            end = m_buffer.size();
        }
        const QByteArrayView raw(m_buffer.constData() + m_pos, end - m_pos);
        line = trimBlanks(Windows1252::decode(raw));
        m_pos = end;
        if (m_pos < m_buffer.size()) {
            const bool cr = m_buffer[m_pos] == '\r';
            ++m_pos;
            if (cr && m_pos < m_buffer.size() && m_buffer[m_pos] == '\n')
                ++m_pos;
        }
        if (!line.isEmpty())
            return true;
    }
}

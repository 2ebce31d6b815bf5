/*
 * Converts between bytes and UTF-16, one unit per byte: bytes 0x80 to 0x9F go through a 32-entry
 * table, every other byte maps to the same code point, and encoding searches that table in
 * reverse.
 */
#include "store/Windows1252.h"

namespace kestrova {

namespace {

// 0x80..0x9F; the unassigned codes keep their own value.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool unassigned(char16_t c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

char encodeOne(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i) {
        // An unassigned code such as U+0081 is found at its own position but rejected, so it is
        // written as '?'.
        if (kHigh[i] == c && !unassigned(c))
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

QChar Windows1252::toUnicode(uchar byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHigh[byte - 0x80]);
    return QChar(char16_t(byte));
}

QString Windows1252::decode(QByteArrayView bytes) {
    // One character per byte, so the output length equals the input length.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (const char b : bytes)
        *d++ = toUnicode(uchar(b));
    return out;
}

QByteArray Windows1252::encode(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A lone surrogate falls through to encodeOne and also becomes '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            out.append('?');
            ++i;
            continue;
        }
        out.append(encodeOne(c));
    }
    return out;
}

} // namespace kestrova

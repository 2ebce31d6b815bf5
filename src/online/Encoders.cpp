/*
 * Byte-level encoders for the online protocol: a two-key XOR scramble, a three-digit request
 * encoding and its inverse, a user-id encoding, and the joining and splitting of name=value fields
 * each ended by the protocol's field end. The scramble and the request encoding change behaviour
 * by byte position, so encoding and decoding must start from the same first byte.
 */
#include "online/Encoders.h"

namespace kestrova {

namespace Online {

// Every byte is XORed with k1, and every byte at an odd index is also XORed with k2; running it
// twice with the same keys gives back the input.
QByteArray CryptFunc(QByteArrayView bytes, quint8 k1, quint8 k2) {
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        quint8 c = quint8(bytes[i]) ^ k1;
        if ((i + 1) % 2 == 0)
            c ^= k2;
        out[i] = char(c);
    }
    return out;
}

QByteArray EncodeRequestData(QByteArrayView bytes, Protocol::Offsets offsets) {
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Bytes at even indices get offset b and bytes at odd indices get offset a. Each code
        // becomes three digits, each written as 9 minus itself: byte 65 with b = 10 gives 75,
        // digits 0 7 5, written as "924".
        const int code = quint8(bytes[i]) + ((i + 1) % 2 == 1 ? offsets.b : offsets.a);
        const int digits[3] = {code / 100, code / 10 % 10, code % 10};
        for (int d : digits)
            out.append(char('0' + (9 - d)));
    }
    return out;
}

std::optional<QByteArray> DecodeRequestData(QByteArrayView digits, Protocol::Offsets offsets) {
    if (digits.size() % 3 != 0)
        return std::nullopt;
    QByteArray out;
    out.reserve(digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); i += 3) {
        int code = 0;
        for (int k = 0; k < 3; ++k) {
            const char c = digits[i + k];
            if (c < '0' || c > '9')
                return std::nullopt;
            // This reverses the digit flip, so "924" gives 75 again.
            code = code * 10 + (9 - (c - '0'));
        }
        // out.size() is the index of the byte being decoded, so the encoder's offset alternation
        // is repeated. Codes outside 0..255, a length that is not a multiple of three, or a
        // non-digit all give nullopt.
        code -= (out.size() + 1) % 2 == 1 ? offsets.b : offsets.a;
        if (code < 0 || code > 255)
            return std::nullopt;
        out.append(char(code));
    }
    return out;
}

// The compiler's 128-bit integers; __extension__ marks them as the extension they are.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

QByteArray EncodeUserID(qint32 id) {
    const auto& k = Protocol::kUserId;
    // |v| < 2^66 for every 32-bit id with these coefficients: 128-bit integers, no rounding.
    const Int128 x = id;
    // v = c2·x² + c1·x + c0, computed in 128-bit arithmetic. The first output byte records only
    // whether v is positive; the digits that follow encode its magnitude.
    const Int128 v = Int128(k.c2) * x * x + Int128(k.c1) * x + Int128(k.c0);
    QByteArray out(1, v > 0 ? k.positive : k.notPositive);
    UInt128 m = v < 0 ? UInt128(-v) : UInt128(v);
    QByteArray decimal;
    do {
        decimal.prepend(char('0' + int(m % 10)));
        m /= 10;
    } while (m != 0);
    qsizetype i = 0;
    // Decimal digits are taken in pairs: the pair 47 becomes firstBase + 2 (47 & 240 is 32,
    // divided by 16) followed by secondBase + 15 (47 & 15).
    for (; i + 1 < decimal.size(); i += 2) {
        const int p = (decimal[i] - '0') * 10 + (decimal[i + 1] - '0');
        out.append(char(k.firstBase + (p & 240) / 16));
        out.append(char(k.secondBase + (p & 15)));
    }
    // An odd count of digits leaves the last one appended as a plain digit character.
    if (i < decimal.size())
        out.append(decimal[i]);
    return out;
}

QByteArray joinFields(const Fields& fields) {
    QByteArray out;
    for (const auto& [name, value] : fields)
        out += name + '=' + value + Protocol::kFieldEnd;
    return out;
}

// Every field, the last one included, must end with the field end and have a non-empty name before
// '='; anything else gives nullopt. Empty text gives an empty list.
std::optional<Fields> splitFields(QByteArrayView text) {
    const QByteArrayView end(Protocol::kFieldEnd);
    Fields fields;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype stop = text.indexOf(end, pos);
        if (stop < 0)
            return std::nullopt;
        const QByteArrayView field = text.sliced(pos, stop - pos);
        const qsizetype eq = field.indexOf('=');
        if (eq <= 0)
            return std::nullopt;
        fields.append({field.first(eq).toByteArray(), field.sliced(eq + 1).toByteArray()});
        pos = stop + end.size();
    }
    return fields;
}

// The first match wins; an absent name and an empty value both return empty.
QByteArray fieldValue(const Fields& fields, QByteArrayView name) {
    for (const auto& [n, v] : fields) {
        if (n == name)
            return v;
    }
    return {};
}

// Returns true when any token of kFramingTokens occurs anywhere in the value.
bool containsFramingToken(QByteArrayView value) {
    for (const char* token : Protocol::kFramingTokens) {
        if (value.contains(QByteArrayView(token)))
            return true;
    }
    return false;
}

} // namespace Online

} // namespace kestrova

#pragma once

#include "online/Protocol.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <optional>

namespace kestrova {

// The scrambler and the encoders the service expects. They work on Windows-1252 bytes: a text is
// encoded to the code page first (Windows1252::encode), so every code is 0..255.
namespace Online {

// XOR with k1, and with k2 as well at every even (1-based) position. Its own inverse.
QByteArray CryptFunc(QByteArrayView bytes, quint8 k1, quint8 k2);
inline QByteArray CryptFunc(QByteArrayView bytes, Protocol::KeyPair keys) {
    return CryptFunc(bytes, keys.k1, keys.k2);
}

// Three decimal digits per byte: the code plus b (odd positions) or a (even positions), each digit
// then replaced by 9 - digit. A code plus offset above 255 still fits in three digits.
QByteArray EncodeRequestData(QByteArrayView bytes, Protocol::Offsets offsets);
// The server's reverse; nothing when the text is not a whole encoding.
std::optional<QByteArray> DecodeRequestData(QByteArrayView digits, Protocol::Offsets offsets);

// The user code of an account id (exact integer arithmetic).
QByteArray EncodeUserID(qint32 id);

// "Name=value[#qel#]" fields, as request data and the registration body carry them.
using Fields = QList<QPair<QByteArray, QByteArray>>;
QByteArray joinFields(const Fields& fields);
// Every "Name=" up to the next "[#qel#]"; nothing when the text is not made of such fields.
std::optional<Fields> splitFields(QByteArrayView text);
QByteArray fieldValue(const Fields& fields, QByteArrayView name);

// True when the value holds a framing token of the protocol.
bool containsFramingToken(QByteArrayView value);

} // namespace Online

} // namespace kestrova

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

namespace kestrova {

// The 8-bit code page of the files people exchange with us (CSV files, older exports). One codec for
// the whole program, so every reader and writer agrees on the same 256 characters.
namespace Windows1252 {

// The character of one byte. The five codes the code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) keep their own value, so no byte of a file is ever lost on reading.
QChar toUnicode(uchar byte);
QString decode(QByteArrayView bytes);

// Characters outside the code page, the five unassigned codes included, become "?": strict readers
// (iconv, Python's cp1252) accept every byte we write. A surrogate pair is one character, one "?".
QByteArray encode(QStringView text);

} // namespace Windows1252

} // namespace kestrova

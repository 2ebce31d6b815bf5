#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace kestrova {

// Splits one line of a delimited file into its values, left to right:
// - A value that begins with a double quotation mark runs to a closing mark that is followed by the
//   separator or ends the line; a doubled mark inside it is one mark, a lone one stays as it is. A
//   value whose closing mark never comes is dropped with the rest of the line.
// - Any other value runs up to the next separator, quotation marks included.
// The separator is stepped over whole, whatever its length; a separator at the end of the line
// gives a last, empty value. Values are not trimmed. An empty separator leaves the line whole.
QStringList SplitCSVLine(const QString& line, const QString& separator);

// How many values SplitCSVLine would give, without making them.
qsizetype CountCSVValues(const QString& line, const QString& separator);
// The same count on the bytes of a line, for text whose quotation marks and separators are one byte
// each, the same as its characters (ASCII separators, any other character outside ASCII).
qsizetype CountCSVValues(QByteArrayView line, QByteArrayView separator);

} // namespace kestrova

#include "exchange/SplitCSVLine.h"

namespace kestrova {

namespace {

// One walk for all: Keep collects the values, otherwise they are only counted (the file analysis
// counts every line's values, and a long line should not be copied for that). View is QStringView,
// or QByteArrayView for the bytes of a record whose quotation marks and separators are the same
// bytes as its text's characters.
template <bool Keep, typename View> qsizetype walk(View line, View separator, QStringList& fields) {
    if (separator.isEmpty()) {
        if constexpr (Keep)
            fields << line.toString();
        return 1;
    }
    const auto quote = [] {
        if constexpr (std::is_same_v<View, QStringView>)
            return QChar(u'"');
        else
            return '"';
    }();
    const qsizetype n = line.size();
    qsizetype count = 0;
    qsizetype pos = 0;
    for (;;) {
        if (pos < n && line[pos] == quote) {
            QString value;
            qsizetype from = pos + 1;
            for (;;) {
                const qsizetype q = line.indexOf(quote, from);
                if (q < 0)
                    return count; // never closed: this value and the rest of the line are dropped
                if constexpr (Keep)
                    value += line.sliced(from, q - from);
                if (q + 1 < n && line[q + 1] == quote) {
                    if constexpr (Keep)
                        value += quote;
                    from = q + 2;
                } else if (line.sliced(q + 1).startsWith(separator)) {
                    ++count;
                    if constexpr (Keep)
                        fields << value;
                    pos = q + 1 + separator.size();
                    break;
                } else if (q == n - 1) {
                    ++count;
                    if constexpr (Keep)
                        fields << value;
                    return count;
                } else {
                    if constexpr (Keep)
                        value += quote;
                    from = q + 1;
                }
            }
            continue;
        }
        const qsizetype s = line.indexOf(separator, pos);
        ++count;
        if (s < 0) {
            if constexpr (Keep)
                fields << line.sliced(pos).toString();
            return count;
        }
        if constexpr (Keep)
            fields << line.sliced(pos, s - pos).toString();
        pos = s + separator.size();
    }
}

} // namespace

QStringList SplitCSVLine(const QString& line, const QString& separator) {
    QStringList fields;
    walk<true>(QStringView(line), QStringView(separator), fields);
    return fields;
}

qsizetype CountCSVValues(const QString& line, const QString& separator) {
    QStringList none;
    return walk<false>(QStringView(line), QStringView(separator), none);
}

qsizetype CountCSVValues(QByteArrayView line, QByteArrayView separator) {
    QStringList none;
    return walk<false>(line, separator, none);
}

} // namespace kestrova

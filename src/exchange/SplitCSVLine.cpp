#include "exchange/SplitCSVLine.h"

QStringList SplitCSVLine(const QString& line, const QString& separator) {
    if (separator.isEmpty())
        return {line};
    const QChar quote(u'"');
    const qsizetype n = line.size();
    QStringList fields;
    qsizetype pos = 0;
    for (;;) {
        if (pos < n && line[pos] == quote) {
            QString value;
            qsizetype from = pos + 1;
            for (;;) {
                const qsizetype q = line.indexOf(quote, from);
                if (q < 0)
                    return fields; // never closed: this value and the rest of the line are dropped
                value += QStringView(line).mid(from, q - from);
                if (q + 1 < n && line[q + 1] == quote) {
                    value += quote;
                    from = q + 2;
                } else if (QStringView(line).mid(q + 1).startsWith(separator)) {
                    fields << value;
                    pos = q + 1 + separator.size();
                    break;
                } else if (q == n - 1) {
                    fields << value;
                    return fields;
                } else {
                    value += quote;
                    from = q + 1;
                }
            }
            continue;
        }
        const qsizetype s = line.indexOf(separator, pos);
        if (s < 0) {
            fields << line.mid(pos);
            return fields;
        }
        fields << line.mid(pos, s - pos);
        pos = s + separator.size();
    }
}

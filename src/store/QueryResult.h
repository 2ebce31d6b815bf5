#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace kestrova {

// A query's rows as a column-major table: value(column, row). A result without rows is empty;
// callers test isEmpty() before reading. Cells are kept compact (numbers as numbers, texts as their
// UTF-8 bytes) and become QString or QVariant only when read, so a 50,000-row list costs little.
class QueryResult {
public:
    QueryResult() = default;
    explicit QueryResult(QStringList columnNames);

    bool isEmpty() const { return rowCount() == 0; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_columns.empty() ? 0 : int(m_columns.front().size()); }
    const QStringList& columnNames() const { return m_names; }
    // Column position by name, without regard to case; -1 when absent.
    int columnIndex(const QString& name) const;

    QVariant value(int column, int row) const;
    bool isNull(int column, int row) const;
    // Null reads as the empty text or 0.
    QString text(int column, int row) const;
    qint64 number(int column, int row) const;
    // The UTF-8 bytes of a text cell, without a conversion; empty for any other cell.
    QByteArrayView textBytes(int column, int row) const;
    QString text(const QString& column, int row) const;
    qint64 number(const QString& column, int row) const;

    // Builder side, used by the database wrapper: one call per column, in order, then the next row.
    void appendNull(int column);
    void appendInteger(int column, qint64 v);
    void appendDouble(int column, double v);
    void appendText(int column, const char* utf8, int bytes);
    void appendBlob(int column, const void* data, int bytes);

private:
    enum class Type : quint8 { Null, Integer, Double, Text, Blob };
    struct Cell {
        union {
            qint64 i;
            double d;
            struct {
                quint32 offset, length;
            } s;
        };
        Type type;
    };
    const Cell& cell(int column, int row) const;
    int checkedIndex(const QString& name) const;
    void appendBytes(int column, const void* data, int bytes, Type type);

    QStringList m_names;
    std::vector<std::vector<Cell>> m_columns;
    std::vector<char> m_bytes; // every text and blob, one after another
};

} // namespace kestrova

#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// A query's rows as a column-major table: value(column, row). A result without rows is empty;
// callers test isEmpty() before reading.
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

    const QVariant& value(int column, int row) const;
    // Null reads as the empty text or 0.
    QString text(int column, int row) const;
    qint64 number(int column, int row) const;
    QString text(const QString& column, int row) const;
    qint64 number(const QString& column, int row) const;

    // Builder side, used by the database wrapper.
    void appendRow(std::vector<QVariant>&& row);

private:
    int checkedIndex(const QString& name) const;

    QStringList m_names;
    std::vector<std::vector<QVariant>> m_columns;
};

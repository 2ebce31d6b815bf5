#include "store/QueryResult.h"

#include "store/KestrovaError.h"

QueryResult::QueryResult(QStringList columnNames) : m_names(std::move(columnNames)) {
    m_columns.resize(m_names.size());
}

int QueryResult::columnIndex(const QString& name) const {
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int QueryResult::checkedIndex(const QString& name) const {
    const int i = columnIndex(name);
    if (i < 0)
        throw KestrovaError(3265, QStringLiteral("Item not found in this collection: %1").arg(name),
                            QStringLiteral("QueryResult"));
    return i;
}

const QVariant& QueryResult::value(int column, int row) const {
    if (column < 0 || column >= columnCount() || row < 0 || row >= rowCount())
        throw KestrovaError(9, QStringLiteral("Subscript out of range"), QStringLiteral("QueryResult"));
    return m_columns[column][row];
}

QString QueryResult::text(int column, int row) const {
    const QVariant& v = value(column, row);
    return v.isNull() ? QString() : v.toString();
}

qint64 QueryResult::number(int column, int row) const {
    const QVariant& v = value(column, row);
    return v.isNull() ? 0 : v.toLongLong();
}

QString QueryResult::text(const QString& column, int row) const { return text(checkedIndex(column), row); }

qint64 QueryResult::number(const QString& column, int row) const { return number(checkedIndex(column), row); }

void QueryResult::appendRow(std::vector<QVariant>&& row) {
    for (size_t c = 0; c < m_columns.size() && c < row.size(); ++c)
        m_columns[c].push_back(std::move(row[c]));
}

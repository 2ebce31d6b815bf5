/*
 * Stores each column as its own vector of compact cells, with every text and blob byte in one
 * shared buffer that cells address by offset and length. The builder appends one cell per column
 * per row; readers reach cells only through cell(), which checks bounds, and convert to QString,
 * QVariant or a number afresh on each read.
 */
#include "store/QueryResult.h"

#include "store/KestrovaError.h"

namespace kestrova {

QueryResult::QueryResult(QStringList columnNames) : m_names(std::move(columnNames)) {
    // One empty vector per name; rowCount reads the first column, so appends must keep every
    // column the same length.
    m_columns.resize(m_names.size());
}

int QueryResult::columnIndex(const QString& name) const {
    // A linear scan; when two columns share a name, the first one wins.
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int QueryResult::checkedIndex(const QString& name) const {
    const int i = columnIndex(name);
    // Error 3265 names the missing column, so an unknown name never reads as an empty value.
    if (i < 0)
        throw KestrovaError(3265, QStringLiteral("Item not found in this collection: %1").arg(name),
                            QStringLiteral("QueryResult"));
    return i;
}

const QueryResult::Cell& QueryResult::cell(int column, int row) const {
    // Both indices are checked against the current size, throwing error 9 rather than reading past
    // a vector.
    if (column < 0 || column >= columnCount() || row < 0 || row >= rowCount())
        throw KestrovaError(9, QStringLiteral("Subscript out of range"), QStringLiteral("QueryResult"));
    return m_columns[size_t(column)][size_t(row)];
}

bool QueryResult::isNull(int column, int row) const {
    return cell(column, row).type == Type::Null;
}

QVariant QueryResult::value(int column, int row) const {
    const Cell& c = cell(column, row);
    switch (c.type) {
    case Type::Integer:
        return QVariant(qlonglong(c.i));
    case Type::Double:
        return QVariant(c.d);
    case Type::Text:
        // The text is decoded from its slice of the shared buffer on every call; nothing is
        // cached.
        return QVariant(QString::fromUtf8(m_bytes.data() + c.s.offset, c.s.length));
    case Type::Blob:
        return QVariant(QByteArray(m_bytes.data() + c.s.offset, c.s.length));
    case Type::Null:
        // Null falls through to an invalid QVariant.
        break;
    }
    return QVariant();
}

QString QueryResult::text(int column, int row) const {
    const Cell& c = cell(column, row);
    switch (c.type) {
    case Type::Text:
        return QString::fromUtf8(m_bytes.data() + c.s.offset, c.s.length);
    case Type::Integer:
        return QString::number(c.i);
    case Type::Null:
        return QString();
    default:
        // Double and Blob cells go through QVariant's own string conversion.
        return value(column, row).toString();
    }
}

qint64 QueryResult::number(int column, int row) const {
    const Cell& c = cell(column, row);
    switch (c.type) {
    case Type::Integer:
        return c.i;
    case Type::Null:
        return 0;
    default:
        // Text, Double and Blob go through QVariant::toLongLong, so a text that is not a number
        // reads as 0.
        return value(column, row).toLongLong();
    }
}

QByteArrayView QueryResult::textBytes(int column, int row) const {
    const Cell& c = cell(column, row);
    if (c.type != Type::Text)
        return {};
    // The view points into m_bytes and holds only while the result lives and nothing more is
    // appended, since an append can move the buffer.
    return QByteArrayView(m_bytes.data() + c.s.offset, qsizetype(c.s.length));
}

QString QueryResult::text(const QString& column, int row) const {
    return text(checkedIndex(column), row);
}

qint64 QueryResult::number(const QString& column, int row) const {
    return number(checkedIndex(column), row);
}

void QueryResult::appendNull(int column) {
    // Cell{} zeroes the whole union, so members that go unset hold no leftover bytes.
    Cell c{};
    c.type = Type::Null;
    m_columns[size_t(column)].push_back(c);
}

void QueryResult::appendInteger(int column, qint64 v) {
    Cell c{};
    c.i = v;
    c.type = Type::Integer;
    m_columns[size_t(column)].push_back(c);
}

void QueryResult::appendDouble(int column, double v) {
    Cell c{};
    c.d = v;
    c.type = Type::Double;
    m_columns[size_t(column)].push_back(c);
}

void QueryResult::appendBytes(int column, const void* data, int bytes, Type type) {
    Cell c{};
    // The offset is taken before the insert, so it is where these bytes begin; after a first
    // 5-byte text, the next text or blob cell gets offset 5.
    c.s.offset = quint32(m_bytes.size());
    c.s.length = quint32(bytes);
    c.type = type;
    const char* p = static_cast<const char*>(data);
    m_bytes.insert(m_bytes.end(), p, p + bytes);
    m_columns[size_t(column)].push_back(c);
}

void QueryResult::appendText(int column, const char* utf8, int bytes) {
    appendBytes(column, utf8, bytes, Type::Text);
}

void QueryResult::appendBlob(int column, const void* data, int bytes) {
    appendBytes(column, data, bytes, Type::Blob);
}

} // namespace kestrova

#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace kestrova {

class Database;

// The collection formats as described by the schema source (resources/schema/collection.schema).
struct SchemaColumn {
    enum class Type { Long, Short, Flag, Text };
    QString name;
    Type type = Type::Text;
    int length = 255; // text only
    bool key = false;

    QString sqlType() const; // the declared type in the file: INTEGER, SMALLINT, BIT, VARCHAR(n)
};

struct SchemaTable {
    QString name;
    QList<SchemaColumn> columns;
    const SchemaColumn* column(const QString& name) const;
};

struct SchemaRow {
    QString table;
    QList<QPair<QString, QVariant>> values;
};

struct SchemaFormat {
    QString version;
    QList<SchemaTable> tables;
    QList<QPair<QString, QString>> indexes; // table, column
    QList<SchemaRow> rows;

    const SchemaTable* table(const QString& name) const;
    QString createTableSql(const SchemaTable& table) const;
    // Creates every table, index and row in an empty database, in one transaction.
    void build(Database& db) const;
};

namespace Schema {
// Parses schema source text; throws KestrovaError with the line number on a malformed line.
QList<SchemaFormat> parse(const QString& text);
// The formats of the built-in schema source.
const QList<SchemaFormat>& formats();
const SchemaFormat& format(const QString& version);
// The current format, "v2.7.7".
const SchemaFormat& current();
// Writes a new template file from a format: built next to the target, then renamed over it.
void writeTemplate(const SchemaFormat& format, const QString& path);
} // namespace Schema

} // namespace kestrova

/*
 * Parses a line-oriented schema source into formats, each holding tables with typed columns,
 * single-column indexes and seed rows, and turns a format into SQL. parse is the only producer of
 * these structures; build runs their SQL in one transaction, formats loads and parses the built-in
 * resource once, and writeTemplate builds a fresh database file from a format. A malformed line
 * ends parsing with a KestrovaError that carries its line number.
 */
#include "store/Schema.h"

#include "store/AtomicFile.h"
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/Version.h"

#include <QFile>
#include <QRegularExpression>

namespace kestrova {

namespace {

const QString kSource = QStringLiteral("Schema");

// Every parse error passes through here, so each message starts with the line number.
[[noreturn]] void fail(int line, const QString& why) {
    throw KestrovaError(ErrorNumber::Database, QStringLiteral("Schema source line %1: %2").arg(line).arg(why),
                        kSource);
}

// Splits a line into words; "quoted text" stays one word (quotes kept, "" inside is one quote).
QStringList tokenize(const QString& line, int lineNo) {
    // Example: 'title="A ""b"" c" key' gives two words, 'title="A "b" c"' and 'key'; the doubled
    // quote collapses to one and the outer quotes stay for parseValue. any marks a started word,
    // so an empty "" still yields a word.
    QStringList out;
    QString cur;
    bool inQuote = false, any = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inQuote) {
            if (c == u'"') {
                if (i + 1 < line.size() && line[i + 1] == u'"') {
                    cur += u'"';
                    ++i;
                } else {
                    inQuote = false;
                    cur += u'"';
                }
            } else {
                cur += c;
            }
        } else if (c == u'"') {
            inQuote = true;
            any = true;
            cur += u'"';
        } else if (c.isSpace()) {
            if (any)
                out << cur;
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    // A quote still open at the end of the line fails rather than taking the rest of the line as
    // text.
    if (inQuote)
        fail(lineNo, QStringLiteral("unterminated text"));
    if (any)
        out << cur;
    return out;
}

QVariant parseValue(const QString& raw, int lineNo) {
    // The size check keeps a lone quote from counting as quoted text; inner doubled quotes were
    // already collapsed by tokenize.
    if (raw.startsWith(u'"') && raw.endsWith(u'"') && raw.size() >= 2)
        return raw.mid(1, raw.size() - 2);
    bool ok = false;
    // Anything unquoted must be a whole integer such as 42 or -1, kept as qlonglong.
    const qlonglong v = raw.toLongLong(&ok);
    if (!ok)
        fail(lineNo, QStringLiteral("value is neither a number nor quoted text: ") + raw);
    return v;
}

} // namespace

QString SchemaColumn::sqlType() const {
    switch (type) {
    case Type::Long:
        return QStringLiteral("INTEGER");
    case Type::Short:
        return QStringLiteral("SMALLINT");
    case Type::Flag:
        return QStringLiteral("BIT");
    case Type::Text:
        break;
    }
    // Text columns, reached by falling through, use their length, 255 unless the source gave one.
    return QStringLiteral("VARCHAR(%1)").arg(length);
}

const SchemaColumn* SchemaTable::column(const QString& n) const {
    for (const SchemaColumn& c : columns) {
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const SchemaTable* SchemaFormat::table(const QString& n) const {
    for (const SchemaTable& t : tables) {
        if (t.name.compare(n, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

QString SchemaFormat::createTableSql(const SchemaTable& t) const {
    QStringList defs;
    // Example: "id long key" gives "id" INTEGER PRIMARY KEY, "name text 40" gives "name"
    // VARCHAR(40) DEFAULT '' COLLATE NOCASE, and "count short" gives "count" SMALLINT DEFAULT 0; a
    // key text column gets the default and NOCASE as well.
    for (const SchemaColumn& c : t.columns) {
        QString def = QStringLiteral("\"%1\" %2").arg(c.name, c.sqlType());
        if (c.key)
            def += QStringLiteral(" PRIMARY KEY");
        if (c.type == SchemaColumn::Type::Text)
            def += QStringLiteral(" DEFAULT '' COLLATE NOCASE");
        else if (!c.key)
            def += QStringLiteral(" DEFAULT 0");
        defs << def;
    }
    return QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(t.name, defs.join(QStringLiteral(", ")));
}

void SchemaFormat::build(Database& db) const {
    // Tables come first, then indexes, then rows, since indexes and inserts name tables that must
    // already exist.
    Transaction tx(db);
    for (const SchemaTable& t : tables)
        db.executeScript(createTableSql(t));
    for (const auto& [table, column] : indexes) {
        // Index names follow ix_<table>_<column>, for example ix_items_name.
        db.executeScript(QStringLiteral("CREATE INDEX \"ix_%1_%2\" ON \"%1\" (\"%2\")").arg(table, column));
    }
    for (const SchemaRow& r : rows) {
        QStringList cols, marks;
        QVariantList values;
        for (const auto& [c, v] : r.values) {
            cols << QStringLiteral("\"%1\"").arg(c);
            marks << QStringLiteral("?");
            values << v;
        }
        // Values are bound as parameters in column order, so quoted text from the source never
        // becomes part of the SQL.
        db.execute(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                       .arg(r.table, cols.join(u','), marks.join(u',')),
                   values);
    }
    // Commit is reached only when every statement before it succeeded.
    tx.commit();
}

namespace {

// "name=value ..." after "row <table>": each column must be one of the table's.
SchemaRow parseRow(const SchemaTable& table, const QStringList& w, int lineNo) {
    // The table name is kept as written on the line, which may differ in case from its declaration
    // because lookups ignore case.
    SchemaRow row{w[1], {}};
    for (int k = 2; k < w.size(); ++k) {
        const qsizetype eq = w[k].indexOf(u'=');
        // eq is -1 without an '=' and 0 for an empty name, and both fail; the value is everything
        // after the first '=', so it may itself contain '='.
        if (eq <= 0 || !table.column(w[k].left(eq)))
            fail(lineNo, QStringLiteral("unknown column in: ") + w[k]);
        row.values.append({w[k].left(eq), parseValue(w[k].mid(eq + 1), lineNo)});
    }
    return row;
}

// "<name> long|short|flag|text [length] [key]".
SchemaColumn parseColumn(const QStringList& w, int lineNo) {
    SchemaColumn c;
    c.name = w[0];
    const QString& type = w[1];
    int next = 2;
    if (type == u"long")
        c.type = SchemaColumn::Type::Long;
    else if (type == u"short")
        c.type = SchemaColumn::Type::Short;
    else if (type == u"flag")
        c.type = SchemaColumn::Type::Flag;
    else if (type == u"text") {
        c.type = SchemaColumn::Type::Text;
        bool ok = false;
        // A length is taken only when the third word is an integer; "text key" keeps 255 and still
        // sets key.
        if (w.size() > 2 && (w[2].toInt(&ok), ok)) {
            c.length = w[2].toInt();
            next = 3;
        }
    } else
        fail(lineNo, QStringLiteral("unknown type: ") + type);
    // Every remaining word must be key; a length after a number type, as in "long 10", fails.
    for (; next < w.size(); ++next) {
        if (w[next] == u"key")
            c.key = true;
        else
            fail(lineNo, QStringLiteral("unknown word: ") + w[next]);
    }
    return c;
}

} // namespace

QList<SchemaFormat> Schema::parse(const QString& text) {
    // Static, so the pattern is compiled once across calls.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QList<SchemaFormat> formats;
    SchemaTable* table = nullptr;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        // Trimming also drops the carriage return that a CRLF source leaves at each line end.
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The trimmed line is not empty and starts with a non-space character, so w has at least
        // one word.
        const QStringList w = tokenize(line, lineNo);
        const QString& verb = w[0];
        if (verb == u"format") {
            if (w.size() != 2)
                fail(lineNo, QStringLiteral("format needs a version"));
            // Later lines attach to the last format; a new format line closes the open table.
            formats.append(SchemaFormat{w[1], {}, {}, {}});
            table = nullptr;
            continue;
        }
        if (formats.isEmpty())
            fail(lineNo, QStringLiteral("no format line before: ") + line);
        SchemaFormat& f = formats.last();
        if (verb == u"table") {
            if (w.size() != 2 || !identifier.match(w[1]).hasMatch())
                fail(lineNo, QStringLiteral("table needs one name"));
            if (f.table(w[1]))
                fail(lineNo, QStringLiteral("table named twice: ") + w[1]);
            f.tables.append(SchemaTable{w[1], {}});
            // table points into f.tables; it is taken right after the append, and only column
            // lines, which never touch f.tables, use it.
            table = &f.tables.last();
        } else if (verb == u"index") {
            if (w.size() != 3 || !f.table(w[1]) || !f.table(w[1])->column(w[2]))
                fail(lineNo, QStringLiteral("index needs a known table and column"));
            f.indexes.append({w[1], w[2]});
            // After an index or row line, column lines are refused until the next table line.
            table = nullptr;
        } else if (verb == u"row") {
            if (w.size() < 2 || !f.table(w[1]))
                fail(lineNo, QStringLiteral("row needs a known table"));
            f.rows.append(parseRow(*f.table(w[1]), w, lineNo));
            table = nullptr;
        } else {
            // Any other first word is a column name; verbs match case-sensitively, so a column
            // cannot be called format, table, index or row.
            if (!table)
                fail(lineNo, QStringLiteral("column outside a table: ") + line);
            if (!identifier.match(verb).hasMatch() || w.size() < 2)
                fail(lineNo, QStringLiteral("a column needs a name and a type"));
            if (table->column(verb))
                fail(lineNo, QStringLiteral("column named twice: ") + verb);
            table->columns.append(parseColumn(w, lineNo));
        }
    }
    return formats;
}

const QList<SchemaFormat>& Schema::formats() {
    // Loaded on the first call only; if the resource is missing or parsing throws, the static
    // stays unset and the next call tries again.
    static const QList<SchemaFormat> all = [] {
        QFile f(QStringLiteral(":/kestrova/schema/collection.schema"));
        if (!f.open(QIODevice::ReadOnly))
            throw KestrovaError(ErrorNumber::FileNotFound, QStringLiteral("The schema source is missing."),
                                kSource);
        return parse(QString::fromUtf8(f.readAll()));
    }();
    return all;
}

const SchemaFormat& Schema::format(const QString& version) {
    for (const SchemaFormat& f : formats()) {
        // The first format whose version string is exactly equal wins.
        if (f.version == version)
            return f;
    }
    throw KestrovaError(ErrorNumber::Database, QStringLiteral("No schema for version ") + version, kSource);
}

const SchemaFormat& Schema::current() {
    return format(Version::current());
}

void Schema::writeTemplate(const SchemaFormat& format, const QString& path) {
    AtomicFile::writeWith(path, [&format](const QString& tempPath) {
        // Runs against the temporary path; the database is closed before the lambda returns, so
        // the file is complete when writeWith carries on.
        Database db;
        Database::Options o;
        o.create = true;
        o.exclusive = false;
        db.open(tempPath, o);
        format.build(db);
        // VACUUM after the build rewrites the file in compact form.
        db.executeScript(QStringLiteral("VACUUM"));
        db.close();
    });
}

} // namespace kestrova

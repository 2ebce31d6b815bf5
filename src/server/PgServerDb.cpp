/*
 * Runs the service store's SQL on PostgreSQL through one libpq connection. Each statement text is
 * translated once, prepared under a generated name and cached. run binds the parameters as text or
 * binary bytea and executes them. execute reads the affected row count, and query converts each
 * cell by its column type into a QueryResult. Transactions nest by depth: depth 1 is BEGIN, COMMIT
 * or ROLLBACK, deeper ones are savepoints, and an open transaction keeps a lost connection from
 * being reset.
 */
#include "server/PgServerDb.h"

#include "store/KestrovaError.h"

#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace kestrova {

namespace {

// Built-in PostgreSQL type OIDs, matched against PQftype to choose how a text-format cell is
// converted.
constexpr Oid kByteaOid = 17;
constexpr Oid kBoolOid = 16;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

const QString kSource = QStringLiteral("PostgreSQL");

[[noreturn]] void fail(const QString& what, const QString& sql = QString()) {
    throw KestrovaError(ErrorNumber::Database, sql.isEmpty() ? what : what + QStringLiteral(" in: ") + sql,
                        kSource);
}

// Clears a PGresult on every path, including when fail throws while the result is held.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

void appendCell(QueryResult& out, const PGresult* r, int row, int c) {
    if (PQgetisnull(r, row, c))
        return out.appendNull(c);
    const char* v = PQgetvalue(r, row, c);
    const int len = PQgetlength(r, row, c);
    switch (PQftype(r, c)) {
    case kInt8Oid:
    case kInt4Oid:
    case kInt2Oid:
    case kOidOid:
        // Integer types arrive as decimal text and are parsed; booleans arrive as "t" or "f" and
        // become 1 or 0.
        return out.appendInteger(c, QByteArray::fromRawData(v, len).toLongLong());
    case kBoolOid:
        return out.appendInteger(c, v[0] == 't' ? 1 : 0);
    case kFloat4Oid:
    case kFloat8Oid:
        return out.appendDouble(c, QByteArray::fromRawData(v, len).toDouble());
    // A numeric that parses as a whole qint64 stays an integer, so "12" gives 12, while "12.50" or
    // a value too large for qint64 becomes a double.
    case kNumericOid: {
        const QByteArray n = QByteArray::fromRawData(v, len);
        bool whole = false;
        const qint64 i = n.toLongLong(&whole);
        return whole ? out.appendInteger(c, i) : out.appendDouble(c, n.toDouble());
    }
    case kByteaOid: {
        // Results are requested in text format, so bytea arrives escaped; it is unescaped into a
        // libpq buffer that is freed once appendBlob returns.
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &size);
        if (!bytes)
            fail(QStringLiteral("Out of memory reading a blob"));
        out.appendBlob(c, bytes, int(size));
        PQfreemem(bytes);
        return;
    }
    // Every other type, dates and text included, is passed on as its text bytes.
    default:
        return out.appendText(c, v, len);
    }
}

} // namespace

struct PgServerDb::Result {
    ResultPtr r;
};

namespace {

// True when the address carries a password, which anyone may read in the process list.
bool hasPassword(const QByteArray& address) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(address.constData(), &error);
    PQfreemem(error);
    bool found = false;
    // If parsing fails, options is null and the loop does nothing, so the address counts as having
    // no password and is left for PQconnectdb to reject.
    for (PQconninfoOption* o = options; o && o->keyword; ++o)
        found = found || (QByteArrayView(o->keyword) == "password" && o->val && *o->val);
    PQconninfoFree(options);
    return found;
}

} // namespace

PgServerDb::PgServerDb(const QString& address) {
    if (hasPassword(address.toUtf8()))
        throw KestrovaError(
            ErrorNumber::NoConnection,
            QStringLiteral("The PostgreSQL address must not carry the password (the process "
                           "list shows it): keep it in ~/.pgpass or the file PGPASSFILE names"),
            kSource);
    m_conn = PQconnectdb(address.toUtf8().constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString why = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        PQfinish(m_conn);
        m_conn = nullptr;
        // The address may carry a password: it is not repeated here.
        throw KestrovaError(ErrorNumber::NoConnection, QStringLiteral("Cannot reach PostgreSQL: ") + why,
                            kSource);
    }
    // Server notices are discarded instead of being written to stderr, which is libpq's default.
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    // All text is sent with toUtf8 and read with fromUtf8, so the session must use UTF-8 whatever
    // the server's default.
    simple(QStringLiteral("SET client_encoding = 'UTF8'"));
}

PgServerDb::~PgServerDb() {
    PQfinish(m_conn);
}

QString PgServerDb::translate(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 16);
    // n numbers the placeholders in order of appearance, and a "?" inside single or double quotes
    // is left alone: "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2".
    int n = 0;
    QChar quote;
    for (const QChar ch : sql) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
        } else if (ch == u'?') {
            out += u'$' + QString::number(++n);
            continue;
        }
        out += ch;
    }
    return out.replace(QLatin1String(" COLLATE NOCASE"), QString(), Qt::CaseInsensitive);
}

void PgServerDb::reconnectIfLost() {
    // A restarted database server: outside a transaction nothing is lost by starting afresh.
    if (PQstatus(m_conn) == CONNECTION_OK || m_inTransaction)
        return;
    PQreset(m_conn);
    // Prepared statements belong to the lost session, so the cache is emptied and each statement
    // is prepared again on its next use.
    m_statements.clear();
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw KestrovaError(ErrorNumber::NoConnection,
                            QStringLiteral("Lost PostgreSQL: ") + QString::fromUtf8(PQerrorMessage(m_conn)),
                            kSource);
}

QByteArray PgServerDb::prepared(const QString& sql) {
    const auto it = m_statements.constFind(sql);
    if (it != m_statements.cend())
        return *it;
    // Names follow the cache size, k1, k2 and so on, and restart at k1 after a reset empties the
    // cache.
    const QByteArray name = "k" + QByteArray::number(m_statements.size() + 1);
    // No parameter types are given, so the server infers them from the statement.
    ResultPtr r(PQprepare(m_conn, name.constData(), translate(sql).toUtf8().constData(), 0, nullptr));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        fail(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed(), sql);
    m_statements.insert(sql, name);
    return name;
}

PgServerDb::Result PgServerDb::run(const QString& sql, const QVariantList& params) {
    reconnectIfLost();
    const QByteArray name = prepared(sql);
    const int n = int(params.size());
    std::vector<QByteArray> values;
    values.resize(size_t(n));
    std::vector<const char*> pointers(size_t(n), nullptr);
    std::vector<int> lengths(size_t(n), 0), formats(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const QVariant& v = params[i];
        if (v.isNull())
            continue;
        const auto k = size_t(i);
        // Byte arrays go in binary format so that their bytes need no escaping; every other value
        // goes as text, with booleans as "1" or "0".
        if (v.typeId() == QMetaType::QByteArray) {
            values[k] = v.toByteArray();
            formats[k] = 1; // bytea, binary
        } else if (v.typeId() == QMetaType::Bool) {
            values[k] = v.toBool() ? "1" : "0";
        } else {
            values[k] = v.toString().toUtf8();
        }
        pointers[k] = values[k].constData();
        lengths[k] = int(values[k].size());
    }
    // The final 0 requests text-format results, which appendCell expects.
    Result out{ResultPtr(
        PQexecPrepared(m_conn, name.constData(), n, pointers.data(), lengths.data(), formats.data(), 0))};
    const ExecStatusType status = PQresultStatus(out.r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(QString::fromUtf8(PQresultErrorMessage(out.r.get())).trimmed(), sql);
    return out;
}

int PgServerDb::execute(const QString& sql, const QVariantList& params) {
    const Result r = run(sql, params);
    // PQcmdTuples is empty for commands that report no row count, and toInt reads that as 0.
    return QByteArray(PQcmdTuples(r.r.get())).toInt();
}

QueryResult PgServerDb::query(const QString& sql, const QVariantList& params) {
    const Result res = run(sql, params);
    const PGresult* r = res.r.get();
    const int columns = PQnfields(r), rows = PQntuples(r);
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names << QString::fromUtf8(PQfname(r, c));
    QueryResult out(names);
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns; ++c)
            appendCell(out, r, row, c);
    }
    return out;
}

void PgServerDb::simple(const QString& sql) {
    reconnectIfLost();
    // Unlike a prepared statement, PQexec accepts several statements separated by semicolons,
    // which executeScript and the savepoint rollback rely on.
    ResultPtr r(PQexec(m_conn, sql.toUtf8().constData()));
    const ExecStatusType status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(QString::fromUtf8(PQresultErrorMessage(r.get())).trimmed(), sql.left(200));
}

void PgServerDb::executeScript(const QString& sql) {
    simple(sql);
}

bool PgServerDb::tableExists(const QString& table) {
    // PostgreSQL stores unquoted table names in lower case, so the name is lowered before it is
    // compared.
    return !query(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = "
                                 "current_schema() AND table_name = lower(?)"),
                  {table})
                .isEmpty();
}

void PgServerDb::syncIds(const QString& table) {
    // The table name comes from the caller's code, never from a request; it is still quoted.
    const QByteArray name = table.toUtf8();
    char* escaped = PQescapeIdentifier(m_conn, name.constData(), size_t(name.size()));
    if (!escaped)
        fail(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    const QString quoted = QString::fromUtf8(escaped);
    PQfreemem(escaped);
    // With false as the last argument, the next id handed out is the value itself: a max id of 120
    // gives 121, and an empty table gives 1.
    query(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, 'id'), coalesce((SELECT max(id) FROM ") +
              quoted + QStringLiteral("), 0) + 1, false)"),
          {table});
}

void PgServerDb::begin(int depth) {
    if (depth == 1) {
        simple(QStringLiteral("BEGIN"));
        m_inTransaction = true;
    } else {
        simple(QStringLiteral("SAVEPOINT s%1").arg(depth));
    }
}

void PgServerDb::commit(int depth) {
    if (depth == 1) {
        // The flag is cleared before COMMIT, so even if COMMIT throws, the next call may reset a
        // lost connection.
        m_inTransaction = false;
        simple(QStringLiteral("COMMIT"));
    } else {
        simple(QStringLiteral("RELEASE SAVEPOINT s%1").arg(depth));
    }
}

void PgServerDb::rollback(int depth) {
    if (depth == 1) {
        m_inTransaction = false;
        simple(QStringLiteral("ROLLBACK"));
    } else {
        // Rolling back to a savepoint keeps it, so it is also released and none is left behind at
        // this depth.
        simple(QStringLiteral("ROLLBACK TO SAVEPOINT s%1; RELEASE SAVEPOINT s%1").arg(depth));
    }
}

} // namespace kestrova

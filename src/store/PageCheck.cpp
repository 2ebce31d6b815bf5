#include "store/PageCheck.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <optional>
#include <sqlite3.h>

namespace kestrova {

namespace {

// A writer's commit takes milliseconds; the check waits that long for it.
constexpr int kBusyWaitMs = 1000;
constexpr int kProblemLines = 5;

QByteArray quoted(const QByteArray& name) {
    return '"' + QByteArray(name).replace('"', "\"\"") + '"';
}

QByteArray literal(const QByteArray& text) {
    return '\'' + QByteArray(text).replace('\'', "''") + '\'';
}

quint64 mix(quint64 x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// The sum of a keyed hash of each row's values. Addition does not care about order, so a table and
// its index give the same sum exactly when they hold the same rows (but for a chance of 2^-64). The
// key is new for each check, so no file can be made to pass it.
void rowSumStep(sqlite3_context* context, int count, sqlite3_value** values) {
    auto* sum = static_cast<quint64*>(sqlite3_aggregate_context(context, sizeof(quint64)));
    if (!sum) {
        sqlite3_result_error_nomem(context);
        return;
    }
    quint64 h = *static_cast<const quint64*>(sqlite3_user_data(context));
    for (int i = 0; i < count; ++i) {
        sqlite3_value* v = values[i];
        const int type = sqlite3_value_type(v);
        quint64 x = 0;
        if (type == SQLITE_INTEGER) {
            x = quint64(sqlite3_value_int64(v));
        } else if (type == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(v);
            std::memcpy(&x, &d, sizeof x);
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const void* data =
                type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
            x = qHashBits(data, size_t(sqlite3_value_bytes(v)), size_t(h));
        }
        h = mix(h ^ mix(x ^ (quint64(type) * 0x9e3779b97f4a7c15ULL)));
    }
    *sum += mix(h);
}

void rowSumFinal(sqlite3_context* context) {
    const auto* sum = static_cast<quint64*>(sqlite3_aggregate_context(context, 0));
    sqlite3_result_int64(context, sum ? qint64(*sum) : 0);
}

QList<QByteArray> column(sqlite3* db, const QByteArray& sql, const QByteArray& name) {
    QList<QByteArray> out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out.append(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
    }
    sqlite3_finalize(stmt);
    return out;
}

// For a rowid table whose indexes are all on plain columns, neither unique nor partial: one statement
// for each index that compares its entries with the table's rows, both read in storage order. That
// is what the engine's full check proves, without its lookup of every row in every index, which on a
// large table costs several times as much. Empty for anything else: the engine's own check then.
std::optional<QList<QByteArray>> indexMatches(sqlite3* db, const QByteArray& table) {
    // A key on the row id column would be read from the row id an index entry ends with, not the key.
    static const QByteArray needsEngine =
        "SELECT 1 FROM pragma_table_list WHERE schema='main' AND name=?1 AND (wr OR type<>'table') "
        "UNION ALL SELECT 1 FROM pragma_table_info(?1) WHERE name='rowid' COLLATE NOCASE "
        "UNION ALL SELECT 1 FROM pragma_index_list(?1) AS l, pragma_index_xinfo(l.name) AS x "
        "WHERE x.key AND (l.\"unique\" OR l.partial OR x.cid<0 OR x.name COLLATE NOCASE IN (SELECT name "
        "FROM pragma_table_info(?1) WHERE pk AND upper(type)='INTEGER' AND "
        "(SELECT count(*) FROM pragma_table_info(?1) WHERE pk)=1))";
    if (!column(db, needsEngine, table).isEmpty())
        return std::nullopt;
    QList<QByteArray> out;
    for (const QByteArray& index : column(db, "SELECT name FROM pragma_index_list(?1)", table)) {
        QByteArray values;
        for (const QByteArray& name :
             column(db, "SELECT name FROM pragma_index_xinfo(?1) WHERE key ORDER BY seqno", index))
            values += quoted(name) + ',';
        values += "rowid";
        const QByteArray rows =
            "(SELECT count(*) || ' ' || kestrova_rowsum(" + values + ") FROM " + quoted(table);
        out.append("SELECT CASE WHEN " + rows + " NOT INDEXED) IS " + rows + " INDEXED BY " + quoted(index) +
                   ") THEN 'ok' ELSE " + literal("index " + index + " does not match table " + table) +
                   " END");
    }
    return out;
}

} // namespace

PageCheck::PageCheck(const QString& path, QList<QByteArray> statements, qint64 mapBytes)
    : m_path(path), m_statements(std::move(statements)), m_mapBytes(mapBytes),
      m_key(QRandomGenerator::system()->generate64()) {
    for (auto& t : m_threads)
        t = std::thread([this] { work(); });
}

QString PageCheck::result() {
    // A third checker only pays where a third core is.
    if (m_next < m_statements.size() && std::thread::hardware_concurrency() > m_threads.size())
        work();
    for (auto& t : m_threads) {
        if (t.joinable())
            t.join();
    }
    return m_problem;
}

void PageCheck::work() {
    sqlite3* db = nullptr;
    struct Close {
        sqlite3*& db;
        ~Close() { sqlite3_close_v2(db); }
    } close{db};
    if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        report(QString::fromUtf8(sqlite3_errmsg(db)));
        return;
    }
    sqlite3_busy_timeout(db, kBusyWaitMs);
    sqlite3_create_function_v2(db, "kestrova_rowsum", -1, SQLITE_UTF8, &m_key, nullptr, rowSumStep,
                               rowSumFinal, nullptr);
    if (m_mapBytes > 0)
        sqlite3_exec(db, QByteArray("PRAGMA mmap_size=" + QByteArray::number(m_mapBytes)).constData(),
                     nullptr, nullptr, nullptr);
    for (int i = m_next++; i < m_statements.size(); i = m_next++) {
        const QString answer = run(db, m_statements[i]);
        if (answer != u"ok") {
            report(answer);
            return;
        }
    }
}

void PageCheck::report(const QString& problem) {
    const std::lock_guard lock(m_mutex);
    if (m_problem.isEmpty())
        m_problem = problem;
    // No one needs the rest once a problem is known.
    m_next = int(m_statements.size());
}

QString PageCheck::run(sqlite3* db, const QByteArray& statement) {
    sqlite3_stmt* stmt = nullptr;
    QStringList lines;
    int rc = sqlite3_prepare_v2(db, statement.constData(), -1, &stmt, nullptr);
    while (rc == SQLITE_OK && lines.size() < kProblemLines) {
        const int step = sqlite3_step(stmt);
        if (step == SQLITE_ROW)
            lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        else
            rc = step == SQLITE_DONE ? SQLITE_DONE : step;
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        lines << QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return lines.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db)) : lines.join(u'\n');
}

QList<QByteArray> PageCheck::tablesBySize(sqlite3* db) {
    QList<QPair<qint64, QByteArray>> sized;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type='table'", -1, &stmt, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            sized.append({0, QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))});
    }
    sqlite3_finalize(stmt);
    for (auto& [rows, name] : sized) {
        const QByteArray sql = "SELECT max(rowid) FROM " + quoted(name);
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            rows = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    std::stable_sort(sized.begin(), sized.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<QByteArray> out;
    for (const auto& entry : sized)
        out.append(entry.second);
    return out;
}

QList<QByteArray> PageCheck::quickChecks(const QList<QByteArray>& tables) {
    QList<QByteArray> out{"PRAGMA quick_check(" + quoted("sqlite_schema") + ')'};
    for (const QByteArray& t : tables)
        out.append("PRAGMA quick_check(" + quoted(t) + ')');
    return out;
}

QList<QByteArray> PageCheck::integrityChecks(sqlite3* db) {
    // The page accounting of the whole file (free list, pages used twice or never) and the order of
    // every table and index: the longest statement, so it goes first.
    QList<QByteArray> out{"PRAGMA quick_check"};
    for (const QByteArray& table : tablesBySize(db)) {
        if (const auto matches = indexMatches(db, table))
            out += *matches;
        else
            out.append("PRAGMA integrity_check(" + quoted(table) + ')');
    }
    return out;
}

} // namespace kestrova

#include "store/PageCheck.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <sqlite3.h>

namespace kestrova {

namespace {

// A writer's commit takes milliseconds; the check waits that long for it.
constexpr int kBusyWaitMs = 1000;
constexpr int kProblemLines = 5;

QByteArray quoted(const QByteArray& name) {
    return '"' + QByteArray(name).replace('"', "\"\"") + '"';
}

} // namespace

PageCheck::PageCheck(const QString& path, QList<QByteArray> statements, qint64 mapBytes)
    : m_path(path), m_statements(std::move(statements)), m_mapBytes(mapBytes) {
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

QList<QByteArray> PageCheck::integrityChecks(const QList<QByteArray>& tables) {
    QList<QByteArray> out;
    for (const QByteArray& t : tables)
        out.append("PRAGMA integrity_check(" + quoted(t) + ')');
    // A check of some tables leaves out the free list and the pages no table owns: the whole file's
    // quick check looks at those, beside the largest table.
    out.insert(std::min<qsizetype>(1, out.size()), QByteArrayLiteral("PRAGMA quick_check"));
    return out;
}

} // namespace kestrova

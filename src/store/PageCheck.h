#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <atomic>
#include <mutex>
#include <thread>

struct sqlite3;

namespace kestrova {

// Checks of a database file on two threads of their own: each check is one statement
// from a shared list, taken in order (the costly ones first), while the caller goes on with other
// work; result() then helps with what is left where a core is free.
class PageCheck {
public:
    // mapBytes: read the file through a memory map of this size (0: through the page cache). Only for
    // a file no other program can shorten meanwhile.
    PageCheck(const QString& path, QList<QByteArray> statements, qint64 mapBytes = 0);
    ~PageCheck() { result(); }
    PageCheck(const PageCheck&) = delete;
    PageCheck& operator=(const PageCheck&) = delete;

    // Empty when every statement answered "ok"; else the first problem lines the engine gave.
    QString result();

    // The file's tables, the ones with most rows first (the last row id is a cheap measure).
    static QList<QByteArray> tablesBySize(sqlite3* db);
    // The pages of each table and its indexes and of the schema table: the engine's quick check.
    static QList<QByteArray> quickChecks(const QList<QByteArray>& tables);
    // What the engine's full check proves, split: the whole file's quick check, then each index
    // against its table, the largest tables first.
    static QList<QByteArray> integrityChecks(sqlite3* db);
    // Runs one check statement on a connection: "ok", or up to five lines of what it found.
    static QString run(sqlite3* db, const QByteArray& statement);

private:
    void work();
    void report(const QString& problem);

    const QString m_path;
    const QList<QByteArray> m_statements;
    const qint64 m_mapBytes;
    quint64 m_key; // of the row sums that compare an index with its table
    std::atomic<int> m_next{0};
    std::mutex m_mutex;
    QString m_problem;
    std::array<std::thread, 2> m_threads;
};

} // namespace kestrova

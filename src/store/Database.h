#pragma once

#include "store/QueryResult.h"

#include <QString>
#include <QVariantList>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrova {

class QueryCursor;

// The one wrapper over a collection database. Values are always bound parameters ("?"), SQL text
// comes only from fixed identifiers. Accepts the Jet forms "DELETE * FROM" and "SELECT TOP n".
// Text comparison and LIKE fold case for every letter, not only ASCII.
class Database {
public:
    struct Options {
        bool create = false;   // create the file when missing (template builder only)
        bool exclusive = true; // hold the file so no other process can use it
        bool scratch = false;  // a working copy: trade durability for speed
        bool readOnly = false;
        bool wal = false;   // write-ahead log: readers and one writer in several processes
        int busyWaitMs = 0; // how long a statement waits for another process's lock
    };

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Throws KestrovaError; a file that is not a database fails here, not on first use.
    void open(const QString& path, const Options& options);
    void open(const QString& path) { open(path, Options{}); }
    void close();
    bool isOpen() const;
    const QString& path() const { return m_path; }

    // Runs one statement; returns the number of rows it changed.
    int execute(const QString& sql, const QVariantList& params = {});
    QueryResult query(const QString& sql, const QVariantList& params = {});
    // The rows one at a time, none of them kept: for work that must not hold a whole result.
    QueryCursor cursor(const QString& sql, const QVariantList& params = {});
    // First column of the first row; a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Runs several statements without parameters (schema text).
    void executeScript(const QString& sql);

    bool tableExists(const QString& table);
    QStringList tables();
    QStringList columns(const QString& table);

    // Jet dialect to SQLite: "DELETE * FROM" and "SELECT [DISTINCT] TOP n".
    static QString translateJet(const QString& sql);

    sqlite3* handle() const;

private:
    friend class Transaction;
    friend class QueryCursor;
    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_path;
};

// All or nothing: rolls back unless commit() was called. Nests (savepoints).
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    QString m_name;
    bool m_done = false;
};

// A forward-only walk over a query's rows. It has a statement of its own, so several may be open at
// once (and beside other queries); it must not outlive the database's connection.
class QueryCursor {
public:
    QueryCursor(QueryCursor&& other) noexcept;
    QueryCursor& operator=(QueryCursor&&) = delete;
    ~QueryCursor();

    // Steps to the next row; false after the last. Throws KestrovaError on a database error.
    bool next();
    int columnCount() const;
    bool isNull(int column) const;
    bool isInteger(int column) const;
    // Null reads as the empty text or 0, as in QueryResult.
    QString text(int column) const;
    qint64 number(int column) const;
    // The UTF-8 bytes of a text cell, valid until the next step; empty for any other cell.
    QByteArrayView textBytes(int column) const;

private:
    friend class Database;
    QueryCursor(Database& db, sqlite3_stmt* stmt, QString sql)
        : m_db(&db), m_stmt(stmt), m_sql(std::move(sql)) {}

    Database* m_db;
    sqlite3_stmt* m_stmt;
    QString m_sql;
};

} // namespace kestrova

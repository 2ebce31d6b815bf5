#pragma once

#include "store/QueryResult.h"

#include <QString>
#include <QVariantList>
#include <memory>

namespace kestrova {

// The server's storage connection: SQLite (a file) or PostgreSQL (a shared server), behind the same
// few calls. SQL is written once with "?" parameters, always bound; each implementation takes care
// of its dialect (placeholders, case folding of logins, blobs, nested transactions).
class ServerDb {
public:
    enum class Kind { Sqlite, Postgres };

    virtual ~ServerDb() = default;
    virtual Kind kind() const = 0;

    // Runs one statement; returns the number of rows it changed.
    virtual int execute(const QString& sql, const QVariantList& params = {}) = 0;
    virtual QueryResult query(const QString& sql, const QVariantList& params = {}) = 0;
    // First column of the first row; a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Several statements without parameters (schema text).
    virtual void executeScript(const QString& sql) = 0;
    virtual bool tableExists(const QString& table) = 0;
    // After rows were added with ids of their own: new rows get ids after the largest.
    virtual void syncIds(const QString& table) { Q_UNUSED(table) }

    // Opens "sqlite:PATH", "postgresql://..." (or "postgres://...") or, for anything else, the
    // "kestrova-server.db" file in that data folder. Throws KestrovaError.
    static std::unique_ptr<ServerDb> open(const QString& location);

private:
    friend class ServerTransaction;
    // Nesting: the outermost level is the transaction, inner levels are savepoints.
    virtual void begin(int depth) = 0;
    virtual void commit(int depth) = 0;
    virtual void rollback(int depth) = 0;
    int m_depth = 0;
};

// All or nothing: rolls back unless commit() was called. Nests.
class ServerTransaction {
public:
    explicit ServerTransaction(ServerDb& db);
    ~ServerTransaction();
    ServerTransaction(const ServerTransaction&) = delete;
    ServerTransaction& operator=(const ServerTransaction&) = delete;
    void commit();

private:
    ServerDb& m_db;
    int m_level;
    bool m_done = false;
};

} // namespace kestrova

#pragma once

#include "server/ServerDb.h"

#include <QHash>

struct pg_conn;

namespace kestrova {

// PostgreSQL through libpq: one connection, statements prepared once and kept. "?" becomes $n,
// "COLLATE NOCASE" is dropped (logins and addresses are citext columns there), blobs travel as
// bytea in binary.
class PgServerDb final : public ServerDb {
public:
    // A libpq connection address ("postgresql://..."). Throws KestrovaError.
    explicit PgServerDb(const QString& address);
    ~PgServerDb() override;

    Kind kind() const override { return Kind::Postgres; }
    int execute(const QString& sql, const QVariantList& params) override;
    QueryResult query(const QString& sql, const QVariantList& params) override;
    void executeScript(const QString& sql) override;
    bool tableExists(const QString& table) override;
    void syncIds(const QString& table) override;

    // The statement as PostgreSQL reads it: numbered placeholders, no SQLite collation.
    static QString translate(const QString& sql);

private:
    void begin(int depth) override;
    void commit(int depth) override;
    void rollback(int depth) override;
    struct Result;
    Result run(const QString& sql, const QVariantList& params);
    void simple(const QString& sql);
    QByteArray prepared(const QString& sql);
    void reconnectIfLost();

    pg_conn* m_conn = nullptr;
    QHash<QString, QByteArray> m_statements;
    bool m_inTransaction = false;
};

} // namespace kestrova

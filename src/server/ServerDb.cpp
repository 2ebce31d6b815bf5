/*
 * Builds the server's storage connection from a location string and runs nested transactions over
 * it. ServerDb::open picks PostgreSQL for a postgres URL, a SQLite file for "sqlite:PATH", and
 * otherwise a fixed file inside a data folder it creates. ServerTransaction keeps its level in the
 * database's shared m_depth: each transaction takes the level after the current depth, and commit
 * or the destructor sets the depth back below it, so transactions must end in the reverse order of
 * their start.
 */
#include "server/ServerDb.h"

#include "server/PgServerDb.h"

#include "store/Database.h"
#include "store/KestrovaError.h"

#include <QDir>
#include <QFileInfo>

namespace kestrova {

namespace {

// The embedded default: one file in WAL mode, shared with the admin commands of the same folder.
class SqliteServerDb final : public ServerDb {
public:
    explicit SqliteServerDb(const QString& file) {
        // The server and its admin commands share the file: WAL, and a wait for the other's lock.
        Database::Options options;
        options.create = true;
        options.exclusive = false;
        options.wal = true;
        options.busyWaitMs = 5000;
        m_db.open(file, options);
    }
    Kind kind() const override { return Kind::Sqlite; }
    int execute(const QString& sql, const QVariantList& params) override { return m_db.execute(sql, params); }
    QueryResult query(const QString& sql, const QVariantList& params) override {
        return m_db.query(sql, params);
    }
    void executeScript(const QString& sql) override { m_db.executeScript(sql); }
    bool tableExists(const QString& table) override { return m_db.tableExists(table); }

private:
    // Every level, the outermost too, is a SAVEPOINT: outside a transaction SQLite starts one with
    // it, and releasing the outermost savepoint commits.
    void begin(int depth) override { m_db.execute(QStringLiteral("SAVEPOINT s%1").arg(depth)); }
    void commit(int depth) override { m_db.execute(QStringLiteral("RELEASE s%1").arg(depth)); }
    // ROLLBACK TO undoes the work but keeps the savepoint open, so RELEASE must follow to close
    // the level.
    void rollback(int depth) override {
        m_db.execute(QStringLiteral("ROLLBACK TO s%1").arg(depth));
        m_db.execute(QStringLiteral("RELEASE s%1").arg(depth));
    }

    Database m_db;
};

} // namespace

QVariant ServerDb::scalar(const QString& sql, const QVariantList& params) {
    const QueryResult r = query(sql, params);
    return r.isEmpty() ? QVariant() : r.value(0, 0);
}

std::unique_ptr<ServerDb> ServerDb::open(const QString& location) {
    if (location.startsWith(QLatin1String("postgresql://")) ||
        location.startsWith(QLatin1String("postgres://")))
        return std::make_unique<PgServerDb>(location);
    if (location.startsWith(QLatin1String("sqlite:"))) {
        // Strips the seven characters of "sqlite:", so "sqlite:data/k.db" opens "data/k.db"; only
        // the file's folder must exist, since the file itself is created.
        const QString file = location.mid(7);
        if (file.isEmpty() || !QFileInfo(file).absoluteDir().exists())
            throw KestrovaError(ErrorNumber::PathFileAccess, QStringLiteral("No folder for ") + location,
                                QStringLiteral("ServerDb"));
        return std::make_unique<SqliteServerDb>(file);
    }
    if (!QDir().mkpath(location))
        throw KestrovaError(ErrorNumber::PathFileAccess, QStringLiteral("Cannot create ") + location,
                            QStringLiteral("ServerDb"));
    return std::make_unique<SqliteServerDb>(QDir(location).filePath(QStringLiteral("kestrova-server.db")));
}

ServerTransaction::ServerTransaction(ServerDb& db) : m_db(db), m_level(db.m_depth + 1) {
    m_db.begin(m_level);
    m_db.m_depth = m_level;
}

// The depth goes back before the rollback so it stays right even when the rollback throws; the
// exception is swallowed because a destructor may run during unwinding.
ServerTransaction::~ServerTransaction() {
    if (m_done)
        return;
    m_db.m_depth = m_level - 1;
    try {
        m_db.rollback(m_level);
    } catch (...) {
    }
}

// If the backend's commit throws, m_done stays false and the destructor still rolls this level
// back.
void ServerTransaction::commit() {
    if (m_done)
        return;
    m_db.commit(m_level);
    m_done = true;
    m_db.m_depth = m_level - 1;
}

} // namespace kestrova

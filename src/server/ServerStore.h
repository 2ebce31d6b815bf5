#pragma once

#include "server/ServerDb.h"

#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace kestrova {

// The server's data: one SQLite file in WAL mode or a PostgreSQL database shared by several server
// processes, reached only through this class. Each caller holds a connection of its own while it
// works (the handlers run on several threads): the one connection of a SQLite file, or one of a pool
// on PostgreSQL. Password hashing is done by the callers outside the lease.
// Everything a request needs lives in the database, so any process can answer any request.
class ServerStore {
public:
    // Titles and names are also kept case-folded, so a part search is a plain substring test.
    static QString fold(const QString& text) { return text.toCaseFolded(); }

    static constexpr int kSchemaVersion = 3;

    // Opens, and on first start creates or migrates, the storage of ServerDb::open(location): a data
    // folder, "sqlite:PATH" or "postgresql://...". Throws KestrovaError.
    explicit ServerStore(const QString& location);

    struct User {
        qint64 id = 0;
        QString login, name, email;
        QByteArray passwordHash, uid;
        bool activated = false, supporter = false;
    };

    std::optional<User> userByLogin(const QString& login);
    QList<User> usersByEmail(const QString& email);
    // The account of a user code ("uid=").
    std::optional<User> userByCode(const QByteArray& uid);
    // Returns the new id; the login must be free.
    qint64 addUser(const QString& login, const QByteArray& passwordHash, const QString& name,
                   const QString& email, bool activated);
    void updateRegistration(qint64 id, const QByteArray& passwordHash, const QString& name);
    bool setActivated(const QString& login, bool on);
    bool setSupporter(const QString& login, bool on);
    bool setPassword(const QString& login, const QByteArray& passwordHash);
    // A discarded movie (a duplicate) is no longer offered for sending data.
    bool setDiscarded(qint64 movieId, bool on);

    QByteArray openSession(qint64 userId, qint64 lifetimeSeconds);
    // The user of a live session.
    std::optional<qint64> sessionUser(const QByteArray& sid);
    int expireSessions();

    // Failed logins per address within a window, counted for every server process alike.
    bool loginBlocked(const QString& address, qint64 windowSeconds, int limit);
    void noteFailedLogin(const QString& address, qint64 windowSeconds);

    QString meta(const QString& key, const QString& fallback = QString());
    void setMeta(const QString& key, const QString& value);

    // A connection for the calling thread until the lease ends; db() and every call of the store
    // use it meanwhile. Waits while all connections are leased.
    class Lease {
    public:
        explicit Lease(ServerStore& store);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

    private:
        ServerStore& m_store;
        ServerDb* m_db;
        ServerStore* m_outerStore; // an enclosing lease of the same thread, if any
        ServerDb* m_outerDb;
    };
    Lease lock() { return Lease(*this); }
    ServerDb& db();
    // Up to this many connections at once (PostgreSQL only; a SQLite file keeps its one).
    void setPoolSize(int connections);
    // Makes a title or alternative title of a movie findable by any part (inside a transaction).
    void indexTitle(qint64 movieId, const QString& text);
    // Indexes a movie's title and alternative titles afresh (inside a transaction).
    void reindexTitles(qint64 movieId);
    // The person of this name and IMDb id, added when missing.
    qint64 personId(const QString& name, const QString& imdb);
    // Ids of the movies with a title or alternative title holding the folded text (three letters or
    // more), in title order.
    QueryResult moviesWithTitlePart(const QString& foldedPart, int limit);

private:
    void prepareSchema();
    void createSchema();
    void migrate(int fromVersion);
    std::optional<User> readUser(const QString& where, const QVariantList& params);

    QString m_location;
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::vector<std::unique_ptr<ServerDb>> m_connections; // the first made and checked the schema
    std::vector<ServerDb*> m_idle;
    size_t m_poolSize = 1;
};

// Argon2id through libsodium; false when the library cannot start.
bool initPasswordHashing();
QByteArray hashPassword(const QByteArray& password);
bool verifyPassword(const QByteArray& hash, const QByteArray& password);

} // namespace kestrova

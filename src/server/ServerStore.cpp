/*
 * Keeps the server's users, sessions, login failures, title index and metadata in a ServerDb, and
 * hands its connections to threads. The constructor opens the first connection and, inside one
 * transaction, creates the schema or migrates it step by step to kSchemaVersion. A Lease takes an
 * idle connection, opening one more while the pool has room, and records it in thread-local
 * variables. db() returns that connection on the lease's thread and the first connection
 * otherwise, so every query method runs on whatever the calling thread leased.
 */
#include "server/ServerStore.h"

#include "server/ServerSchema.h"

#include "online/Encoders.h"
#include "online/Protocol.h"
#include "store/KestrovaError.h"
#include "store/Windows1252.h"

#include <QDateTime>
#include <algorithm>
#include <iterator>
#include <sodium.h>
#include <utility>

namespace kestrova {

namespace {

// The OWASP minimum for Argon2id (19 MiB, two passes): strong, yet a login stays in tens of ms.
constexpr unsigned long long kHashOps = 2;
constexpr size_t kHashMemory = 19u * 1024u * 1024u;

// Steps from each version to the next; a new data folder gets the first schema and every step.
const char* kMigrations[] = {
    // 1 -> 2: alternative titles with a stable id and a country; who added movies and UPCs; movies
    // taken out of the service.
    R"SQL(
CREATE TABLE movie_akas_new(id INTEGER PRIMARY KEY, movie_id INTEGER NOT NULL, name TEXT NOT NULL,
    name_fold TEXT NOT NULL, country_id INTEGER NOT NULL DEFAULT 0, user_id INTEGER);
INSERT INTO movie_akas_new(movie_id, name, name_fold) SELECT movie_id, name, name_fold FROM movie_akas ORDER BY rowid;
DROP TABLE movie_akas;
ALTER TABLE movie_akas_new RENAME TO movie_akas;
CREATE INDEX movie_akas_movie ON movie_akas(movie_id);
CREATE INDEX movie_akas_name ON movie_akas(name_fold);
ALTER TABLE movie_upcs ADD COLUMN user_id INTEGER;
ALTER TABLE movies ADD COLUMN discarded INTEGER NOT NULL DEFAULT 0;
-- Every upload of movie data: a new movie (added = 1) or a change.
CREATE TABLE movie_edits(movie_id INTEGER NOT NULL, user_id INTEGER NOT NULL, added INTEGER NOT NULL,
    time INTEGER NOT NULL);
CREATE INDEX movie_edits_user ON movie_edits(user_id);
)SQL",
    // 2 -> 3: failed logins kept with the data, so that every server process counts them alike.
    R"SQL(
CREATE TABLE login_failures(address TEXT PRIMARY KEY, failures INTEGER NOT NULL, since INTEGER NOT NULL);
CREATE INDEX login_failures_since ON login_failures(since);
)SQL",
};

// Seconds since the epoch: the time base of account creation, session expiry and login-failure
// windows.
qint64 now() {
    return QDateTime::currentSecsSinceEpoch();
}

// Unkeyed BLAKE2b of the session id at libsodium's default length, as lowercase hex; only this
// hash is stored, so the id itself never reaches the database.
QString sessionHash(const QByteArray& sid) {
    unsigned char h[crypto_generichash_BYTES];
    crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(sid.constData()),
                       size_t(sid.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(h), sizeof h).toHex());
}

} // namespace

// sodium_init returns 1 when libsodium was already started, so only a negative value means
// failure.
bool initPasswordHashing() {
    return sodium_init() >= 0;
}

// The result is the encoded string libsodium writes with its own salt and the cost parameters,
// ending at its NUL, so verification reads the costs from each stored hash.
QByteArray hashPassword(const QByteArray& password) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.constData(), password.size(), kHashOps, kHashMemory) != 0)
        throw KestrovaError(7, QStringLiteral("Password hashing failed"), QStringLiteral("ServerStore"));
    return QByteArray(out);
}

bool verifyPassword(const QByteArray& hash, const QByteArray& password) {
    if (hash.isEmpty())
        return false;
    return crypto_pwhash_str_verify(hash.constData(), password.constData(), password.size()) == 0;
}

namespace {
// The connection a thread leased, and from which store.
thread_local ServerStore* t_leaseStore = nullptr;
thread_local ServerDb* t_leaseDb = nullptr;
} // namespace

// With no lease yet, db() in prepareSchema and meta() falls back to this first connection. A
// version above kSchemaVersion is left untouched by prepareSchema and rejected here; a missing
// schema row reads as 0 and is rejected too.
ServerStore::ServerStore(const QString& location) : m_location(location) {
    m_connections.push_back(ServerDb::open(location));
    m_idle.push_back(m_connections.front().get());
    prepareSchema();
    const int version = meta(QStringLiteral("schema")).toInt();
    if (version != kSchemaVersion)
        throw KestrovaError(ErrorNumber::Database,
                            QStringLiteral("Unknown server data version %1 (this server knows %2)")
                                .arg(version)
                                .arg(kSchemaVersion),
                            QStringLiteral("ServerStore"));
}

// A connection is opened only when none is idle and the pool has room, and under the mutex so two
// threads cannot both grow it past m_poolSize; otherwise the wait blocks until a lease ends. The
// thread's enclosing lease is saved so that it is restored when this one ends.
ServerStore::Lease::Lease(ServerStore& store) : m_store(store) {
    std::unique_lock g(store.m_mutex);
    if (store.m_idle.empty() && store.m_connections.size() < store.m_poolSize) {
        store.m_connections.push_back(ServerDb::open(store.m_location));
        store.m_idle.push_back(store.m_connections.back().get());
    }
    store.m_released.wait(g, [&] { return !store.m_idle.empty(); });
    m_db = store.m_idle.back();
    store.m_idle.pop_back();
    m_outerStore = std::exchange(t_leaseStore, &store);
    m_outerDb = std::exchange(t_leaseDb, m_db);
}

// The thread-locals are restored before the connection goes back to the idle list; the waiting
// thread is woken after the mutex is released.
ServerStore::Lease::~Lease() {
    t_leaseStore = m_outerStore;
    t_leaseDb = m_outerDb;
    {
        std::lock_guard g(m_store.m_mutex);
        m_store.m_idle.push_back(m_db);
    }
    m_store.m_released.notify_one();
}

// t_leaseStore tells whether this thread holds a lease of this very store; without one the first
// connection is used.
ServerDb& ServerStore::db() {
    return t_leaseStore == this ? *t_leaseDb : *m_connections.front();
}

// On SQLite the pool stays at one connection; on PostgreSQL at least one, so setPoolSize(0) gives
// 1. Only the ceiling changes: connections open lazily in Lease.
void ServerStore::setPoolSize(int connections) {
    std::lock_guard g(m_mutex);
    if (m_connections.front()->kind() == ServerDb::Kind::Postgres)
        m_poolSize = size_t(std::max(1, connections));
}

// One transaction covers creation and migration, so a failure leaves no half-made schema. On
// PostgreSQL the advisory lock is held until this transaction ends, so a second process waits and
// then finds meta present.
void ServerStore::prepareSchema() {
    ServerTransaction t(db());
    // Processes starting together on one PostgreSQL database: one of them makes the tables.
    if (db().kind() == ServerDb::Kind::Postgres)
        db().query(QStringLiteral("SELECT pg_advisory_xact_lock(8274001)"));
    if (!db().tableExists(QStringLiteral("meta")))
        createSchema();
    const int found = meta(QStringLiteral("schema")).toInt();
    if (found >= 1 && found < kSchemaVersion)
        migrate(found);
    t.commit();
}

// The guest's password is hashed before any write. PostgreSQL gets the current schema and version
// at once; SQLite gets the first schema at version 1, which prepareSchema then migrates. addUser's
// transaction nests inside prepareSchema's.
void ServerStore::createSchema() {
    const QByteArray guestHash = hashPassword(Protocol::kGuestPassword);
    if (db().kind() == ServerDb::Kind::Postgres) {
        db().executeScript(QString::fromLatin1(kPostgresSchema));
        db().executeScript(QString::fromLatin1(kPostgresTitleIndex));
        setMeta(QStringLiteral("schema"), QString::number(kSchemaVersion));
    } else {
        db().executeScript(QString::fromLatin1(kFirstSchema));
        setMeta(QStringLiteral("schema"), QStringLiteral("1"));
    }
    addUser(QString::fromLatin1(Protocol::kGuestLogin), guestHash, QStringLiteral("Guest"), QString(), true);
}

void ServerStore::migrate(int fromVersion) {
    static_assert(std::size(kMigrations) == kSchemaVersion - 1);
    // PostgreSQL data starts at version 3; steps after it will be listed for it apart.
    if (db().kind() == ServerDb::Kind::Postgres)
        throw KestrovaError(ErrorNumber::Database,
                            QStringLiteral("Unknown server data version %1").arg(fromVersion),
                            QStringLiteral("ServerStore"));
    // Version v needs step v - 1: from 1 the loop runs steps 0 and 1, from 2 only step 1.
    for (int v = fromVersion; v < kSchemaVersion; ++v)
        db().executeScript(QString::fromLatin1(kMigrations[v - 1]));
    setMeta(QStringLiteral("schema"), QString::number(kSchemaVersion));
}

// The where text is appended after WHERE with its own ? parameters; only the first row is read, by
// the column order of the SELECT.
std::optional<ServerStore::User> ServerStore::readUser(const QString& where, const QVariantList& params) {
    const QueryResult r = db().query(
        QStringLiteral("SELECT id, login, name, email, pwhash, uid, activated, supporter FROM users WHERE ") +
            where,
        params);
    if (r.isEmpty())
        return std::nullopt;
    User u;
    u.id = r.number(0, 0);
    u.login = r.text(1, 0);
    u.name = r.text(2, 0);
    u.email = r.text(3, 0);
    u.passwordHash = r.text(4, 0).toLatin1();
    u.uid = r.text(5, 0).toLatin1();
    u.activated = r.number(6, 0) != 0;
    u.supporter = r.number(7, 0) != 0;
    return u;
}

std::optional<ServerStore::User> ServerStore::userByLogin(const QString& login) {
    return readUser(QStringLiteral("login = ?"), {login});
}

std::optional<ServerStore::User> ServerStore::userByCode(const QByteArray& uid) {
    return readUser(QStringLiteral("uid = ?"), {QString::fromLatin1(uid)});
}

// Logins are read first, then each user in full by login, in id order; a login whose lookup finds
// nothing is skipped.
QList<ServerStore::User> ServerStore::usersByEmail(const QString& email) {
    QList<User> users;
    const QueryResult r = db().query(
        QStringLiteral("SELECT login FROM users WHERE email = ? COLLATE NOCASE ORDER BY id"), {email});
    for (int i = 0; i < r.rowCount(); ++i) {
        if (auto u = userByLogin(r.text(0, i)))
            users.append(*u);
    }
    return users;
}

// The uid is made from the id, which exists only after the insert, so the row is read back by
// login and updated; the transaction keeps a user from being left without a uid.
qint64 ServerStore::addUser(const QString& login, const QByteArray& passwordHash, const QString& name,
                            const QString& email, bool activated) {
    ServerTransaction t(db());
    db().execute(QStringLiteral("INSERT INTO users(login, pwhash, name, email, activated, created) "
                                "VALUES(?, ?, ?, ?, ?, ?)"),
                 {login, QString::fromLatin1(passwordHash), name, email, activated ? 1 : 0, now()});
    const qint64 id =
        db().scalar(QStringLiteral("SELECT id FROM users WHERE login = ?"), {login}).toLongLong();
    db().execute(QStringLiteral("UPDATE users SET uid = ? WHERE id = ?"),
                 {QString::fromLatin1(Online::EncodeUserID(qint32(id))), id});
    t.commit();
    return id;
}

void ServerStore::updateRegistration(qint64 id, const QByteArray& passwordHash, const QString& name) {
    db().execute(QStringLiteral("UPDATE users SET pwhash = ?, name = ? WHERE id = ?"),
                 {QString::fromLatin1(passwordHash), name, id});
}

// Each of these setters returns whether a row matched and was updated.
bool ServerStore::setActivated(const QString& login, bool on) {
    return db().execute(QStringLiteral("UPDATE users SET activated = ? WHERE login = ?"),
                        {on ? 1 : 0, login}) > 0;
}

bool ServerStore::setSupporter(const QString& login, bool on) {
    return db().execute(QStringLiteral("UPDATE users SET supporter = ? WHERE login = ?"),
                        {on ? 1 : 0, login}) > 0;
}

bool ServerStore::setPassword(const QString& login, const QByteArray& passwordHash) {
    return db().execute(QStringLiteral("UPDATE users SET pwhash = ? WHERE login = ?"),
                        {QString::fromLatin1(passwordHash), login}) > 0;
}

bool ServerStore::setDiscarded(qint64 movieId, bool on) {
    return db().execute(QStringLiteral("UPDATE movies SET discarded = ? WHERE id = ?"),
                        {on ? 1 : 0, movieId}) > 0;
}

// 24 random bytes become a 48-character hex id for the client; expired sessions are swept on each
// open. Example: a lifetime of 3600 at time 1000 gives expires 4600, live while the time is below
// 4600.
QByteArray ServerStore::openSession(qint64 userId, qint64 lifetimeSeconds) {
    unsigned char raw[24];
    randombytes_buf(raw, sizeof raw);
    const QByteArray sid = QByteArray(reinterpret_cast<const char*>(raw), sizeof raw).toHex();
    const qint64 t = now();
    db().execute(QStringLiteral("DELETE FROM sessions WHERE expires <= ?"), {t});
    db().execute(QStringLiteral("INSERT INTO sessions(sid_hash, user_id, expires) VALUES(?, ?, ?)"),
                 {sessionHash(sid), userId, t + lifetimeSeconds});
    return sid;
}

// Expired rows are not deleted here, only not matched.
std::optional<qint64> ServerStore::sessionUser(const QByteArray& sid) {
    const QVariant v =
        db().scalar(QStringLiteral("SELECT user_id FROM sessions WHERE sid_hash = ? AND expires > ?"),
                    {sessionHash(sid), now()});
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

// Deletes every session, live ones too, and returns how many there were.
int ServerStore::expireSessions() {
    return db().execute(QStringLiteral("DELETE FROM sessions"));
}

void ServerStore::indexTitle(qint64 movieId, const QString& text) {
    db().execute(QStringLiteral("INSERT INTO title_index(text, movie_id) VALUES(?, ?)"),
                 {fold(text), movieId});
}

// Old entries go first so a reindex adds no duplicates; alternative titles equal to the title are
// left out for the same reason, and DISTINCT keeps repeated names to one entry.
void ServerStore::reindexTitles(qint64 movieId) {
    db().execute(QStringLiteral("DELETE FROM title_index WHERE movie_id = ?"), {movieId});
    const QString title =
        db().scalar(QStringLiteral("SELECT title FROM movies WHERE id = ?"), {movieId}).toString();
    indexTitle(movieId, title);
    const QueryResult akas =
        db().query(QStringLiteral("SELECT DISTINCT name FROM movie_akas WHERE movie_id = ? AND name <> ?"),
                   {movieId, title});
    for (int i = 0; i < akas.rowCount(); ++i)
        indexTitle(movieId, akas.text(0, i));
}

// Matches on the exact name and IMDb id together; otherwise inserts and takes the new id from
// RETURNING.
qint64 ServerStore::personId(const QString& name, const QString& imdb) {
    const QVariant id =
        db().scalar(QStringLiteral("SELECT id FROM people WHERE name = ? AND imdb = ?"), {name, imdb});
    if (!id.isNull())
        return id.toLongLong();
    return db()
        .scalar(QStringLiteral("INSERT INTO people(name, name_fold, imdb) VALUES(?, ?, ?) RETURNING id"),
                {name, fold(name), imdb})
        .toLongLong();
}

// Ordering by id after title keeps equal titles in a fixed order.
QueryResult ServerStore::moviesWithTitlePart(const QString& foldedPart, int limit) {
    const QString tail = QStringLiteral(") ORDER BY m.title, m.id LIMIT ") + QString::number(limit);
    if (db().kind() == ServerDb::Kind::Postgres) {
        // A LIKE pattern of the literal text, answered by the trigram index.
        QString pattern = foldedPart;
        // Backslash is escaped first so the escapes added for % and _ are not doubled: "100%"
        // becomes the pattern "%100\%%".
        pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        return db().query(QStringLiteral("SELECT m.id FROM movies m WHERE m.id IN (SELECT movie_id FROM "
                                         "title_index WHERE text LIKE ? ESCAPE '\\'") +
                              tail,
                          {QLatin1Char('%') + pattern + QLatin1Char('%')});
    }
    // FTS5 reads the text as one quoted phrase, with inner quotes doubled: ab"c becomes "ab""c";
    // the trigram tokenizer then matches it anywhere inside an indexed title.
    const QString phrase = QLatin1Char('"') +
                           QString(foldedPart).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                           QLatin1Char('"');
    return db().query(
        QStringLiteral("SELECT m.id FROM movies m WHERE m.id IN (SELECT movie_id FROM title_index "
                       "WHERE title_index MATCH ?") +
            tail,
        {phrase});
}

// No row, or one whose window began earlier, gives a null that reads as 0 failures. Example:
// window 900, limit 5, a row since 1000 with 5 failures at time 1800: 1000 ≥ 900, so the address
// is blocked.
bool ServerStore::loginBlocked(const QString& address, qint64 windowSeconds, int limit) {
    return db().scalar(QStringLiteral("SELECT failures FROM login_failures WHERE address = ? AND since >= ?"),
                       {address, now() - windowSeconds})
               .toLongLong() >= limit;
}

void ServerStore::noteFailedLogin(const QString& address, qint64 windowSeconds) {
    const qint64 t = now(), start = t - windowSeconds;
    ServerTransaction tr(db());
    // A count older than the window starts again at one; old counts go, so a scan of many
    // addresses leaves no lasting trace.
    db().execute(QStringLiteral("DELETE FROM login_failures WHERE since < ?"), {start});
    // The window runs from the first failure: a live row keeps its since and only its count grows.
    // With a 600 s window, failures at 0 and 100 count 2; at 700 the row since 0 is removed and
    // the count starts again at 1 since 700.
    db().execute(QStringLiteral("INSERT INTO login_failures(address, failures, since) VALUES(?, 1, ?) "
                                "ON CONFLICT(address) DO UPDATE SET failures = login_failures.failures + 1"),
                 {address, t});
    tr.commit();
}

QString ServerStore::meta(const QString& key, const QString& fallback) {
    const QVariant v = db().scalar(QStringLiteral("SELECT value FROM meta WHERE key = ?"), {key});
    return v.isNull() ? fallback : v.toString();
}

void ServerStore::setMeta(const QString& key, const QString& value) {
    db().execute(QStringLiteral("INSERT INTO meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET "
                                "value = excluded.value"),
                 {key, value});
}

} // namespace kestrova

/*
 * Serves the collection backup endpoints: a supporter uploads a backup file in numbered parts,
 * checks what is stored and downloads it again part by part. Each request first resolves its
 * account through backupUser, either by login and password or by user code plus live session. The
 * endpoints then require an activated account, and supporters only for file transfer. Uploaded
 * parts are written as pending rows in backup_parts and become the stored backup only when the
 * final part arrives with the right count and total size. The backups table keeps the part count
 * and size that the check endpoint reports.
 */
#include "server/Answers.h"
#include "server/ServiceHandlers.h"

#include "online/Protocol.h"

namespace kestrova {

using namespace Answers;
using namespace Protocol;

namespace {

// Reads a query value as a whole number after trimming spaces; an absent, empty or non-numeric
// value gives nothing, so callers can refuse it.
std::optional<qint64> number(const Request& req, const char* name) {
    bool ok = false;
    const qint64 v = QString::fromStdString(req.get_param_value(name)).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

} // namespace

std::optional<ServerStore::User> ServiceHandlers::backupUser(const Request& req, bool codeAlone) {
    if (req.has_param("login")) {
        if (loginBlocked(req.remote_addr))
            return std::nullopt;
        std::optional<ServerStore::User> user;
        {
            // The lock is held only for the lookup, so the password check below runs while other
            // requests can use the store.
            auto lock = m_store.lock();
            user = m_store.userByLogin(param(req, "login"));
        }
        if (!user ||
            !verifyPassword(user->passwordHash, QByteArray::fromStdString(req.get_param_value("pw")))) {
            // A wrong password and an unknown login are both counted against the address, which
            // feeds loginBlocked.
            noteFailedLogin(req.remote_addr);
            return std::nullopt;
        }
        // Activation is not checked here; each endpoint checks it on the returned user.
        return user;
    }
    const QByteArray uid = QByteArray::fromStdString(req.get_param_value("uid"));
    // writer takes the store lock itself, so this path locks the store again only after it
    // returns.
    if (!codeAlone && !writer(req))
        return std::nullopt;
    auto lock = m_store.lock();
    return m_store.userByCode(uid);
}

void ServiceHandlers::installBackupEndpoints(httplib::Server& server) {
    server.Get(Path::CheckSupporter, handler(&ServiceHandlers::onCheckSupporter));
    server.Get(Path::CheckBackup, handler(&ServiceHandlers::onCheckBackup));
    server.Get(Path::GetFile, handler(&ServiceHandlers::onGetFile));
    server.Post(Path::UploadFile, handler(&ServiceHandlers::onUploadFile));
}

void ServiceHandlers::onCheckSupporter(const Request& req, Response& res) {
    // The supporter check accepts the user code without a session or password.
    const auto user = backupUser(req, true);
    if (!user || !user->activated)
        return answerText(res, "NOTFOUND");
    answerText(res, user->supporter ? "1" : "0");
}

void ServiceHandlers::onCheckBackup(const Request& req, Response& res) {
    const auto user = backupUser(req);
    if (!user || !user->activated)
        return answerText(res, "INVALID");
    auto lock = m_store.lock();
    const QueryResult r =
        m_store.db().query(QStringLiteral("SELECT parts, size FROM backups WHERE user_id = ?"), {user->id});
    if (r.isEmpty())
        return answerText(res, "0");
    // Answers "parts-size", e.g. a backup of 3 parts and 250000 bytes gives "3-250000"; "0" means
    // no backup is stored.
    answerText(res, QByteArray::number(r.number(0, 0)) + '-' + QByteArray::number(r.number(1, 0)));
}

void ServiceHandlers::onGetFile(const Request& req, Response& res) {
    const auto part = number(req, "part");
    if (!part || req.get_param_value("type") != "KSB")
        return badRequest(res);
    const auto user = backupUser(req);
    if (!user || !user->activated || !user->supporter) {
        res.status = 403;
        return;
    }
    auto lock = m_store.lock();
    const QueryResult r = m_store.db().query(
        QStringLiteral("SELECT data FROM backup_parts WHERE user_id = ? AND pending = 0 AND part = ?"),
        {user->id, *part});
    if (r.isEmpty()) {
        res.status = 404;
        return;
    }
    // One byte ahead of the part, which the client drops.
    res.set_content("x" + r.value(0, 0).toByteArray().toStdString(), "application/octet-stream");
}

// Parts arrive in order, each with an "x" after it; part 1 starts a new upload, the final part
// (final=1 for a single part, -1 for the last of several) replaces the stored backup when every
// part is there and their bytes add up to the announced size.
void ServiceHandlers::onUploadFile(const Request& req, Response& res) {
    const auto part = number(req, "part");
    const auto final = number(req, "final");
    const auto size = number(req, "size");
    // The part number is bounded by the announced size: with parts of 100 bytes, a size of 250
    // allows parts 1 to 3. The body is one part plus the trailing "x".
    if (!part || !final || !size || req.get_param_value("type") != "KSB" || *size <= 0 ||
        *size > kBackupMaxBytes || *part < 1 || *part > *size / kBackupPartBytes + 1 || req.body.empty() ||
        req.body.back() != 'x' || req.body.size() > size_t(kBackupPartBytes) + 1)
        return badRequest(res);
    const auto user = backupUser(req);
    if (!user || !user->activated || !user->supporter) {
        res.status = 403;
        return;
    }
    // The trailing "x" is dropped before storing, so the stored length counts only the part's own
    // bytes.
    const QByteArray data = QByteArray::fromStdString(req.body).chopped(1);
    auto lock = m_store.lock();
    ServerDb& db = m_store.db();
    ServerTransaction t(db);
    // Part 1 clears any half-finished pending upload of this user, so an abandoned upload cannot
    // leak parts into a new one.
    if (*part == 1)
        db.execute(QStringLiteral("DELETE FROM backup_parts WHERE user_id = ? AND pending = 1"), {user->id});
    db.execute(QStringLiteral("INSERT INTO backup_parts(user_id, part, pending, data) VALUES(?, ?, 1, ?) ON "
                              "CONFLICT(user_id, pending, "
                              "part) DO UPDATE SET data = excluded.data"),
               {user->id, *part, data});
    // Any non-zero final value finishes the upload.
    if (*final != 0) {
        const QueryResult r = db.query(
            QStringLiteral(
                "SELECT count(*), sum(length(data)) FROM backup_parts WHERE user_id = ? AND pending = 1 "
                "AND part <= ?"),
            {user->id, *part});
        // Parts are unique per user and number from 1, so a count equal to the final part number
        // means every part from 1 up to it is present; the byte sum must equal the announced size.
        if (r.number(0, 0) != *part || r.number(1, 0) != *size) {
            db.execute(QStringLiteral("DELETE FROM backup_parts WHERE user_id = ? AND pending = 1"),
                       {user->id});
            // The pending rows are deleted and committed before the 400, so the next attempt
            // starts from an empty upload.
            t.commit();
            return badRequest(res);
        }
        // The old committed backup is removed before the pending rows take its place, all in the
        // one transaction.
        db.execute(QStringLiteral("DELETE FROM backup_parts WHERE user_id = ? AND pending = 0"), {user->id});
        db.execute(QStringLiteral("UPDATE backup_parts SET pending = 0 WHERE user_id = ?"), {user->id});
        db.execute(
            QStringLiteral("INSERT INTO backups(user_id, parts, size) VALUES(?, ?, ?) ON CONFLICT(user_id) "
                           "DO UPDATE SET parts = excluded.parts, size = excluded.size"),
            {user->id, *part, *size});
    }
    t.commit();
    answerText(res, "1");
}

} // namespace kestrova

/*
 * Serves cover images and their thumbnails per movie and accepts uploads of them. Each image row
 * belongs to a movie and a position and holds the full picture plus up to two small versions
 * (mini1, mini2). Reads look rows up by image id or by movie and position, and answerPicture sends
 * the stored bytes with a type guessed from their first bytes. Uploads must look like a picture
 * and pass staleSession and then writer, which lives here and proves a write's user through a live
 * session. A small version can only be added by the user who uploaded the full picture.
 */
#include "server/Answers.h"
#include "server/ServiceHandlers.h"

#include "online/Protocol.h"

namespace kestrova {

using namespace Answers;
using namespace Protocol;

namespace {

// An absent, empty or non-numeric query value gives nothing.
std::optional<qint64> number(const Request& req, const char* name) {
    bool ok = false;
    const qint64 v = QString::fromStdString(req.get_param_value(name)).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// Only picture files are kept: JPEG, PNG, GIF or BMP by their first bytes.
const char* pictureType(const std::string& b) {
    if (b.size() >= 3 && b.compare(0, 3, "\xFF\xD8\xFF") == 0)
        return "image/jpeg";
    if (b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return "image/png";
    if (b.size() >= 6 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0))
        return "image/gif";
    if (b.size() >= 2 && b.compare(0, 2, "BM") == 0)
        return "image/bmp";
    // Anything else is refused for uploads and sent as plain bytes on reads.
    return nullptr;
}

void answerPicture(Response& res, const QueryResult& r) {
    // No row, or an empty column such as a small version never uploaded, answers 404.
    if (r.isEmpty() || r.isNull(0, 0)) {
        res.status = 404;
        return;
    }
    const QByteArray b = r.value(0, 0).toByteArray();
    const std::string bytes(b.data(), size_t(b.size()));
    const char* type = pictureType(bytes);
    res.set_content(bytes, type ? type : "application/octet-stream");
}

void forbidden(Response& res) {
    res.status = 403;
    res.set_content("Forbidden", "text/plain");
}

} // namespace

std::optional<qint64> ServiceHandlers::writer(const Request& req) {
    // A write names its user by code and proves it with that user's live session: the code alone
    // is no secret.
    const QByteArray uid = QByteArray::fromStdString(req.get_param_value("uid"));
    const QByteArray sid = QByteArray::fromStdString(req.get_param_value("sid"));
    // A write without "sid=" has no user.
    if (sid.isEmpty())
        return std::nullopt;
    auto lock = m_store.lock();
    const auto session = m_store.sessionUser(sid);
    if (!session)
        return std::nullopt;
    // The user code is optional; when given it must name the session's own activated account.
    if (!uid.isEmpty()) {
        const auto user = m_store.userByCode(uid);
        if (!user || user->id != *session || !user->activated)
            return std::nullopt;
    }
    return session;
}

void ServiceHandlers::installImageEndpoints(httplib::Server& server) {
    server.Get(Path::CheckThumb, handler(&ServiceHandlers::onCheckThumb));
    server.Get(Path::GetImage, handler(&ServiceHandlers::onGetImage));
    server.Get(Path::AvailableThumbs, handler(&ServiceHandlers::onAvailableThumbs));
    server.Get(Path::ThumbForMovie, handler(&ServiceHandlers::onThumbForMovie));
    server.Get(Path::ImageIdForMovie, handler(&ServiceHandlers::onImageIdForMovie));
    server.Post(Path::AddImage, handler(&ServiceHandlers::onAddImage));
    server.Post(Path::AddImageMini, handler(&ServiceHandlers::onAddImageMini));
}

void ServiceHandlers::onCheckThumb(const Request& req, Response& res) {
    const auto movie = number(req, "id");
    const bool anyPlace = !req.has_param("ix");
    // A non-numeric "ix" becomes -1, which matches no stored position since uploads refuse
    // negative places.
    const qint64 ix = anyPlace ? 0 : number(req, "ix").value_or(-1);
    auto lock = m_store.lock();
    const auto user = m_store.userByCode(QByteArray::fromStdString(req.get_param_value("uid")));
    // The user code is checked before the movie id, so an unknown user gets "INVALID" even for a
    // bad id.
    if (!user)
        return answerText(res, "INVALID");
    if (!user->activated)
        return answerText(res, "NOTACTIVATED");
    // With anyPlace the rows come by position, so the first row is the lowest position.
    if (!movie)
        return answerText(res, "NOTFOUND");
    // Without a place the movie's first image answers, wherever it stands.
    const QueryResult r =
        anyPlace ? m_store.db().query(
                       QStringLiteral("SELECT id, position FROM images WHERE movie_id = ? ORDER BY position"),
                       {*movie})
                 : m_store.db().query(
                       QStringLiteral("SELECT id, position FROM images WHERE movie_id = ? AND position = ?"),
                       {*movie, ix});
    if (r.isEmpty())
        return answerText(res, "NOTFOUND");
    // Answers "id##position", e.g. "17##2".
    answerText(res, QByteArray::number(r.number(0, 0)) + "##" + QByteArray::number(r.number(1, 0)));
}

void ServiceHandlers::onGetImage(const Request& req, Response& res) {
    const auto id = number(req, "id");
    if (!id)
        return badRequest(res);
    auto lock = m_store.lock();
    answerPicture(res, m_store.db().query(QStringLiteral("SELECT \"full\" FROM images WHERE id = ?"), {*id}));
}

void ServiceHandlers::onAvailableThumbs(const Request& req, Response& res) {
    const auto movie = number(req, "movid");
    if (!movie)
        return badRequest(res);
    auto lock = m_store.lock();
    const QueryResult r = m_store.db().query(
        QStringLiteral("SELECT position FROM images WHERE movie_id = ? ORDER BY position"), {*movie});
    QByteArray answer;
    for (int i = 0; i < r.rowCount(); ++i)
        answer += (i ? "," : "") + QByteArray::number(r.number(0, i));
    answerText(res, answer);
}

void ServiceHandlers::onThumbForMovie(const Request& req, Response& res) {
    const auto movie = number(req, "movid");
    const auto ix = number(req, "ix");
    const auto type = number(req, "type");
    if (!movie || !ix || !type || *type < 0 || *type > 2)
        return badRequest(res);
    // The column name is built only from the checked type, so the query can name one of three
    // columns: full, mini1 or mini2.
    const QString column = *type == 0 ? QStringLiteral("\"full\"") : QStringLiteral("mini%1").arg(*type);
    auto lock = m_store.lock();
    answerPicture(res,
                  m_store.db().query(QStringLiteral("SELECT ") + column +
                                         QStringLiteral(" FROM images WHERE movie_id = ? AND position = ?"),
                                     {*movie, *ix}));
}

void ServiceHandlers::onImageIdForMovie(const Request& req, Response& res) {
    const auto movie = number(req, "movid");
    const auto ix = number(req, "ix");
    if (!movie || !ix)
        return badRequest(res);
    auto lock = m_store.lock();
    const QVariant id = m_store.db().scalar(
        QStringLiteral("SELECT id FROM images WHERE movie_id = ? AND position = ?"), {*movie, *ix});
    if (id.isNull()) {
        res.status = 404;
        return;
    }
    answerText(res, QByteArray::number(id.toLongLong()));
}

void ServiceHandlers::onAddImage(const Request& req, Response& res) {
    const auto movie = number(req, "id");
    const auto ix = number(req, "ix");
    const auto size = number(req, "size");
    const auto width = number(req, "width");
    const auto height = number(req, "height");
    // The declared size, width and height are optional, but each one given must agree with the
    // body or stay within its limit.
    if (!movie || !ix || *ix < 0 || *ix >= kThumbsPerMovie || req.body.empty() ||
        req.body.size() > size_t(kThumbMaxBytes) || (size && *size != qint64(req.body.size())) ||
        (width && *width > kThumbMaxWidth) || (height && *height > kThumbMaxHeight) || !pictureType(req.body))
        return badRequest(res);
    // A stale session is answered with the no-connection marker before the writer check, so the
    // client logs in again and repeats instead of getting 403.
    if (staleSession(req))
        return answerText(res, Marker::NoConnection);
    const auto user = writer(req);
    if (!user)
        return forbidden(res);
    auto lock = m_store.lock();
    ServerDb& db = m_store.db();
    // An image can only be attached to a movie the service knows.
    if (!db.scalar(QStringLiteral("SELECT id FROM movies WHERE id = ?"), {*movie}).isValid())
        return badRequest(res);
    ServerTransaction t(db);
    // The old image at this place is removed in the same transaction, so a place holds one image
    // and the old small versions go with it.
    db.execute(QStringLiteral("DELETE FROM images WHERE movie_id = ? AND position = ?"), {*movie, *ix});
    db.execute(QStringLiteral("INSERT INTO images(movie_id, position, user_id, \"full\") VALUES(?, ?, ?, ?)"),
               {*movie, *ix, *user, QByteArray::fromStdString(req.body)});
    t.commit();
    answerText(res, "1");
}

void ServiceHandlers::onAddImageMini(const Request& req, Response& res) {
    const auto id = number(req, "id");
    const auto type = number(req, "type");
    // Type 1 or 2 selects the mini1 or mini2 column.
    if (!id || !type || (*type != 1 && *type != 2) || req.body.empty() ||
        req.body.size() > size_t(kThumbMaxBytes) || !pictureType(req.body))
        return badRequest(res);
    if (staleSession(req))
        return answerText(res, Marker::NoConnection);
    const auto user = writer(req);
    if (!user)
        return forbidden(res);
    auto lock = m_store.lock();
    // Only the uploader of the picture adds its small versions.
    const int changed = m_store.db().execute(
        QStringLiteral("UPDATE images SET mini%1 = ? WHERE id = ? AND user_id = ?").arg(*type),
        {QByteArray::fromStdString(req.body), *id, *user});
    // No changed row means either no such image or another uploader's image; both answer 403.
    if (changed == 0)
        return forbidden(res);
    answerText(res, "1");
}

} // namespace kestrova

/*
 * Fetches one thumbnail of a movie from the online service in two requests and stores it under
 * Thumbs, named by the movie id plus an extension read from the picture's own bytes. fetchAt first
 * asks the check path which image number a place, or the first picture, holds, and turns the
 * service's refusal words into user messages. It then downloads that image, caps its size, checks
 * that it decodes and writes it through AtomicFile. Every failure before the write leaves stored
 * false with a message. fileFor and existing build and probe the same paths.
 */
#include "online/ui/ThumbnailDownload.h"

#include "model/MovieImport.h"
#include "online/OnlineTransport.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "store/AtomicFile.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <algorithm>
#include <optional>

namespace kestrova {

namespace ThumbnailDownload {

namespace {

// A thumbnail is small; anything much larger is not one.
constexpr qint64 kMaxPictureBytes = 4 * Protocol::kThumbMaxBytes;

// Both limits scale from the transport defaults. A factor of 0.5 halves them, which the short text
// check uses, while the image download keeps 1.0.
OnlineTransport::Timeouts scaled(double factor) {
    OnlineTransport::Timeouts t = OnlineTransport::defaults();
    t.guardMs = int(t.guardMs * factor);
    t.transferMs = int(t.transferMs * factor);
    return t;
}

// True only for 1 to max ASCII digits. An empty id fails before the digit test.
bool allDigits(const QByteArray& s, int max) {
    return !s.isEmpty() && s.size() <= max &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The image id the check answers; a message instead when there is none to fetch.
std::optional<QByteArray> imageId(const QByteArray& answer, QString* message) {
    const QByteArray a = answer.trimmed();
    if (a == "INVALID")
        *message =
            QStringLiteral("Invalid ZEMAb user. Please use the ZEMAb User Manager to create a valid user.");
    else if (a == "NOTACTIVATED")
        *message = QStringLiteral("ZEMAb user not activated. Use the ZEMAb User Manager if you want to "
                                  "resend your activation link.");
    else if (a == "NOTFOUND")
        *message = QStringLiteral("No thumbnail found with that ZEMAb ID.\r\n\r\nPlease consider adding the "
                                  "missing thumbnail to ZEMAb.");
    // Any of the three refusals ends here, and so does a message that was already set on entry.
    if (!message->isEmpty())
        return std::nullopt;
    // The id is what stands before "##", e.g. "12345##x" gives "12345". With no "##", indexOf
    // gives -1 and left(-1) keeps the whole answer, which must then itself be one to nine digits.
    const QByteArray id = a.left(a.indexOf("##"));
    if (!allDigits(id, 9)) {
        *message = QStringLiteral("The online service answered with an invalid image number.");
        return std::nullopt;
    }
    return id;
}

std::optional<QByteArray> get(ServiceRequest& request, OnlineTransport::Kind kind, double factor,
                              QString* message) {
    // A url failure keeps whatever message request.url wrote. A transport failure copies
    // reply.error.
    const auto url = request.url(message);
    if (!url)
        return std::nullopt;
    const auto reply = OnlineTransport::get(*url, kind, scaled(factor));
    if (!reply.ok) {
        *message = reply.error;
        return std::nullopt;
    }
    return reply.body;
}

} // namespace

QString extensionOf(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The type comes from the bytes, not from any name, so the saved extension matches the
    // content.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    static const QHash<QByteArray, QString> known{{"bmp", QStringLiteral("bmp")},
                                                  {"gif", QStringLiteral("gif")},
                                                  {"jpeg", QStringLiteral("jpg")},
                                                  {"jpg", QStringLiteral("jpg")},
                                                  {"png", QStringLiteral("png")}};
    if (!known.contains(format))
        return QString();
    // The header size is checked before decoding. A picture over four times the thumbnail width or
    // height is refused without being read in full.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 4 * Protocol::kThumbMaxWidth ||
        size.height() > 4 * Protocol::kThumbMaxHeight)
        return QString();
    // A full decode must succeed, so a valid header followed by broken data still yields an empty
    // extension.
    if (reader.read().isNull())
        return QString();
    return known.value(format);
}

QString fileFor(const QString& onlineId, const QString& extension) {
    return QDir(Paths::inProgramFolder(QStringLiteral("Thumbs"))).filePath(onlineId + u'.' + extension);
}

QString existing(const QString& onlineId) {
    // Types are tried in this order and the first existing file wins, so a jpg hides a png of the
    // same movie.
    for (const char* ext : {"jpg", "png", "gif", "bmp"}) {
        const QString f = fileFor(onlineId, QString::fromLatin1(ext));
        if (QFile::exists(f))
            return f;
    }
    return QString();
}

namespace {

// The picture in place `index`, or the movie's first one without a place.
Result fetchAt(const QString& onlineId, std::optional<int> index, const QString& userCode) {
    Result out;
    // One message covers every refusal here, including a place outside 0 to kThumbsPerMovie-1.
    if (onlineId.size() != 7 || !MovieImport::isOnlineId(onlineId) ||
        (index && (*index < 0 || *index >= Protocol::kThumbsPerMovie))) {
        out.message = QStringLiteral("ZEMAb ID must be numeric");
        return out;
    }
    ServiceRequest check(Protocol::Path::CheckThumb);
    // The user code is percent-encoded for the query. The id is sent as is, since its length and
    // form were checked above.
    check.raw("uid", userCode.toLatin1().toPercentEncoding()).raw("id", onlineId.toLatin1());
    // fetchFirst sends no ix field at all.
    if (index)
        check.raw("ix", QByteArray::number(*index));
    const auto answer = get(check, OnlineTransport::Kind::Text, 0.5, &out.message);
    if (!answer)
        return out;
    const auto id = imageId(*answer, &out.message);
    if (!id)
        return out;
    ServiceRequest image(Protocol::Path::GetImage);
    image.raw("id", *id);
    const auto bytes = get(image, OnlineTransport::Kind::Bytes, 1.0, &out.message);
    if (!bytes)
        return out;
    // Bodies over the cap skip decoding and get the same not-a-picture message.
    const QString extension = bytes->size() <= kMaxPictureBytes ? extensionOf(*bytes) : QString();
    if (extension.isEmpty()) {
        out.message =
            QStringLiteral("The thumbnail from ZEMAb is not a picture of a known type; it was not stored.");
        return out;
    }
    // The folder is made on demand; mkpath also succeeds when it already exists.
    QDir().mkpath(Paths::inProgramFolder(QStringLiteral("Thumbs")));
    out.file = fileFor(onlineId, extension);
    // writeWith hands over a temporary file. A failed open or short write throws from the lambda,
    // so stored is set only when writeWith returns.
    AtomicFile::writeWith(out.file, [&](const QString& temp) {
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size())
            throw KestrovaError(75, QStringLiteral("The thumbnail could not be written."), out.file);
    });
    out.stored = true;
    return out;
}

} // namespace

Result fetch(const QString& onlineId, int index, const QString& userCode) {
    return fetchAt(onlineId, index, userCode);
}

Result fetchFirst(const QString& onlineId, const QString& userCode) {
    return fetchAt(onlineId, std::nullopt, userCode);
}

} // namespace ThumbnailDownload

} // namespace kestrova

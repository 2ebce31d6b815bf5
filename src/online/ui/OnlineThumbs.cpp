/*
 * Implements the online thumbnail operations shared by the chooser and administrator tabs. These
 * cover checking ids and places, asking the service which places hold images, and downloading them
 * to temporary files in the thumbnails folder. They also check a local thumbnail against the
 * service's limits and upload it with two generated JPEG small versions. Temporary names come only
 * from tempName(), and tempFile() finds them again by trying a fixed list of extensions, so
 * writers remove the old file first. An upload runs in order: local checks, the main image post, a
 * lookup of the service's image number, then both small versions; the local copies are replaced
 * only after all of these succeed.
 */
#include "online/ui/OnlineThumbs.h"

#include "mainwindow/Pictures.h"
#include "model/ImageInfo.h"
#include "model/Thumbnails.h"
#include "online/OnlineAccount.h"
#include "online/OnlineTransport.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "online/SessionCall.h"
#include "online/ui/ThumbnailDownload.h"
#include "store/AtomicFile.h"
#include "store/KestrovaError.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <algorithm>

namespace kestrova {

namespace OnlineThumbs {

namespace {

// The JPEG quality of the small versions ("normal").
constexpr int kMiniQuality = 50;

// True for one to max ASCII digits; signs, spaces and empty input fail, and digits("0123", 3) is
// false because of its length.
bool digits(const QByteArray& s, int max) {
    return !s.isEmpty() && s.size() <= max &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Writes through AtomicFile's temporary path; a failed open or a short write throws KestrovaError,
// which leaves fetch and upload uncaught and reaches their callers.
void write(const QString& target, const QByteArray& bytes) {
    AtomicFile::writeWith(
        target,
        [&](const QString& temp) {
            QFile f(temp);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                throw KestrovaError(75, QStringLiteral("The thumbnail could not be written."), target);
        },
        AtomicFile::Durability::Unsynced);
}

// Scales to the exact size, ignoring the aspect ratio, and encodes JPEG in memory; an encoding
// failure returns an empty array, which upload treats as an unreadable file.
QByteArray jpeg(const QImage& image, const QSize& size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(kMiniQuality);
    if (!writer.write(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)))
        return {};
    return bytes;
}

// Options for posts whose answer is text, using SessionCall::textMarkerGone as the gone check.
SessionCall::Options textCall() {
    SessionCall::Options o;
    o.kind = OnlineTransport::Kind::Text;
    o.gone = SessionCall::textMarkerGone;
    return o;
}

// Places in file names count from 0: "thumb_temp0_00.jpg" is the first.
QString nn(int index) {
    // For example, index 3 gives 03 and index 11 gives 11.
    return QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0'));
}

// For example, type 2, index 3 and png give thumb_temp2_03.png inside the thumbnails folder.
QString tempName(int type, int index, const QString& extension) {
    return QDir(Thumbnails::folder())
        .filePath(QStringLiteral("thumb_temp%1_%2.%3").arg(type).arg(nn(index), extension));
}

QString uploadError() {
    return QStringLiteral("Error when uploading. Please try again.");
}

// The number the service gave the image now in that place.
std::optional<QByteArray> imageNumber(const QString& movieId, int index, QString* error) {
    // The answer must be one to nine digits, otherwise the generic upload error is set; when the
    // URL cannot be built, the error ServiceRequest set is kept.
    ServiceRequest r(Protocol::Path::ImageIdForMovie);
    r.raw("movid", movieId.toLatin1()).raw("ix", QByteArray::number(index));
    const auto url = r.url(error);
    if (!url)
        return std::nullopt;
    const auto reply = OnlineTransport::get(*url, OnlineTransport::Kind::Text);
    const QByteArray number = reply.body.trimmed();
    if (!reply.ok || !digits(number, 9)) {
        *error = uploadError();
        return std::nullopt;
    }
    return number;
}

// Type 1 is the 85 x 120 version and type 2 the 42 x 60 one. An empty error from the call is
// replaced by the generic upload message.
bool postMini(const QByteArray& number, int type, const QByteArray& bytes, QString* error) {
    const auto call = SessionCall::post(
        Protocol::Path::AddImageMini,
        [&](ServiceRequest& r) { r.raw("id", number).raw("type", QByteArray::number(type)); }, bytes,
        textCall());
    if (!call.ok)
        *error = call.error.isEmpty() ? uploadError() : call.error;
    return call.ok;
}

} // namespace

bool isMovieId(const QString& id) {
    // Characters outside Latin-1 do not convert to digits in toLatin1, so they fail as well.
    return digits(id.toLatin1(), 7);
}

bool isIndex(int index) {
    return index >= 0 && index < Protocol::kThumbsPerMovie;
}

QString twoDigits(int index) {
    // Counts from one for display: index 0 gives 01 and index 11 gives 12.
    return QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

QString tempFile(int type, int index) {
    // An invalid type or place never builds a file name. The first existing file in the order jpg,
    // png, gif, bmp is returned.
    if (type < 0 || type > 2 || !isIndex(index))
        return {};
    for (const char* ext : {"jpg", "png", "gif", "bmp"}) {
        const QString f = tempName(type, index, QLatin1String(ext));
        if (QFile::exists(f))
            return f;
    }
    return {};
}

void removeTempFiles() {
    QDir dir(Thumbnails::folder());
    // Only the names this module writes: the small versions are made in memory, never as files.
    for (const QString& name : dir.entryList({QStringLiteral("thumb_temp*")}, QDir::Files))
        dir.remove(name);
}

// A failed id check returns before any request; a URL or transport failure leaves ok false with
// that error.
Places available(const QString& movieId, bool withUser) {
    Places out;
    if (!isMovieId(movieId)) {
        out.error = QStringLiteral("ZEMAb ID must be numeric");
        return out;
    }
    ServiceRequest r(Protocol::Path::AvailableThumbs);
    r.raw("movid", movieId.toLatin1());
    if (withUser)
        r.raw("uid", OnlineAccount::userCode().toLatin1().toPercentEncoding());
    const auto url = r.url(&out.error);
    if (!url)
        return out;
    const auto reply = OnlineTransport::get(*url, OnlineTransport::Kind::Text);
    if (!reply.ok) {
        out.error = reply.error;
        return out;
    }
    const QByteArray answer = reply.body.trimmed();
    // An empty answer means the movie has no images and counts as success.
    if (answer.isEmpty()) {
        out.ok = true;
        return out;
    }
    // The whole answer is checked before any of it is used: places 0-11, each once.
    for (const QByteArray& part : answer.split(',')) {
        const QByteArray p = part.trimmed();
        // Each entry must be at most two digits and pass isIndex; for example, "0, 3,11" gives 0,
        // 3, 11, while "3,3" or "x" rejects the whole answer.
        const int index = digits(p, 2) ? p.toInt() : -1;
        if (!isIndex(index) || out.indexes.contains(index)) {
            out.indexes.clear();
            out.error = QStringLiteral("The online service answered with an invalid list of images.");
            return out;
        }
        out.indexes.append(index);
    }
    out.ok = true;
    return out;
}

QString fetch(const QString& movieId, int index, int type, QString* error) {
    // Every argument failure shares this one message.
    if (!isMovieId(movieId) || !isIndex(index) || type < 0 || type > 2) {
        *error = QStringLiteral("ZEMAb ID must be numeric");
        return {};
    }
    ServiceRequest r(Protocol::Path::ThumbForMovie);
    r.raw("type", QByteArray::number(type))
        .raw("movid", movieId.toLatin1())
        .raw("ix", QByteArray::number(index));
    const auto url = r.url(error);
    if (!url)
        return {};
    const auto reply = OnlineTransport::get(*url, OnlineTransport::Kind::Bytes);
    // An empty body is treated as a failed download.
    if (!reply.ok || reply.body.isEmpty()) {
        *error = QStringLiteral("Error when downloading thumbnail. Please try again!");
        return {};
    }
    // The extension comes from the bytes received, not from the request; bytes of no known picture
    // type are not stored.
    const QString extension = ThumbnailDownload::extensionOf(reply.body);
    if (extension.isEmpty()) {
        *error =
            QStringLiteral("The thumbnail from ZEMAb is not a picture of a known type; it was not stored.");
        return {};
    }
    // The old file of this type and place is removed first because tempFile tries jpg before png,
    // gif and bmp; otherwise a stale jpg would be found instead of a newly written png.
    QDir().mkpath(Thumbnails::folder());
    // One file per type and place, whatever its type was before.
    if (const QString old = tempFile(type, index); !old.isEmpty())
        QFile::remove(old);
    const QString target = tempName(type, index, extension);
    write(target, reply.body);
    return target;
}

QString fetchPair(const QString& movieId, int index, QString* error) {
    // The full image is required; a failed small version only makes the grid show the full image,
    // and its error is dropped.
    const QString full = fetch(movieId, index, 0, error);
    if (full.isEmpty())
        return {};
    QString missing;
    const QString mini = fetch(movieId, index, 2, &missing);
    return mini.isEmpty() ? full : mini;
}

QString refusal(const QString& file) {
    // Checks run from cheapest to costliest: existence, byte size, then the header for type, width
    // and height; the message of the first failing rule is returned.
    const QFileInfo info(file);
    if (!info.isFile())
        return QStringLiteral("The local thumbnail could not be found.");
    if (info.size() > Protocol::kThumbMaxBytes)
        return QStringLiteral("Maximum size of a thumbnail is 25,000 bytes.");
    CImageInfo header;
    if (!header.ReadImageInfo(file) || header.ImageType() == CImageInfo::Unknown)
        return QStringLiteral("The local thumbnail is not a picture of a known type.");
    if (header.Width() > Protocol::kThumbMaxWidth)
        return QStringLiteral("Maximum width of a thumbnail is 170 pixels.");
    if (header.Height() > Protocol::kThumbMaxHeight)
        return QStringLiteral("Maximum height of a thumbnail is 240 pixels.");
    return {};
}

Minis makeMinis(const QString& file) {
    // Caps, in megabytes, the memory Qt may allocate to decode an image, for every image reader in
    // the process.
    QImageReader::setAllocationLimit(256);
    QImageReader reader(file);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // Both sizes ignore the aspect ratio; if either encoding fails, upload treats the file as
    // unreadable.
    return {jpeg(image, QSize(85, 120)), jpeg(image, QSize(42, 60))};
}

Upload upload(const QString& movieId, int index, const QString& file, bool replace,
              const std::function<void(const QString&)>& progress) {
    Upload out;
    const auto say = [&](const char* text) {
        if (progress)
            progress(QString::fromLatin1(text));
    };
    // Checks its arguments and the file again, since this function does not rely on the caller's
    // checks.
    if (!isMovieId(movieId) || !isIndex(index)) {
        out.error = QStringLiteral("ZEMAb ID must be numeric");
        return out;
    }
    if (out.error = refusal(file); !out.error.isEmpty())
        return out;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("The local thumbnail could not be read.");
        return out;
    }
    // Reads at most one byte past the limit; refusal has already rejected larger files.
    const QByteArray bytes = in.read(Protocol::kThumbMaxBytes + 1);
    // The small versions are made before the first post, so a file that cannot be decoded fails
    // without contacting the service.
    const Minis minis = makeMinis(file);
    if (minis.mini1.isEmpty() || minis.mini2.isEmpty()) {
        out.error = QStringLiteral("The local thumbnail could not be read.");
        return out;
    }
    say("ZEMAb: Uploading image...");
    const auto add = SessionCall::post(
        Protocol::Path::AddImage,
        [&](ServiceRequest& r) {
            r.raw("id", movieId.toLatin1())
                .raw("size", QByteArray::number(bytes.size()))
                .raw("width", QByteArray::number(Protocol::kThumbMaxWidth))
                .raw("height", QByteArray::number(Protocol::kThumbMaxHeight))
                .raw("uid", OnlineAccount::userCode().toLatin1().toPercentEncoding())
                .raw("type", replace ? "U" : "I")
                .raw("ix", QByteArray::number(index));
        },
        bytes, textCall());
    if (!add.ok) {
        out.error = add.error.isEmpty() ? uploadError() : add.error;
        return out;
    }
    // The small versions are attached to the number the service now holds at this place, so this
    // lookup must follow the main post.
    const auto number = imageNumber(movieId, index, &out.error);
    if (!number)
        return out;
    say("ZEMAb: Uploading mini thumbnail (85x120)...");
    if (!postMini(*number, 1, minis.mini1, &out.error))
        return out;
    say("ZEMAb: Uploading mini thumbnail (42x60)...");
    if (!postMini(*number, 2, minis.mini2, &out.error))
        return out;
    // The place now shows what was sent.
    QDir().mkpath(Thumbnails::folder());
    // The old files of both types are removed so that tempFile finds the new ones, whatever
    // extension the old ones had.
    for (int type : {0, 2})
        if (const QString old = tempFile(type, index); !old.isEmpty())
            QFile::remove(old);
    // Only the 42 x 60 version is kept locally, as jpg, since grid cells show that one; the full
    // image keeps its detected extension and falls back to jpg.
    write(tempName(2, index, QStringLiteral("jpg")), minis.mini2);
    const QString extension = ThumbnailDownload::extensionOf(bytes);
    write(tempName(0, index, extension.isEmpty() ? QStringLiteral("jpg") : extension), bytes);
    out.ok = true;
    return out;
}

void show(QLabel* label, const QString& file, const QSize& box) {
    // An empty path skips loading, and an image that cannot be loaded clears the label; scaling
    // keeps the aspect ratio inside the box.
    const QImage image = file.isEmpty() ? QImage() : Pictures::load(file);
    if (image.isNull())
        label->clear();
    else
        label->setPixmap(
            QPixmap::fromImage(image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace OnlineThumbs

} // namespace kestrova

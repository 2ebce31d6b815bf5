/*
 * Finds, checks, adds and removes movie thumbnails in the program folder's Thumbs directory. find,
 * add and remove refuse any id that is not 1 to 9 digits, so names built from it stay inside that
 * folder. check reads only the picture's header to learn its type and size. add then copies the
 * file under the id plus the extension check reported and deletes that id's other files, so find,
 * which tries .gif, .jpg and .png in that order, sees the new one.
 */
#include "model/Thumbnails.h"

#include "model/ImageInfo.h"
#include "store/AtomicFile.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kestrova {

namespace Thumbnails {

bool isValidId(const QString& id) {
    return !id.isEmpty() && id.size() <= 9 &&
           std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString folder() {
    return Paths::inProgramFolder(QStringLiteral("Thumbs"));
}

QString find(const QString& id) {
    if (!isValidId(id))
        return {};
    const QDir dir(folder());
    // The order matters when several files exist: with 12.gif and 12.png both present, 12.gif is
    // returned.
    for (const char* ext : {".gif", ".jpg", ".png"}) {
        const QString f = dir.filePath(id + QLatin1String(ext));
        if (QFileInfo(f).isFile())
            return f;
    }
    return {};
}

Check check(const QString& file, QString* extension) {
    const QFileInfo info(file);
    QFile f(file);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly))
        return Check::Unreadable;
    // The size test comes after opening, so a missing or locked file reports Unreadable rather
    // than TooLarge.
    if (info.size() > kMaxBytes)
        return Check::TooLarge;
    // Only the first kHeaderBytes are read; the type, width and height all come from that header.
    CImageInfo image;
    image.readBytes(f.read(CImageInfo::kHeaderBytes));
    if (image.ImageType() == CImageInfo::Unknown)
        return Check::UnknownType;
    if (image.Width() != kWidth)
        return Check::WrongWidth;
    if (image.Height() != kHeight)
        return Check::WrongHeight;
    if (extension)
        *extension = image.extension();
    return Check::Ok;
}

// These texts repeat the limits kMaxBytes, kWidth and kHeight, so a changed constant needs its
// message changed too.
QString message(Check c) {
    switch (c) {
    case Check::Ok:
        return {};
    case Check::TooLarge:
        return QStringLiteral("Thumbnail may not exceed 25,000 bytes.");
    case Check::WrongWidth:
        return QStringLiteral("Thumbnail must be 170 pixels wide.");
    case Check::WrongHeight:
        return QStringLiteral("Thumbnail must be 240 pixels high.");
    case Check::UnknownType:
        return QStringLiteral("The file is not a picture of a known type.");
    case Check::Unreadable:
        return QStringLiteral("The file could not be read.");
    }
    return {};
}

QString add(const QString& id, const QString& file, const QString& extension) {
    if (!isValidId(id))
        throw KestrovaError(5, QStringLiteral("ZEMAb ID must be numeric"), QStringLiteral("Thumbnails_add"));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw KestrovaError(53, QStringLiteral("The file could not be read."), file);
    // At most kMaxBytes + 1 bytes are read into memory before anything is written.
    const QByteArray bytes = in.read(kMaxBytes + 1);
    QDir().mkpath(folder());
    const QString target = QDir(folder()).filePath(id + u'.' + extension);
    // The callback writes into the temporary path that AtomicFile::writeWith supplies, and throws
    // error 75 when the file cannot be opened or fewer bytes are written than were read.
    AtomicFile::writeWith(target, [&](const QString& temp) {
        QFile out(temp);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            throw KestrovaError(75, QStringLiteral("The thumbnail could not be written."), target);
    });
    // One thumbnail per movie: an older one of another type would be found first.
    QDir dir(folder());
    // Every other file named id plus a dot is deleted: with 12.gif present and 12.png just
    // written, 12.gif goes.
    for (const QString& name : dir.entryList({id + QStringLiteral(".*")}, QDir::Files)) {
        if (name.section(u'.', 0, 0) == id && dir.filePath(name) != target)
            dir.remove(name);
    }
    return target;
}

int remove(const QString& id) {
    if (!isValidId(id))
        return 0;
    QDir dir(folder());
    int removed = 0;
    for (const QString& name : dir.entryList({id + QStringLiteral(".*")}, QDir::Files)) {
        // The pattern is built from digits only; a match is a plain name inside the folder.
        if (name.section(u'.', 0, 0) == id && dir.remove(name))
            ++removed;
    }
    // Only files actually deleted are counted; an invalid id or an empty folder gives 0.
    return removed;
}

} // namespace Thumbnails

} // namespace kestrova

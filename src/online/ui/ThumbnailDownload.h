#pragma once

#include <QByteArray>
#include <QString>

namespace kestrova {

// One thumbnail of a movie fetched from the service into the folder "Thumbs": the picture's type is
// read from its bytes, and the picture must decode before it is stored under the movie's id.
namespace ThumbnailDownload {

struct Result {
    bool stored = false;
    QString file;    // the stored file
    QString message; // for the user when nothing was stored (empty: nothing to say)
};

// "bmp", "gif", "jpg" or "png" for a picture that decodes; empty for anything else.
QString extensionOf(const QByteArray& bytes);

// The file a movie's thumbnail of that type goes to.
QString fileFor(const QString& onlineId, const QString& extension);
// An existing thumbnail of the movie (any of the four types); empty when there is none.
QString existing(const QString& onlineId);

// Asks which image the place `index` (0-11) holds and fetches it. `onlineId` must be seven digits and
// `userCode` the stored user code.
Result fetch(const QString& onlineId, int index, const QString& userCode);
// The same for the movie's first picture, wherever it stands.
Result fetchFirst(const QString& onlineId, const QString& userCode);

} // namespace ThumbnailDownload

} // namespace kestrova

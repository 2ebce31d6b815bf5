#include "model/MovieFile.h"

#include "store/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace kestrova {

namespace MovieFile {

QString resolve(const QString& moviePath, const QString& defaultMoviePath) {
    if (moviePath.isEmpty())
        return {};
    QString p = moviePath;
    // Only the stored form's "\" marks a path below the default; "/" begins an absolute path here.
    if (p.startsWith(u'\\') && !defaultMoviePath.isEmpty())
        p = defaultMoviePath + p;
    p = Paths::fromStored(p);
    return QDir::cleanPath(QFileInfo(p).absoluteFilePath());
}

QString fromChosen(const QString& chosen, const QString& defaultMoviePath) {
    if (defaultMoviePath.isEmpty())
        return chosen;
    const QString folder = Paths::fromStored(defaultMoviePath);
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    const QString file = Paths::fromStored(chosen);
    // Only a leading default folder is taken off; the same text further on stays.
    if (!file.startsWith(base))
        return chosen;
    // Stored in the collection's own form, so the file reads the same on every system.
    return u'\\' + file.mid(base.size()).replace(u'/', u'\\');
}

} // namespace MovieFile

} // namespace kestrova

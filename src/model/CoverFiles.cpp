/*
 * Finds a cover's file on this machine from its stored path. It first tries the path itself when
 * it is absolute, then looks for its file name in the default cover folder (front covers only) and
 * in the program's Covers folder. It also reduces paths in the default folder to bare names for
 * storing.
 */
#include "model/CoverFiles.h"

#include "store/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace kestrova {

namespace CoverFiles {

namespace {

bool isFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The file called name in folder, matched exactly first, then ignoring letter case.
QString inFolder(const QString& folder, const QString& name) {
    // Empty names and "." or ".." would name the folder itself or its parent, not a file.
    if (folder.isEmpty() || name.isEmpty() || name == u"." || name == u"..")
        return {};
    const QDir dir(Paths::fromStored(folder));
    if (isFile(dir.filePath(name)))
        return dir.filePath(name);
    // Listed in name order, so the first case-only match is the one taken.
    const QStringList all = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& candidate : all) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(candidate);
    }
    return {};
}

} // namespace

QString programCovers() {
    return Paths::inProgramFolder(QStringLiteral("Covers"));
}

Located locate(const QString& stored, bool front, const QString& defaultCoverFolder) {
    if (stored.trimmed().isEmpty())
        return {};
    const QString direct = Paths::fromStored(stored);
    // A bare name means a cover folder, never the current directory.
    if (QFileInfo(direct).isAbsolute() && isFile(direct))
        return {direct, false};
    // Otherwise only the file name counts; a hit in either folder is reported as corrected so the
    // caller can store the new path.
    const QString name = Paths::fileName(direct);
    QString found;
    if (front)
        found = inFolder(defaultCoverFolder, name);
    if (found.isEmpty())
        found = inFolder(programCovers(), name);
    if (found.isEmpty())
        return {};
    return {found, true};
}

QString storedForm(const QString& path, const QString& defaultCoverFolder) {
    if (path.isEmpty() || defaultCoverFolder.isEmpty())
        return path;
    // cleanPath makes "/c/covers/" and "/c/covers" compare equal; for example, "/c/covers/a.jpg"
    // becomes "a.jpg" while "/d/a.jpg" stays as it is.
    const QString folder = QDir::cleanPath(Paths::fromStored(defaultCoverFolder));
    const QString dir = QDir::cleanPath(Paths::folderOf(Paths::fromStored(path)));
    return dir == folder ? Paths::fileName(path) : path;
}

} // namespace CoverFiles

} // namespace kestrova

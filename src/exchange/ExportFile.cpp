#include "exchange/ExportFile.h"

#include "store/AtomicFile.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/Prompter.h"
#include "store/TextTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kSource = QStringLiteral("ExportFile");

[[noreturn]] void writeError(const QFile& file) {
    throw KestrovaError(
        ErrorNumber::PathFileAccess,
        QStringLiteral("Path/File access error (%1: %2)").arg(file.errorString(), file.fileName()), kSource);
}

} // namespace

QString ExportFile::userPath(const QString& typedName, const QString& extension) {
    if (typedName.trimmed().isEmpty()) {
        Prompter::current().message(HämtaText(207), Prompter::Icon::Warning);
        return {};
    }
    if (typedName.contains(u'/') || typedName.contains(u'\\')) {
        Prompter::current().message(QStringLiteral("The filename may not contain \\ or /."),
                                    Prompter::Icon::Warning);
        return {};
    }
    const QString folder = Paths::inProgramFolder(QStringLiteral("User"));
    if (!QDir().mkpath(folder))
        throw KestrovaError(ErrorNumber::PathFileAccess,
                            QStringLiteral("Path/File access error (cannot make the folder %1)").arg(folder),
                            kSource);
    const QString name = typedName.endsWith(extension) ? typedName : typedName + extension;
    return QDir(folder).filePath(name);
}

int ExportFile::replace(const QString& path, const std::function<int(const Sink&)>& write) {
    int movies = 0;
    bool empty = false;
    // The whole export is produced into the temporary file; a collection without movies throws this
    // away so the rename never happens.
    struct Nothing {};
    try {
        AtomicFile::writeWith(path, [&](const QString& temp) {
            QFile out(temp);
            if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                writeError(out);
            movies = write([&out](const QByteArray& bytes) {
                if (out.write(bytes) != bytes.size())
                    writeError(out);
            });
            if (movies == 0) {
                empty = true;
                throw Nothing{};
            }
            if (!out.flush())
                writeError(out);
            out.close();
        });
    } catch (const Nothing&) {
    }
    if (empty && QFileInfo(path).isFile() && !QFile::remove(path))
        throw KestrovaError(ErrorNumber::PathFileAccess,
                            QStringLiteral("Path/File access error (cannot remove %1)").arg(path), kSource);
    return movies;
}

bool ExportFile::exportToUserFolder(const QString& typedName, const QString& extension,
                                    const std::function<int(const QString&)>& exportTo) {
    const QString path = userPath(typedName, extension);
    if (path.isEmpty())
        return false;
    if (exportTo(path) == 0) {
        Prompter::current().message(QStringLiteral("There are no movies to export."));
        return false;
    }
    Prompter::current().message(HämtaText(256));
    return true;
}

/*
 * Resolves the program folder, the resource folder and the template in it, and turns stored paths
 * with Windows separators into "/" form before taking names, folders and extensions from them.
 */
#include "store/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kestrova {

// A relative KESTROVA_HOME is made absolute and cleaned; the home-folder fallback is used only
// when no application data location is known.
QString Paths::programFolder() {
    QString folder = qEnvironmentVariable("KESTROVA_HOME");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.local/share/Kestrova");
    QDir().mkpath(folder);
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString Paths::inProgramFolder(const QString& name) {
    return QDir(programFolder()).filePath(name);
}

QString Paths::resourceFolder() {
    const QString env = qEnvironmentVariable("KESTROVA_SHARE");
    if (!env.isEmpty())
        return env;
    // Without an application object there is no executable folder, so only the build tree remains;
    // an installed folder counts only when it holds new2000.dat.
    if (QCoreApplication::instance()) {
        // bin/kestrova and lib/kestrova/main both reach share/kestrova.
        const QDir app(QCoreApplication::applicationDirPath());
        for (const QString& rel : {QStringLiteral("../" KESTROVA_INSTALL_SHARE_SUFFIX),
                                   QStringLiteral("../../" KESTROVA_INSTALL_SHARE_SUFFIX)}) {
            const QString candidate = QDir::cleanPath(app.filePath(rel));
            if (QFileInfo::exists(candidate + QStringLiteral("/new2000.dat")))
                return candidate;
        }
    }
    return QStringLiteral(KESTROVA_BUILD_SHARE_DIR);
}

QString Paths::resource(const QString& name) {
    return QDir(resourceFolder()).filePath(name);
}

QString Paths::templateFile() {
    return resource(QStringLiteral("new2000.dat"));
}

// "\\server\share\a.dat" becomes "//server/share/a.dat", the loop shrinks it to
// "/server/share/a.dat", and the leading "/" is added back for the UNC form.
QString Paths::fromStored(const QString& path) {
    QString p = path;
    p.replace(u'\\', u'/');
    const bool unc = p.startsWith(QStringLiteral("//"));
    while (p.contains(QStringLiteral("//")))
        p.replace(QStringLiteral("//"), QStringLiteral("/"));
    return unc ? u'/' + p : p;
}

QString Paths::fileName(const QString& path) {
    const QString p = fromStored(path);
    return p.mid(p.lastIndexOf(u'/') + 1);
}

// A path without a separator gives an empty folder, and one whose only separator is the first
// character gives "/": "/a.dat" yields "/".
QString Paths::folderOf(const QString& path) {
    const QString p = fromStored(path);
    const qsizetype i = p.lastIndexOf(u'/');
    return i < 0 ? QString() : (i == 0 ? QStringLiteral("/") : p.left(i));
}

QString Paths::withoutExtension(const QString& name) {
    const qsizetype i = name.lastIndexOf(u'.');
    return i < 0 ? name : name.left(i);
}

} // namespace kestrova

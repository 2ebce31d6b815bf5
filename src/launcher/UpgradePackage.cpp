/*
 * Defines the upgrade package format: a zip of a program tree with the version entry added last,
 * compressed with zlib. parseVersion turns a four-part version into one number that can be
 * compared.
 */
#include "launcher/UpgradePackage.h"

#include "archive/ZipWriter.h"
#include "archive/ZlibBridge.h"
#include "store/KestrovaError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace kestrova {

std::optional<quint64> UpgradePackage::parseVersion(const QString& text) {
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    quint64 value = 0;
    for (const QString& p : parts) {
        bool ok = false;
        const uint n = p.toUInt(&ok);
        // The leading-digit check refuses a part such as "+7" or " 7", whatever toUInt makes of
        // it.
        if (!ok || n > 0xFFFF || p.isEmpty() || p.size() > 5 || !p.front().isDigit())
            return std::nullopt;
        value = (value << 16) | n;
    }
    return value;
}

QByteArray UpgradePackage::build(const QString& folder, const QString& version) {
    if (!parseVersion(version))
        throw KestrovaError(
            5, QStringLiteral("The version %1 is not four numbers such as 2.7.0.8").arg(version));
    const QDir root(folder);
    if (!QFileInfo(root.filePath(QLatin1String(kProgramEntry))).isExecutable())
        throw KestrovaError(
            53,
            QStringLiteral("The folder %1 holds no executable %2").arg(folder, QLatin1String(kProgramEntry)));
    ZipWriter zip;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    // Sorting puts the entries in path order, whatever order the directory walk returned.
    files.sort();
    for (const QString& path : files) {
        const QString name = root.relativeFilePath(path);
        // A version entry already in the tree is skipped, so the one written last from the version
        // argument is the only one.
        if (name == QLatin1String(kVersionEntry))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw KestrovaError(75, QStringLiteral("Can't read the file ") + path);
        zip.add(name, f.readAll(), QFileInfo(path).isExecutable() ? 0755 : 0644);
    }
    zip.add(QLatin1String(kVersionEntry), version.trimmed().toLatin1() + '\n');
    return zlib::Compress(zip.finish());
}

} // namespace kestrova

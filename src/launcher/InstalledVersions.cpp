/*
 * Manages upgraded copies of the program in the versions folder, beside the installed one.
 * active() decides which copy runs by following the "current" link and checking the folder it
 * names. install() unpacks an archive into a hidden partial folder, and placeVersion() renames
 * that folder to its version number and swaps the link to it. removeLeftovers() clears what a
 * stopped install left, and install() runs it first, so each install starts without those folders.
 * afterWrite is called after each writing step.
 */
#include "launcher/InstalledVersions.h"

#include "archive/ZipExtractionClass.h"
#include "launcher/UpgradePackage.h"
#include "store/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace kestrova {

namespace {

constexpr char kCurrent[] = "current";
constexpr char kPartialPrefix[] = ".partial-";
constexpr char kLinkTemp[] = ".current.tmp";

QString readVersion(const QString& folder) {
    QFile f(QDir(folder).filePath(QLatin1String(UpgradePackage::kVersionEntry)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // At most 64 bytes are read. The text counts only when it parses as a four-part version;
    // otherwise the result is empty.
    const QString text = QString::fromLatin1(f.read(64)).trimmed();
    return UpgradePackage::parseVersion(text) ? text : QString();
}

void syncFolder(const QString& folder) {
    // Syncing the folder itself makes the renames and the link inside it durable. A folder that
    // cannot be opened is skipped without error.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

InstalledVersions::InstalledVersions(QString installedProgram, QString installedVersion)
    : m_installedProgram(std::move(installedProgram)), m_installedVersion(std::move(installedVersion)) {}

QString InstalledVersions::versionsFolder() {
    return Paths::inProgramFolder(QStringLiteral("versions"));
}

bool InstalledVersions::installedExists() const {
    return QFileInfo(m_installedProgram).isExecutable();
}

InstalledVersions::Program InstalledVersions::active() const {
    const Program installed{m_installedProgram, m_installedVersion, false};
    const QFileInfo link(QDir(versionsFolder()).filePath(QLatin1String(kCurrent)));
    if (!link.isSymLink())
        return installed;
    const QString target = link.symLinkTarget();
    // The link names a folder beside it, nothing else.
    if (QFileInfo(target).absolutePath() != QFileInfo(versionsFolder()).absoluteFilePath())
        return installed;
    const QString version = readVersion(target);
    const auto number = UpgradePackage::parseVersion(version);
    const auto base = UpgradePackage::parseVersion(m_installedVersion);
    const QString program = QDir(target).filePath(QLatin1String(UpgradePackage::kProgramEntry));
    if (!number || (base && *number <= *base) || !QFileInfo(program).isExecutable())
        return installed;
    return {program, version, true};
}

void InstalledVersions::removeLeftovers() const {
    const QDir dir(versionsFolder());
    // A version newer than the one in use was placed but never switched to.
    const auto inUse = UpgradePackage::parseVersion(active().version);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const auto number = UpgradePackage::parseVersion(name);
        if (name.startsWith(QLatin1String(kPartialPrefix)) || (number && inUse && *number > *inUse))
            QDir(dir.filePath(name)).removeRecursively();
    }
    QFile::remove(dir.filePath(QLatin1String(kLinkTemp)));
}

bool InstalledVersions::install(const QString& archivePath, QString* error) {
    removeLeftovers();
    QDir().mkpath(versionsFolder());
    const QString partial =
        QDir(versionsFolder())
            .filePath(QLatin1String(kPartialPrefix) + QFileInfo(archivePath).completeBaseName());
    ZipExtractionClass zip;
    QStringList faults;
    QObject::connect(&zip, &ZipExtractionClass::ZipError,
                     [&](int, const QString& description) { faults << description; });
    const bool extracted = zip.OpenZip(archivePath) && zip.Extract(partial, true, false);
    zip.CloseZip();
    // This step is reported even when extraction failed.
    if (afterWrite)
        afterWrite(QStringLiteral("extracted"));
    if (!extracted) {
        *error = faults.join(u'\n');
        QDir(partial).removeRecursively();
        return false;
    }
    const bool placed = placeVersion(partial, error);
    // After a successful placeVersion the partial folder has already been renamed away; after a
    // failure its content is removed here.
    QDir(partial).removeRecursively();
    return placed;
}

bool InstalledVersions::placeVersion(const QString& partial, QString* error) {
    const QString version = readVersion(partial);
    const auto number = UpgradePackage::parseVersion(version);
    const auto current = UpgradePackage::parseVersion(active().version);
    if (!number) {
        *error = QStringLiteral("The package holds no valid VERSION.");
        return false;
    }
    if (current && *number <= *current) {
        *error = QStringLiteral("The package holds version %1, which is not newer than %2.")
                     .arg(version, active().version);
        return false;
    }
    if (!QFileInfo(QDir(partial).filePath(QLatin1String(UpgradePackage::kProgramEntry))).isExecutable()) {
        *error = QStringLiteral("The package holds no program.");
        return false;
    }
    const QDir dir(versionsFolder());
    const QString final = dir.filePath(version);
    const InstalledVersions::Program previous = active();
    // A folder of this version that "current" does not name is a leftover of an earlier try.
    QDir(final).removeRecursively();
    if (!QDir().rename(partial, final)) {
        *error = QStringLiteral("Can't create the folder ") + final;
        return false;
    }
    syncFolder(versionsFolder());
    if (afterWrite)
        afterWrite(QStringLiteral("placed"));
    const QString temp = dir.filePath(QLatin1String(kLinkTemp));
    QFile::remove(temp);
    // The new link holds the bare version name, so it resolves inside the versions folder as
    // active() requires, and rename() then replaces current in one step.
    if (::symlink(QFile::encodeName(version).constData(), QFile::encodeName(temp).constData()) != 0 ||
        ::rename(QFile::encodeName(temp).constData(),
                 QFile::encodeName(dir.filePath(QLatin1String(kCurrent))).constData()) != 0) {
        // A version folder already renamed into place stays behind. Because it is newer than the
        // version in use, the next removeLeftovers() deletes it.
        QFile::remove(temp);
        *error = QStringLiteral("Can't switch to the folder ") + final;
        return false;
    }
    syncFolder(versionsFolder());
    if (afterWrite)
        afterWrite(QStringLiteral("switched"));
    // The version in use before stays, for going back by hand; older ones go.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (UpgradePackage::parseVersion(name) && name != version &&
            !(previous.upgraded && name == previous.version))
            QDir(dir.filePath(name)).removeRecursively();
    return true;
}

} // namespace kestrova

/*
 * Replaces files whole: writeWith lets a callback fill a hidden temporary in the target's folder,
 * optionally syncs it, copies the old file's permissions and renames it over the target, so
 * readers see either the old content or the new. copy builds on writeWith through copyBytes, which
 * tries copy_file_range and falls back to read and write. Each temporary's name carries its
 * writer's pid, and removeStale uses that pid to delete leftovers whose writer no longer runs.
 * Failures are thrown as KestrovaError, with a full disk reported apart from other access errors.
 */
#include "store/AtomicFile.h"

#include "store/KestrovaError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kestrova {

namespace {

const QString kSource = QStringLiteral("AtomicFile");
// When set through setBeforeRenameHook, called with the temporary's path just before each rename;
// empty otherwise.
std::function<void(const QString&)> g_beforeRename;

[[noreturn]] void accessError(const QString& what, const QString& path) {
    throw KestrovaError(ErrorNumber::PathFileAccess,
                        QStringLiteral("Path/File access error (%1: %2)").arg(what, path), kSource);
}

// A failed system call: a full disk says so, everything else is an access error.
[[noreturn]] void systemError(int error, const QString& path) {
    // An exhausted quota (EDQUOT) is reported the same way as a full disk.
    if (error == ENOSPC || error == EDQUOT)
        throw KestrovaError(ErrorNumber::DiskFull,
                            QStringLiteral("Disk full: nothing was written to %1").arg(path), kSource);
    accessError(QString::fromLocal8Bit(std::strerror(error)), path);
}

// fsyncs a file or folder by path; on failure errno still holds the open or fsync error for the
// caller.
bool syncPath(const QString& path, bool directory) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    // close may overwrite errno, so the fsync error is saved and restored.
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

void refuseReadOnlyTarget(const QString& target) {
    QFileInfo info(target);
    // A missing target is accepted, since it is about to be created.
    if (!info.exists())
        return;
    // Permission bits rather than access(): root may write anything, the user asked for read-only.
    if (!(QFile::permissions(target) & QFileDevice::WriteOwner))
        throw KestrovaError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"), kSource);
    // A rename onto a folder would fail, so it is refused here with a clearer message.
    if (info.isDir())
        accessError(QStringLiteral("a folder has that name"), target);
}

// ".<name>.kestrova-<pid>-<random>.tmp": recognisable, and the pid tells whether its writer still runs.
const QRegularExpression& tempPattern() {
    // The optional -journal, -wal and -shm suffixes also match SQLite side files opened under a
    // temporary's name.
    static const QRegularExpression re(
        QStringLiteral("^\\..*\\.kestrova-(\\d+)-[0-9a-f]{8}\\.tmp(-journal|-wal|-shm)?$"));
    return re;
}

QString tempNameFor(const QString& target) {
    const QFileInfo info(target);
    // E.g. "/d/list.ksv" written by pid 123 gives "/d/.list.ksv.kestrova-123-" followed by 8
    // zero-padded hex digits and ".tmp".
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() +
           QStringLiteral(".kestrova-%1-%2.tmp")
               .arg(qint64(::getpid()))
               .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Writing through a symbolic link writes the file it points to, and leaves the link a link.
QString resolveLinks(const QString& target) {
    QString path = QFileInfo(target).absoluteFilePath();
    // At most 40 hops, so a cycle of links ends instead of looping forever.
    for (int hops = 0; hops < 40 && QFileInfo(path).isSymLink(); ++hops)
        path = QFileInfo(path).symLinkTarget();
    return path;
}

} // namespace

void AtomicFile::setBeforeRenameHook(std::function<void(const QString&)> hook) {
    g_beforeRename = std::move(hook);
}

QString AtomicFile::finalTarget(const QString& target) {
    return resolveLinks(target);
}

QString AtomicFile::temporaryFor(const QString& target) {
    return tempNameFor(target);
}

bool AtomicFile::isOurTemporary(const QString& fileName) {
    return tempPattern().match(fileName).hasMatch();
}

int AtomicFile::removeStale(const QString& folder) {
    int removed = 0;
    const QDir dir(folder);
    // The glob only preselects candidates; the regex checks each name exactly and extracts the
    // pid.
    const QStringList names =
        dir.entryList({QStringLiteral(".*.kestrova-*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = tempPattern().match(name);
        if (!m.hasMatch())
            continue;
        // Signal 0 only probes: success, or any error but ESRCH such as EPERM for another user's
        // process, means the pid is alive and the file is kept. A pid of 0 or above INT_MAX is not
        // probed, and its file is removed.
        const qint64 pid = m.captured(1).toLongLong();
        // Its writer still runs (or the pid was reused): leave it; a later start will see it again.
        if (pid == ::getpid() ||
            (pid > 0 && pid <= INT_MAX && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)))
            continue;
        if (QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

void AtomicFile::writeWith(const QString& target, const std::function<void(const QString&)>& fill,
                           Durability durability) {
    const bool synced = durability == Durability::Synced;
    // Read-only or folder targets are refused before any temporary is made.
    refuseReadOnlyTarget(target);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir())
        throw KestrovaError(ErrorNumber::PathNotFound,
                            QStringLiteral("The folder %1 does not exist").arg(folder), kSource);
    // Checking the folder first turns a read-only folder into one clear error instead of a failure
    // inside fill.
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        throw KestrovaError(ErrorNumber::PathFileAccess,
                            QStringLiteral("The folder %1 is read-only (%2)")
                                .arg(folder, QString::fromLocal8Bit(std::strerror(errno))),
                            kSource);
    const QString temp = tempNameFor(target);
    try {
        fill(temp);
        // Syncing before the rename keeps the name from pointing at unwritten data after a crash.
        if (synced && !syncPath(temp, false))
            systemError(errno, target);
        // The new file keeps the old file's permissions; a new target keeps whatever the temporary
        // got.
        if (QFileInfo::exists(target))
            QFile::setPermissions(temp, QFile::permissions(target));
        if (g_beforeRename)
            g_beforeRename(temp);
        // The temporary sits in the target's folder, on the same file system, so rename replaces
        // the target in one step.
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
            systemError(errno, target);
    } catch (...) {
        // Any failure, in fill, the sync, the hook or the rename, deletes the temporary before the
        // exception goes on.
        QFile::remove(temp);
        throw;
    }
    // Syncing the folder makes the rename itself durable; a failure here is ignored.
    if (synced)
        syncPath(QFileInfo(target).absolutePath(), true);
}

void AtomicFile::copyBytes(const QString& source, const QString& temp, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw KestrovaError(ErrorNumber::FileNotFound, QStringLiteral("File not found: ") + source, kSource);
    QFile out(temp);
    // NewOnly fails when the temporary already exists, so no existing file is written into.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        accessError(out.errorString(), temp);
    // Kernel-side copy first; a plain read/write loop where the file system cannot.
    const int inFd = in.handle(), outFd = out.handle();
    bool kernelCopy = true;
    for (;;) {
        // Copies up to 1 GiB per call from the current offsets and repeats until a call returns 0,
        // the end of the source.
        const ssize_t n = ::copy_file_range(inFd, nullptr, outFd, nullptr, 1 << 30, 0);
        if (n > 0)
            continue;
        if (n == 0)
            break;
        // These errors mean the kernel copy is unavailable here, e.g. across file systems; any
        // other error is a real failure.
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
            kernelCopy = false;
            break;
        }
        systemError(errno, target);
    }
    // A kernel copy may have written some bytes before it failed, so both files are rewound and
    // the output is truncated before copying again.
    if (!kernelCopy) {
        ::lseek(inFd, 0, SEEK_SET);
        ::lseek(outFd, 0, SEEK_SET);
        if (::ftruncate(outFd, 0) != 0)
            accessError(QString::fromLocal8Bit(std::strerror(errno)), temp);
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(inFd, buffer, sizeof buffer);
            if (n < 0)
                accessError(QString::fromLocal8Bit(std::strerror(errno)), in.fileName());
            if (n == 0)
                break;
            // write may take fewer bytes than asked, so the loop repeats until the whole chunk is
            // written.
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(outFd, buffer + done, size_t(n - done));
                if (w < 0)
                    systemError(errno, target);
                done += w;
            }
        }
    }
    out.close();
}

void AtomicFile::copy(const QString& source, const QString& target, Durability durability) {
    // Checked before writeWith so a missing source never creates a temporary.
    if (!QFileInfo(source).isFile())
        throw KestrovaError(ErrorNumber::FileNotFound, QStringLiteral("File not found: ") + source, kSource);
    writeWith(
        target, [&](const QString& temp) { copyBytes(source, temp, target); }, durability);
}

} // namespace kestrova

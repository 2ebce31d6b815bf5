#include "store/AtomicFile.h"

#include "store/KestrovaError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kSource = QStringLiteral("AtomicFile");
std::function<void(const QString&)> g_beforeRename;

[[noreturn]] void accessError(const QString& what, const QString& path) {
    throw KestrovaError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error (%1: %2)").arg(what, path),
                        kSource);
}

bool syncPath(const QString& path, bool directory) {
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void refuseReadOnlyTarget(const QString& target) {
    QFileInfo info(target);
    if (!info.exists())
        return;
    // Permission bits rather than access(): root may write anything, the user asked for read-only.
    if (!(QFile::permissions(target) & QFileDevice::WriteOwner))
        throw KestrovaError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"), kSource);
    if (info.isDir())
        accessError(QStringLiteral("a folder has that name"), target);
}

QString tempNameFor(const QString& target) {
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() +
           QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace

void AtomicFile::setBeforeRenameHook(std::function<void(const QString&)> hook) { g_beforeRename = std::move(hook); }

void AtomicFile::writeWith(const QString& target, const std::function<void(const QString&)>& fill,
                           Durability durability) {
    const bool synced = durability == Durability::Synced;
    refuseReadOnlyTarget(target);
    const QString temp = tempNameFor(target);
    try {
        fill(temp);
        if (synced && !syncPath(temp, false))
            accessError(QStringLiteral("cannot write"), temp);
        if (QFileInfo::exists(target))
            QFile::setPermissions(temp, QFile::permissions(target));
        if (g_beforeRename)
            g_beforeRename(temp);
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
            accessError(QString::fromLocal8Bit(std::strerror(errno)), target);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    if (synced)
        syncPath(QFileInfo(target).absolutePath(), true);
}

void AtomicFile::copy(const QString& source, const QString& target, Durability durability) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw KestrovaError(ErrorNumber::FileNotFound, QStringLiteral("File not found: ") + source, kSource);
    writeWith(
        target,
        [&in](const QString& temp) {
            QFile out(temp);
            if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                accessError(out.errorString(), temp);
            // Kernel-side copy first; a plain read/write loop where the file system cannot.
            const int inFd = in.handle(), outFd = out.handle();
            bool kernelCopy = true;
            for (;;) {
                const ssize_t n = ::copy_file_range(inFd, nullptr, outFd, nullptr, 1 << 30, 0);
                if (n > 0)
                    continue;
                if (n == 0)
                    break;
                if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
                    kernelCopy = false;
                    break;
                }
                accessError(QString::fromLocal8Bit(std::strerror(errno)), temp);
            }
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
                    for (ssize_t done = 0; done < n;) {
                        const ssize_t w = ::write(outFd, buffer + done, size_t(n - done));
                        if (w < 0)
                            accessError(QString::fromLocal8Bit(std::strerror(errno)), temp);
                        done += w;
                    }
                }
            }
            out.close();
        },
        durability);
}

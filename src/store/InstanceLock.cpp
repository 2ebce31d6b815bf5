#include "store/InstanceLock.h"

#include "store/Paths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>

namespace kestrova {

namespace {

// A lock file younger than this may be one whose creator has not locked it yet.
constexpr qint64 kCreationWindowMs = 2000;

} // namespace

std::unique_ptr<QLockFile> InstanceLock::tryAcquire() {
    auto lock = std::make_unique<QLockFile>(Paths::inProgramFolder(QStringLiteral("kestrova.lock")));
    // A live holder keeps its lock however long it runs.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    if (lock->error() != QLockFile::LockFailedError)
        return nullptr;
    // A process killed while writing the file leaves one that QLockFile cannot read, or that names
    // another machine, and never takes for stale. A live holder keeps the file's native lock, which
    // makes removeStaleLockFile() fail; only a file nobody holds goes.
    const QDateTime modified = QFileInfo(lock->fileName()).lastModified();
    if (modified.isValid() && modified.msecsTo(QDateTime::currentDateTime()) >= kCreationWindowMs &&
        lock->removeStaleLockFile() && lock->tryLock(0))
        return lock;
    return nullptr;
}

} // namespace kestrova

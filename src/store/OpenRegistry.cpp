/*
 * Marks a collection as open by holding a lock file named after the SHA-1 of its resolved absolute
 * path, kept in a kestrova-open folder in the runtime location or else the temp folder. Mark holds
 * the lock for its lifetime, and holder() probes it by trying to take it.
 */
#include "store/OpenRegistry.h"

#include "store/AtomicFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace kestrova {

namespace {

QString lockPath(const QString& path) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    folder += QStringLiteral("/kestrova-open");
    QDir().mkpath(folder);
    const QString real = QFileInfo(AtomicFile::finalTarget(path)).absoluteFilePath();
    return folder + u'/' +
           QString::fromLatin1(QCryptographicHash::hash(real.toUtf8(), QCryptographicHash::Sha1).toHex()) +
           QStringLiteral(".lock");
}

} // namespace

OpenRegistry::Mark::Mark(const QString& path) : m_lock(std::make_unique<QLockFile>(lockPath(path))) {
    m_lock->setStaleLockTime(0);
    // Another window may hold it too; that one's mark stays, and Save asks before overwriting.
    if (!m_lock->tryLock(0))
        m_lock.reset();
}

OpenRegistry::Mark::~Mark() = default;

// A lock it can take has no holder, so it is freed at once and 0 returned; otherwise the pid is
// read from the lock file, 0 when that fails.
qint64 OpenRegistry::holder(const QString& path) {
    QLockFile probe(lockPath(path));
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return 0;
    }
    qint64 pid = 0;
    QString host, app;
    return probe.getLockInfo(&pid, &host, &app) ? pid : 0;
}

} // namespace kestrova

/*
 * Writes exports so that a file is replaced whole or not at all, and finds where the dialog's
 * exports go. replace first refuses unsuitable targets in checkTarget. It then has
 * AtomicFile::writeWith supply a temporary path, opens that as a raw descriptor and lets the
 * caller fill a Writer, which buffers bytes and writes them in large pieces. A movie count of zero
 * abandons the temporary file by throwing; otherwise finish flushes and syncs before writeWith
 * completes. The process-wide hook lets tests make any write fail with a chosen errno.
 */
#include "exchange/ExportFile.h"

#include "TextIds.h"
#include "store/AtomicFile.h"
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/TextTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova {

namespace {

const QString kSource = QStringLiteral("ExportFile");
// Empty unless a test sets it; flush consults it before every write.
std::function<int(qint64)> g_writeFailure;

[[noreturn]] void fail(const QString& description) {
    throw KestrovaError(ErrorNumber::PathFileAccess, description, kSource);
}

QString folderOf(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

// A used-up disk quota is reported the same way as a full disk.
bool diskFull(int error) {
    return error == ENOSPC || error == EDQUOT;
}

// A failed write or sync of the temporary file: the target has not been touched.
[[noreturn]] void writeFailed(int error, const QString& target) {
    // Checked at the moment of failure: only the temporary file was being written, so whatever is
    // at target is still there.
    const QString unchanged =
        QFileInfo::exists(target) ? QStringLiteral(" The existing file is unchanged.") : QString();
    if (diskFull(error))
        fail(QStringLiteral("The disk is full: %1 was not written.%2").arg(target, unchanged));
    fail(QStringLiteral("%1 could not be written (%2).%3")
             .arg(target, QString::fromLocal8Bit(std::strerror(error)), unchanged));
}

// Compares device and inode, so two spellings of one path, or a hard link, count as the same file;
// if either stat fails, they do not.
bool sameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Compares the 16-byte header that starts every SQLite database; a file that cannot be opened, or
// is shorter than that, does not match.
bool isSqliteFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Everything that can be told before a byte is written, so a refused export changes nothing.
void checkTarget(Database& source, const QString& path) {
    // The checks run in this order, and the first that applies throws. The ".ksv" name check
    // applies whether or not the file exists, and ignores case, so "backup.KSV" is refused.
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir())
        fail(QStringLiteral("The folder %1 does not exist: %2 was not written.").arg(folderOf(path), path));
    if (target.exists()) {
        if (target.isDir())
            fail(QStringLiteral("%1 is a folder: an export is not written over it.").arg(path));
        // A source with no path skips this comparison.
        if (!source.path().isEmpty() && sameFile(path, source.path()))
            fail(QStringLiteral("%1 is the collection being exported: an export never replaces it.")
                     .arg(path));
        if (isSqliteFile(path))
            fail(QStringLiteral("%1 is a collection file: an export never replaces it.").arg(path));
        // Permission bits rather than access(): root may write anything, the user asked for read-only.
        if (!(QFile::permissions(path) & QFileDevice::WriteOwner))
            fail(QStringLiteral("%1 is read-only: it was not replaced.").arg(path));
    }
    if (target.suffix().compare(QLatin1String("ksv"), Qt::CaseInsensitive) == 0)
        fail(QStringLiteral("%1 is the name of a collection file: an export is not written under it. "
                            "Choose a name that ends in .csv or .xml.")
                 .arg(path));
}

} // namespace

void ExportFile::setWriteFailureHook(std::function<int(qint64)> hook) {
    g_writeFailure = std::move(hook);
}

// The buffer holds kFlushAt plus 64 KiB, 327680 bytes, so a row that begins below the flush mark
// can usually be finished without a flush in the middle. The Writer does not close fd.
ExportFile::Writer::Writer(int fd, const QString& target)
    : m_fd(fd), m_target(target), m_data(new char[size_t(kFlushAt + (1 << 16))]),
      m_capacity(kFlushAt + (1 << 16)) {}

// Flushing first empties the buffer. Only if size still does not fit is the buffer replaced by one
// of exactly size bytes, which is then kept for the rest of the export.
void ExportFile::Writer::makeRoom(qsizetype size) {
    flush();
    // A single value larger than the buffer (a very long text): the buffer grows to hold it.
    if (size > m_capacity) {
        m_data.reset(new char[size_t(size)]);
        m_capacity = size;
    }
}

// write may take fewer bytes than asked for, so the loop goes on from where it stopped. An
// interrupted call is retried; any other error throws through writeFailed. A hook value stands in
// for errno: a hook that returns ENOSPC once written reaches 1000 makes the first write at or
// after that point fail as a full disk.
void ExportFile::Writer::flush() {
    const char* p = m_data.get();
    qsizetype left = m_used;
    while (left > 0) {
        const int injected = g_writeFailure ? g_writeFailure(m_written) : 0;
        const ssize_t n = injected ? -1 : ::write(m_fd, p, size_t(left));
        if (n < 0) {
            const int error = injected ? injected : errno;
            if (error == EINTR)
                continue;
            writeFailed(error, m_target);
        }
        p += n;
        left -= n;
        m_written += n;
    }
    m_used = 0;
}

void ExportFile::Writer::finish() {
    flush();
    // Synced here so a full disk found only now is told as such; the rename follows.
    if (::fsync(m_fd) != 0)
        writeFailed(errno, m_target);
}

// An empty or blank name, or one containing / or \, is refused: the result is empty and refusal
// holds the reason. A folder that cannot be made throws instead. The extension test is
// case-sensitive, so "list.XML" with ".xml" becomes "list.XML.xml".
QString ExportFile::userPath(const QString& typedName, const QString& extension, QString& refusal) {
    if (typedName.trimmed().isEmpty()) {
        refusal = HämtaText(Txt::YouMustEnterAFilename);
        return {};
    }
    if (typedName.contains(u'/') || typedName.contains(u'\\')) {
        refusal = QStringLiteral("The filename may not contain \\ or /.");
        return {};
    }
    const QString folder = Paths::inProgramFolder(QStringLiteral("User"));
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("The folder %1 could not be made: the program folder is missing or read-only.")
                 .arg(QDir::toNativeSeparators(folder)));
    const QString name = typedName.endsWith(extension) ? typedName : typedName + extension;
    return QDir(folder).filePath(name);
}

// Returns the count from write. Any exception from write or from the file work leaves through
// writeWith; only the zero-movie marker is caught here.
int ExportFile::replace(Database& source, const QString& path, const std::function<int(Writer&)>& write) {
    checkTarget(source, path);
    int movies = 0;
    // The whole export is produced into the temporary file; a collection without movies throws this
    // away so the rename never happens and an existing file stays as it is.
    struct Nothing {};
    try {
        AtomicFile::writeWith(path, [&](const QString& temp) {
            // O_EXCL makes the open fail rather than reuse a file already at the temporary path.
            const int fd =
                ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) {
                const int error = errno;
                // Permission and read-only-filesystem errors are reported as a read-only folder
                // and ENOENT as a missing folder; anything else is reported with its system
                // message.
                if (error == EACCES || error == EPERM || error == EROFS)
                    fail(QStringLiteral("The folder %1 is read-only: %2 cannot be written there.")
                             .arg(folderOf(path), path));
                if (error == ENOENT)
                    fail(QStringLiteral("The folder %1 does not exist: %2 was not written.")
                             .arg(folderOf(path), path));
                writeFailed(error, path);
            }
            // Declared before the Writer, so it is destroyed after it, and the descriptor is
            // closed on every way out, including a throw from write or finish.
            struct Close {
                int fd;
                ~Close() { ::close(fd); }
            } closer{fd};
            Writer out(fd, path);
            movies = write(out);
            if (movies == 0)
                throw Nothing{};
            out.finish();
        });
    } catch (const Nothing&) {
    }
    return movies;
}

// A refused name gives warning set and written false. existed is taken before the export so the
// no-movies message can say the old file was left alone. The count is pluralised: 1 gives "1 value
// had", 3 gives "3 values had".
ExportFile::Outcome ExportFile::exportToUserFolder(const QString& typedName, const QString& extension,
                                                   const std::function<Result(const QString&)>& exportTo) {
    Outcome outcome;
    const QString path = userPath(typedName, extension, outcome.message);
    if (path.isEmpty()) {
        outcome.warning = true;
        return outcome;
    }
    const bool existed = QFileInfo::exists(path);
    const Result result = exportTo(path);
    if (result.movies == 0) {
        outcome.message = existed ? QStringLiteral("There are no movies to export: %1 was left as it was.")
                                        .arg(QFileInfo(path).fileName())
                                  : QStringLiteral("There are no movies to export.");
        return outcome;
    }
    outcome.written = true;
    outcome.message = HämtaText(Txt::Finished);
    if (result.unwritable > 0)
        outcome.message +=
            QStringLiteral("\n\n%1 value%2 had characters that Windows-1252 cannot hold: they were written "
                           "with \"?\" in their place. Export in UTF-8 to keep them.")
                .arg(result.unwritable)
                .arg(result.unwritable == 1 ? QString() : QStringLiteral("s"));
    return outcome;
}

} // namespace kestrova

#include "archive/ZipExtractionClass.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kestrova {

namespace {

constexpr quint16 EncryptedFlag = 0x0001;
constexpr quint16 StrongEncryptionFlag = 0x0040;
constexpr quint16 MethodStored = 0;
constexpr quint16 MethodDeflated = 8;
constexpr quint8 UnixHost = 3;
constexpr quint32 UnixTypeMask = 0xF000;
constexpr quint32 UnixSymlink = 0xA000;
constexpr qint64 ChunkSize = 64 * 1024;

struct EntryPath {
    QStringList parts; // the folders and the file name, without "." and empty parts
    bool folder = false;
};

// Splits a stored name at "/" and "\". Nothing is returned for a name that could reach outside the
// target folder: absolute, with a drive letter, with a ".." part, or with a NUL.
std::optional<EntryPath> entryPath(const QString& name) {
    if (name.isEmpty() || name.contains(QChar(0)) || name.startsWith(u'/') || name.startsWith(u'\\'))
        return std::nullopt;
    if (name.size() >= 2 && name[1] == u':' && name[0].isLetter())
        return std::nullopt;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    EntryPath path;
    path.folder = name.endsWith(u'/') || name.endsWith(u'\\');
    for (const QString& part : name.split(separators, Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return std::nullopt;
        if (part != QLatin1String("."))
            path.parts << part;
    }
    if (path.parts.isEmpty() && !path.folder)
        return std::nullopt;
    return path;
}

// Control characters (a NUL above all) would cut or garble a message.
QString printable(QString name) {
    for (QChar& c : name) {
        if (c.unicode() < 0x20)
            c = u'?';
    }
    return name;
}

bool isSymlink(const ZipRecords::CentralHeader& header) {
    return (header.madeBy >> 8) == UnixHost &&
           ((header.externalAttributes >> 16) & UnixTypeMask) == UnixSymlink;
}

// Entries made on Unix keep their executable bits, for each class that may read the new file (which
// already carries the user's umask); setuid, setgid and sticky bits are never applied.
void applyExecutableBits(const QString& file, const ZipRecords::CentralHeader& header) {
    if ((header.madeBy >> 8) != UnixHost)
        return;
    const quint32 mode = (header.externalAttributes >> 16) & 0777;
    QFileDevice::Permissions p = QFile::permissions(file);
    const QFileDevice::Permissions before = p;
    if ((mode & 0100) && (p & QFileDevice::ReadOwner))
        p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if ((mode & 0010) && (p & QFileDevice::ReadGroup))
        p |= QFileDevice::ExeGroup;
    if ((mode & 0001) && (p & QFileDevice::ReadOther))
        p |= QFileDevice::ExeOther;
    if (p != before)
        QFile::setPermissions(file, p);
}

bool isInside(const QString& path, const QString& root) {
    return path == root || path.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

// A hidden name beside the target, in the shape every temporary file of ours has.
QString tempNameFor(const QString& folder, const QString& fileName) {
    return folder + QStringLiteral("/.") + fileName +
           QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Moves temp to target unless target exists (errno EEXIST then), also when a file appears there
// after the check.
bool renameNoReplace(const QString& temp, const QString& target) {
    const QByteArray from = QFile::encodeName(temp), to = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link refuses an existing name as well.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

enum class Sync {
    Written, // the file's data handed to the disk, without a commit of its own
    Data,    // the file's data on disk (fdatasync)
    Folder,  // the folder's entries on disk, with what the file system commits along with them
};

// A sync of one file or folder by its path.
bool syncPath(const QString& path, Sync how) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | (how == Sync::Folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    int rc = 0;
    switch (how) {
    case Sync::Written:
        rc = ::sync_file_range(
            fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        break;
    case Sync::Data:
        rc = ::fdatasync(fd);
        break;
    case Sync::Folder:
        rc = ::fsync(fd);
        break;
    }
    ::close(fd);
    return rc == 0;
}

struct InflateEnd {
    z_stream& stream;
    ~InflateEnd() { inflateEnd(&stream); }
};

} // namespace

ZipExtractionClass::ZipExtractionClass(QObject* parent) : QObject(parent) {}

ZipExtractionClass::~ZipExtractionClass() = default;

void ZipExtractionClass::setLimits(qint64 maxEntrySize, qint64 maxTotalSize) {
    m_maxEntrySize = maxEntrySize;
    m_maxTotalSize = maxTotalSize;
}

QString ZipExtractionClass::ZLibVersion() {
    const char* version = zlibVersion();
    if (!version || !*version) {
        emit ZipError(ZlibMissing, QStringLiteral("Zlib is not installed"));
        return {};
    }
    return QString::fromLatin1(version);
}

bool ZipExtractionClass::OpenZip(const QString& ZipPath) {
    emit Status(QStringLiteral("Opening Zip"));
    CloseZip();
    if (!QFileInfo::exists(ZipPath)) {
        emit ZipError(FileMissing, QStringLiteral("The file ") + ZipPath + QStringLiteral(" doesn't exist"));
        return false;
    }
    m_file.setFileName(ZipPath);
    if (m_file.open(QIODevice::ReadOnly))
        m_end = ZipRecords::findEndRecord(m_file);
    if (!m_end) {
        m_file.close();
        emit ZipError(NotAZipFile,
                      QStringLiteral("The file ") + ZipPath + QStringLiteral(" is not a Zip file"));
        return false;
    }
    emit Status(QStringLiteral("Zip Opened"));
    return true;
}

void ZipExtractionClass::CloseZip() {
    if (m_file.isOpen()) {
        m_file.close();
        emit Status(QStringLiteral("Zip Closed"));
    }
    m_end.reset();
}

bool ZipExtractionClass::Extract(const QString& FolderPath, bool PreservePath, bool Overwrite) {
    m_failedEntries = 0;
    m_extractedTotal = 0;
    m_syncFailed = false;
    if (ZLibVersion().isEmpty())
        return false;
    emit Status(QStringLiteral("Extracting Files"));
    if (!m_end) {
        emit ZipError(NoZipOpen, QStringLiteral("There is no Zip File Open"));
        return false;
    }
    const QString root = QDir().mkpath(FolderPath) ? QFileInfo(FolderPath).canonicalFilePath() : QString();
    if (root.isEmpty()) {
        emit ZipError(CannotCreateFolder, QStringLiteral("Can't create the folder ") + FolderPath);
        return false;
    }
    // A handler may close or reopen the archive while events are processed: work on a copy.
    const ZipRecords::EndRecord end = *m_end;
    if (end.disk != end.centralDisk || end.entriesOnDisk != end.totalEntries) {
        emit Status(QStringLiteral("Extraction Complete"));
        return false;
    }

    const quint64 total = end.totalEntries;
    const qint64 directoryEnd = qint64(end.centralOffset + end.centralSize);
    qint64 position = qint64(end.centralOffset);
    for (quint64 i = 1; i <= total; ++i) {
        const auto header = ZipRecords::readCentralHeader(m_file, position, directoryEnd);
        if (!header) {
            emit ZipError(NotAZipFile, QStringLiteral("The file ") + m_file.fileName() +
                                           QStringLiteral(" is not a Zip file"));
            m_failedEntries += int(total - i + 1);
            break;
        }
        position = header->next;
        try {
            extractEntry(end, *header, root, PreservePath, Overwrite);
        } catch (const Fault& fault) {
            ++m_failedEntries;
            emit ZipError(fault.number, fault.description);
        }
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        bool cancel = false;
        emit Progress(int(std::lround(double(i) * 100.0 / double(total))), cancel);
        if (cancel || !m_file.isOpen()) {
            finishRun(root);
            return false;
        }
    }
    finishRun(root);
    if (m_failedEntries > 0) {
        emit ZipError(EntriesFailed,
                      QStringLiteral("%1 of %2 entries were not extracted").arg(m_failedEntries).arg(total));
    }
    emit Status(QStringLiteral("Extraction Complete"));
    return m_failedEntries == 0 && !m_syncFailed;
}

void ZipExtractionClass::extractEntry(const ZipRecords::EndRecord& end,
                                      const ZipRecords::CentralHeader& header, const QString& root,
                                      bool preservePath, bool overwrite) {
    const auto decoded = ZipRecords::decodeName(header);
    const QString name = printable(decoded.value_or(QString::fromLatin1(header.name)));
    emit Status(QStringLiteral("Extracting ...\\") + name);

    const auto path = decoded ? entryPath(*decoded) : std::nullopt;
    if (!path)
        throw Fault{UnsafePath,
                    QStringLiteral("The name ") + name + QStringLiteral(" is not a safe path in ") + root};
    const bool encrypted = header.flags & (EncryptedFlag | StrongEncryptionFlag);
    if (encrypted || header.zip64 || isSymlink(header) || header.disk != end.disk ||
        (header.method != MethodStored && header.method != MethodDeflated)) {
        throw Fault{UnsupportedMethod,
                    QStringLiteral("The compression Method for ") + name + QStringLiteral(" is unsupported")};
    }
    if (path->folder) {
        if (preservePath)
            makeFolders(root, path->parts);
        return;
    }
    if (qint64(header.uncompressedSize) > m_maxEntrySize ||
        qint64(header.uncompressedSize) > m_maxTotalSize - m_extractedTotal)
        throw Fault{EntryTooLarge, QStringLiteral("The entry ") + name + QStringLiteral(" is too large")};

    const QString folder =
        makeFolders(root, preservePath ? path->parts.mid(0, path->parts.size() - 1) : QStringList());
    const QString target = folder + u'/' + path->parts.last();
    const QFileInfo existing(target);
    if (existing.exists() || existing.isSymLink()) {
        if (!overwrite)
            throw Fault{FileExists, QStringLiteral("The file ") + target + QStringLiteral(" already exists")};
        // Read-only by its permission bits, as the user asked, even though root could write it.
        const bool readOnly = !(QFile::permissions(target) & QFileDevice::WriteOwner);
        if (!existing.isSymLink() && (existing.isDir() || readOnly))
            throw Fault{CannotRemove, QStringLiteral("Can't remove the file ") + target};
    }

    const qint64 dataOffset = localDataOffset(end, header, name, target);
    m_extractedTotal += qint64(header.uncompressedSize);
    const QString temp = tempNameFor(folder, path->parts.last());
    try {
        writeData(header, dataOffset, temp, target);
        applyExecutableBits(temp, header);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    for (QString f = folder; f.size() >= root.size() && !m_folders.contains(f); f = QFileInfo(f).path())
        m_folders.insert(f);
    placeFile(temp, target, existing.exists() || existing.isSymLink(), overwrite);
}

qint64 ZipExtractionClass::localDataOffset(const ZipRecords::EndRecord& end,
                                           const ZipRecords::CentralHeader& header, const QString& name,
                                           const QString& target) {
    const Fault damaged{ChecksumError, QStringLiteral("Data checksum error in ") + target};
    const qint64 directoryStart = qint64(end.centralOffset);
    const auto local = ZipRecords::readLocalHeader(m_file, qint64(header.localOffset), directoryStart);
    if (!local || local->method != header.method)
        throw damaged;
    if (local->zip64 || (local->flags & (EncryptedFlag | StrongEncryptionFlag)))
        throw Fault{UnsupportedMethod,
                    QStringLiteral("The compression Method for ") + name + QStringLiteral(" is unsupported")};
    if (header.compressedSize > quint64(directoryStart - local->dataOffset))
        throw damaged;
    return local->dataOffset;
}

void ZipExtractionClass::placeFile(const QString& temp, const QString& target, bool existed, bool overwrite) {
    // A new file goes into place at once: nothing is lost if a crash leaves it short.
    if (!existed) {
        if (renameNoReplace(temp, target)) {
            m_written << target;
            return;
        }
        const bool appeared = errno == EEXIST;
        if (!appeared || !overwrite) {
            QFile::remove(temp);
            if (appeared)
                throw Fault{FileExists,
                            QStringLiteral("The file ") + target + QStringLiteral(" already exists")};
            throw Fault{CannotWrite, QStringLiteral("Can't write the file ") + target};
        }
    }
    // An existing file is replaced only once the run's data is on disk. A later entry of the same
    // name supersedes an earlier one still waiting.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->target == target) {
            QFile::remove(it->temp);
            m_pending.erase(it);
            break;
        }
    }
    m_pending.push_back({temp, target});
}

void ZipExtractionClass::finishRun(const QString& root) {
    if (m_written.isEmpty() && m_pending.empty())
        return;
    // New files: their data written out (begun as each was written), committed with the folders below.
    bool synced = true;
    for (const QString& path : std::as_const(m_written))
        synced = syncPath(path, Sync::Written) && synced;
    // A file that replaces an existing one is on disk in full before its name moves.
    for (const Pending& p : m_pending) {
        if (synced && syncPath(p.temp, Sync::Data) &&
            std::rename(QFile::encodeName(p.temp).constData(), QFile::encodeName(p.target).constData()) == 0)
            continue;
        QFile::remove(p.temp);
        ++m_failedEntries;
        emit ZipError(CannotWrite, QStringLiteral("Can't write the file ") + p.target);
    }
    // The new names last: the files they lead to are complete on disk by now.
    for (const QString& folder : std::as_const(m_folders))
        synced = syncPath(folder, Sync::Folder) && synced;
    if (!synced)
        emit ZipError(CannotWrite, QStringLiteral("Can't write the files in ") + root);
    m_pending.clear();
    m_written.clear();
    m_folders.clear();
    m_syncFailed = !synced;
}

QString ZipExtractionClass::makeFolders(const QString& root, const QStringList& parts) const {
    QString folder = root;
    for (const QString& part : parts) {
        folder += u'/' + part;
        const QFileInfo info(folder);
        // A link could lead anywhere; an archive never gets to pass through one.
        if (info.isSymLink())
            throw Fault{UnsafePath, QStringLiteral("The name ") + printable(parts.join(u'/')) +
                                        QStringLiteral(" is not a safe path in ") + root};
        if (info.isDir())
            continue;
        if (info.exists() || !QDir().mkdir(folder))
            throw Fault{CannotCreateFolder, QStringLiteral("Can't create the folder ") + folder};
    }
    if (!isInside(QFileInfo(folder).canonicalFilePath(), root))
        throw Fault{UnsafePath, QStringLiteral("The name ") + printable(parts.join(u'/')) +
                                    QStringLiteral(" is not a safe path in ") + root};
    return folder;
}

void ZipExtractionClass::writeData(const ZipRecords::CentralHeader& header, qint64 dataOffset,
                                   const QString& tempPath, const QString& target) {
    const Fault damaged{ChecksumError, QStringLiteral("Data checksum error in ") + target};
    const Fault unwritable{CannotWrite, QStringLiteral("Can't write the file ") + target};
    QFile out(tempPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw unwritable;
    if (!m_file.seek(dataOffset))
        throw damaged;

    uLong crc = crc32(0, nullptr, 0);
    quint64 produced = 0;
    const auto put = [&](const char* data, qint64 length) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(length));
        produced += quint64(length);
        if (produced > header.uncompressedSize)
            throw damaged;
        if (out.write(data, length) != length)
            throw unwritable;
    };
    QByteArray input(ChunkSize, Qt::Uninitialized);
    quint64 remaining = header.compressedSize;
    const auto take = [&]() {
        const qint64 length = m_file.read(input.data(), qint64(std::min<quint64>(remaining, ChunkSize)));
        if (length <= 0)
            throw damaged;
        remaining -= quint64(length);
        return length;
    };

    if (header.method == MethodStored) {
        if (header.compressedSize != header.uncompressedSize)
            throw damaged;
        while (remaining > 0) {
            const qint64 length = take();
            put(input.constData(), length);
        }
    } else {
        // Zip entries hold raw deflate data: no zlib header, no Adler-32 trailer.
        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            throw damaged;
        const InflateEnd end{stream};
        QByteArray output(ChunkSize, Qt::Uninitialized);
        int result = Z_OK;
        while (result != Z_STREAM_END) {
            if (stream.avail_in == 0 && remaining > 0) {
                stream.avail_in = uInt(take());
                stream.next_in = reinterpret_cast<Bytef*>(input.data());
            }
            stream.next_out = reinterpret_cast<Bytef*>(output.data());
            stream.avail_out = uInt(ChunkSize);
            result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END)
                throw damaged;
            put(output.constData(), ChunkSize - stream.avail_out);
        }
    }
    if (produced != header.uncompressedSize || crc != header.crc)
        throw damaged;
    if (!out.flush())
        throw unwritable;
    // The disk starts on it now; the run waits for all its files once at its end.
    ::sync_file_range(out.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
    out.close();
}

} // namespace kestrova

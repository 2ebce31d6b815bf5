#pragma once

#include "archive/ZipRecords.h"

#include <QFile>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kestrova {

// Reads a one-disk zip archive and extracts its stored and deflated entries into a folder.
// Failures are reported through ZipError, never thrown. Everything unsafe or unsupported in an
// archive (names leading out of the folder, links, encryption, zip64, other methods, damaged data)
// is refused entry by entry, and a refused entry leaves no file behind. Each entry is written to a
// temporary file beside its target and renamed into place; an entry that would replace an existing
// file is renamed only after the whole run's data is on disk, so a crash, a power cut or a refused
// entry never leaves an existing file replaced by a broken one. The run waits for the disk once, at
// its end, for all its files together, and syncs each folder it changed once.
class ZipExtractionClass : public QObject {
    Q_OBJECT

public:
    enum Error {
        ZlibMissing = 1,
        NotAZipFile = 2,
        NoZipOpen = 3,
        UnsupportedMethod = 4,
        ChecksumError = 5,
        FileMissing = 10,
        FileExists = 11,
        CannotRemove = 12,
        CannotCreateFolder = 13,
        UnsafePath = 14,
        EntryTooLarge = 15,
        CannotWrite = 16,
        EntriesFailed = 17,
    };

    static constexpr qint64 DefaultMaxEntrySize = qint64(1) << 30;
    static constexpr qint64 DefaultMaxTotalSize = qint64(4) << 30;

    explicit ZipExtractionClass(QObject* parent = nullptr);
    ~ZipExtractionClass() override;

    bool OpenZip(const QString& ZipPath);
    void CloseZip();
    // Extracts every entry into FolderPath, with the entries' folders when PreservePath is set,
    // replacing existing files when Overwrite is set. False when the archive could not be read,
    // the run was cancelled, or any entry failed (FailedEntries() says how many).
    bool Extract(const QString& FolderPath, bool PreservePath, bool Overwrite);
    QString ZLibVersion();

    int FailedEntries() const { return m_failedEntries; }
    // Caps on the declared uncompressed size of one entry and of all entries of one Extract.
    void setLimits(qint64 maxEntrySize, qint64 maxTotalSize);

signals:
    // Connect directly: a handler sets Cancel to stop the extraction after the current entry.
    void Progress(int Percent, bool& Cancel);
    void Status(const QString& Text);
    void ZipError(int Number, const QString& Description);

private:
    struct Fault {
        int number;
        QString description;
    };

    // Each throws the Fault to report when it refuses an entry; the entry then leaves no file.
    void extractEntry(const ZipRecords::EndRecord& end, const ZipRecords::CentralHeader& header,
                      const QString& root, bool preservePath, bool overwrite);
    // Where the entry's data starts, checked against its local header.
    qint64 localDataOffset(const ZipRecords::EndRecord& end, const ZipRecords::CentralHeader& header,
                           const QString& name, const QString& target);
    // Puts the written temporary file in place: a new file at once, a replacement at the end of the run.
    void placeFile(const QString& temp, const QString& target, bool existed, bool overwrite);
    // Creates the folders under root, level by level; returns the innermost.
    QString makeFolders(const QString& root, const QStringList& parts) const;
    // Fills tempPath with the entry's data, proven by its length and CRC-32.
    void writeData(const ZipRecords::CentralHeader& header, qint64 dataOffset, const QString& tempPath,
                   const QString& target);
    // Makes the run durable: waits for the new files' data, syncs and moves the entries that replace
    // existing files, then syncs the folders. Called once at the end of every run, cancelled or not.
    void finishRun(const QString& root);

    // An entry written to its temporary file, waiting to replace an existing file.
    struct Pending {
        QString temp;
        QString target;
    };
    std::vector<Pending> m_pending;
    QStringList m_written;   // new files of the run, in place
    QSet<QString> m_folders; // folders whose entries changed
    bool m_syncFailed = false;

    QFile m_file;
    std::optional<ZipRecords::EndRecord> m_end;
    qint64 m_maxEntrySize = DefaultMaxEntrySize;
    qint64 m_maxTotalSize = DefaultMaxTotalSize;
    qint64 m_extractedTotal = 0;
    int m_failedEntries = 0;
};

} // namespace kestrova

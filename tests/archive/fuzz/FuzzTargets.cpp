/*
 * Runs fuzzed bytes through the archive reader and the zlib bridge, checking after each run the
 * rules the header states. fuzzZipExtraction writes the input to a file in one process-wide
 * temporary folder, clears a fence folder that holds only the target, and extracts into it under
 * small size caps. fuzzUnCompress splits off a form byte and checks that any accepted stream has
 * the declared length and survives a round trip. Each call reuses the same scratch paths, so calls
 * must not overlap.
 */
#include "archive/fuzz/FuzzTargets.h"

#include "archive/ZipExtractionClass.h"
#include "archive/ZlibBridge.h"
#include "store/KestrovaError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace kestrova {

namespace {

// A single temporary folder lives for the whole process and is removed at exit; every call
// overwrites input.zip and rebuilds the fence inside it.
QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

bool holdsLinks(const QString& folder) {
    // The iterator is not given FollowSymlinks, so a link to a folder is reported as an entry and
    // never entered.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (QFileInfo(it.next()).isSymLink())
            return true;
    }
    return false;
}

// Reads the first four bytes as a little-endian number: bytes 01 02 00 00 give 0x0201, which is
// 513.
quint32 le32(const QByteArray& bytes) {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value |= quint32(quint8(bytes[i])) << (8 * i);
    return value;
}

} // namespace

bool fuzzZipExtraction(const std::uint8_t* data, std::size_t size) {
    // Any error number outside this set breaks the invariant, even when the run itself fails as
    // expected.
    static const QSet<int> known = {2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17};
    const QString archive = scratch().filePath(QStringLiteral("input.zip"));
    const QString fence = scratch().filePath(QStringLiteral("fence"));
    const QString target = fence + QStringLiteral("/target");
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            return false;
    }
    // The fence is emptied and the target remade before each run, so any extra name found in it
    // afterwards came from this extraction.
    QDir(fence).removeRecursively();
    QDir().mkpath(target);

    bool ok = true;
    {
        ZipExtractionClass zip;
        // The caps of 1 MiB per entry and 4 MiB in total keep a fuzzed archive from writing much
        // to disk.
        zip.setLimits(1 << 20, 4 << 20);
        int errors = 0;
        QObject::connect(&zip, &ZipExtractionClass::ZipError, [&](int number, const QString&) {
            ++errors;
            ok = ok && known.contains(number);
        });
        // An odd input size turns Overwrite on, so the corpus reaches both paths. A failed open or
        // extract is allowed, but success must come with no error and no failed entry.
        if (zip.OpenZip(archive) && zip.Extract(target, true, size % 2 == 1))
            ok = ok && errors == 0 && zip.FailedEntries() == 0;
    }
    ok = ok && QDir(fence).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) ==
                   QStringList{QStringLiteral("target")};
    return ok && !holdsLinks(target);
}

bool fuzzUnCompress(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return zlib::UnCompress(QByteArray()).isEmpty();
    const QByteArray input(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const bool bare = data[0] & 1;
    // The bare form needs four key bytes; shorter inputs are accepted without a call.
    if (bare && input.size() < 4)
        return true;
    try {
        const QByteArray stream = bare ? input.mid(4) : input;
        const QByteArray output = bare ? zlib::UnCompress(stream, le32(input)) : zlib::UnCompress(stream);
        if (stream.isEmpty())
            return output.isEmpty(); // nothing in, nothing out, whatever the key says
        // In both forms the output must be exactly as long as the first four input bytes say.
        if (output.size() != qsizetype(le32(input)))
            return false;
        // What was accepted compresses and reads back unchanged.
        return zlib::UnCompress(zlib::Compress(output)) == output;
    } catch (const KestrovaError& e) {
        // Damaged data and an exceeded size are the only errors an input may cause.
        return e.number() == 5 || e.number() == 15;
    }
}

} // namespace kestrova

/*
 * Parses the fixed records of a zip archive from a QFile: the end record (with its zip64
 * counterpart), central headers and local headers, and decodes entry names. findEndRecord yields
 * the directory's offset and size, from which a caller bounds readCentralHeader, whose next field
 * chains one header to the following one; readLocalHeader is bounded by a limit in the same way.
 * Every read goes through readAt, which yields nothing unless exactly the requested bytes arrive,
 * and lengths taken from the file are checked against the file size or the limit before the bytes
 * they cover are read. The helpers keep no state of their own; only the QFile's position moves
 * with each read.
 */
#include "archive/ZipRecords.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace kestrova {

namespace {

constexpr quint32 Zip64LocatorSignature = 0x07064B50;
constexpr quint32 Zip64EndSignature = 0x06064B50;
// Sizes of the fixed parts of each record; names, extra fields and comments follow them.
constexpr int CentralHeaderSize = 46;
constexpr int LocalHeaderSize = 30;
constexpr int Zip64LocatorSize = 20;
constexpr int Zip64EndSize = 56;
constexpr quint16 Zip64ExtraTag = 0x0001;
constexpr quint16 Utf8NameFlag = 0x0800;

// Code page 437, the application note's encoding of names without the UTF-8 flag: bytes 0x80-0xFF.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Little-endian reads with no bounds check of their own; callers keep at through at + 1, + 3 or +
// 7 inside b. le32 joins two le16 reads, so bytes 50 4B 05 06 give 0x06054B50.
quint16 le16(const QByteArray& b, qsizetype at) {
    return quint16(quint8(b[at])) | quint16(quint8(b[at + 1])) << 8;
}
quint32 le32(const QByteArray& b, qsizetype at) {
    return quint32(le16(b, at)) | quint32(le16(b, at + 2)) << 16;
}
quint64 le64(const QByteArray& b, qsizetype at) {
    return quint64(le32(b, at)) | quint64(le32(b, at + 4)) << 32;
}

// Exactly length bytes at position, or nothing.
std::optional<QByteArray> readAt(QFile& file, qint64 position, qint64 length) {
    // A seek past the end of the file can succeed, so the size comparison below is what rejects a
    // short read.
    if (position < 0 || length < 0 || !file.seek(position))
        return std::nullopt;
    QByteArray bytes = file.read(length);
    if (bytes.size() != length)
        return std::nullopt;
    return bytes;
}

bool hasExtraField(const QByteArray& extra, quint16 tag) {
    // Each extra record is a 2-byte tag, a 2-byte data size and the data, so the step is 4 plus
    // that size. The loop only needs the 4-byte header to fit; a size that runs past the end
    // simply ends the loop on the next test.
    for (qsizetype at = 0; at + 4 <= extra.size(); at += 4 + le16(extra, at + 2)) {
        if (le16(extra, at) == tag)
            return true;
    }
    return false;
}

// Replaces the end record's values with those of the zip64 end record that its locator names.
bool readZip64End(QFile& file, ZipRecords::EndRecord& end, qint64& directoryLimit) {
    // The locator sits directly before the end record; a negative locatorAt, for an end record
    // near the file's start, is refused by readAt.
    const qint64 locatorAt = end.position - Zip64LocatorSize;
    const auto locator = readAt(file, locatorAt, Zip64LocatorSize);
    if (!locator || le32(*locator, 0) != Zip64LocatorSignature)
        return false;
    const quint64 recordAt = le64(*locator, 8);
    // The zip64 record must end at or before the locator. The subtraction form avoids overflowing
    // recordAt + 56: with locatorAt 1000 and recordAt 950 only 50 bytes remain, so the record is
    // refused.
    if (recordAt > quint64(locatorAt) || quint64(locatorAt) - recordAt < Zip64EndSize)
        return false;
    const auto record = readAt(file, qint64(recordAt), Zip64EndSize);
    if (!record || le32(*record, 0) != Zip64EndSignature)
        return false;
    end.disk = le32(*record, 16);
    end.centralDisk = le32(*record, 20);
    end.entriesOnDisk = le64(*record, 24);
    end.totalEntries = le64(*record, 32);
    end.centralSize = le64(*record, 40);
    end.centralOffset = le64(*record, 48);
    // The central directory must then end before the zip64 record rather than before the end
    // record.
    directoryLimit = qint64(recordAt);
    return true;
}

} // namespace

std::optional<ZipRecords::EndRecord> ZipRecords::findEndRecord(QFile& file) {
    const qint64 size = file.size();
    if (size < EndRecordSize)
        return std::nullopt;
    // The tail covers the longest possible comment; a smaller file is read whole.
    const qint64 tailStart = std::max<qint64>(0, size - (EndRecordSize + MaxCommentLength));
    const auto tail = readAt(file, tailStart, size - tailStart);
    if (!tail)
        return std::nullopt;
    // A comment may itself hold the signature; a record whose comment ends the file wins over one
    // that only fits inside it.
    std::optional<EndRecord> fallback;
    // Scans back from the last offset where a whole 22-byte record fits, so the fallback kept is
    // the valid candidate nearest the file's end.
    for (qsizetype i = tail->size() - EndRecordSize; i >= 0; --i) {
        if (le32(*tail, i) != EndSignature)
            continue;
        EndRecord end;
        end.position = tailStart + i;
        end.disk = le16(*tail, i + 4);
        end.centralDisk = le16(*tail, i + 6);
        end.entriesOnDisk = le16(*tail, i + 8);
        end.totalEntries = le16(*tail, i + 10);
        end.centralSize = le32(*tail, i + 12);
        end.centralOffset = le32(*tail, i + 16);
        const int commentLength = le16(*tail, i + 20);
        // A comment running past the end of the file rules out this candidate.
        if (end.position + EndRecordSize + commentLength > size)
            continue;
        qint64 directoryLimit = end.position;
        // Any field at its 16- or 32-bit maximum defers to the zip64 record; if that cannot be
        // read, the candidate is dropped rather than used with the placeholder values.
        const bool deferred = end.disk == 0xFFFF || end.centralDisk == 0xFFFF ||
                              end.entriesOnDisk == 0xFFFF || end.totalEntries == 0xFFFF ||
                              end.centralSize == 0xFFFFFFFF || end.centralOffset == 0xFFFFFFFF;
        if (deferred && !readZip64End(file, end, directoryLimit))
            continue;
        // Checked by subtraction so a huge offset plus size cannot wrap.
        if (end.centralOffset > quint64(directoryLimit) ||
            end.centralSize > quint64(directoryLimit) - end.centralOffset)
            continue;
        // Every central header takes at least 46 bytes, so a directory of 460 bytes allows at most
        // 10 entries.
        if (end.totalEntries > end.centralSize / CentralHeaderSize || end.entriesOnDisk > end.totalEntries)
            continue;
        if (end.position + EndRecordSize + commentLength == size)
            return end;
        if (!fallback)
            fallback = end;
    }
    return fallback;
}

std::optional<ZipRecords::CentralHeader> ZipRecords::readCentralHeader(QFile& file, qint64 position,
                                                                       qint64 limit) {
    if (position < 0 || position + CentralHeaderSize > limit)
        return std::nullopt;
    const auto fixed = readAt(file, position, CentralHeaderSize);
    if (!fixed || le32(*fixed, 0) != CentralSignature)
        return std::nullopt;
    const int nameLength = le16(*fixed, 28);
    const int extraLength = le16(*fixed, 30);
    const int commentLength = le16(*fixed, 32);
    // Three 16-bit lengths add at most 196,605 bytes, so next cannot overflow; the comment is only
    // bounded, never read.
    const qint64 next = position + CentralHeaderSize + nameLength + extraLength + commentLength;
    if (next > limit)
        return std::nullopt;
    // Name and extra field are read together and split below by nameLength.
    const auto variable = readAt(file, position + CentralHeaderSize, nameLength + extraLength);
    if (!variable)
        return std::nullopt;

    CentralHeader header;
    header.madeBy = le16(*fixed, 4);
    header.flags = le16(*fixed, 8);
    header.method = le16(*fixed, 10);
    header.crc = le32(*fixed, 16);
    header.compressedSize = le32(*fixed, 20);
    header.uncompressedSize = le32(*fixed, 24);
    header.disk = le16(*fixed, 34);
    header.externalAttributes = le32(*fixed, 38);
    header.localOffset = le32(*fixed, 42);
    header.name = variable->left(nameLength);
    // Sizes and offset stay the 32-bit values of the fixed part; zip64 only marks that they are
    // not the real ones.
    header.zip64 = header.compressedSize == 0xFFFFFFFF || header.uncompressedSize == 0xFFFFFFFF ||
                   header.localOffset == 0xFFFFFFFF || header.disk == 0xFFFF ||
                   hasExtraField(variable->mid(nameLength), Zip64ExtraTag);
    header.next = next;
    return header;
}

std::optional<ZipRecords::LocalHeader> ZipRecords::readLocalHeader(QFile& file, qint64 position,
                                                                   qint64 limit) {
    if (position < 0 || position + LocalHeaderSize > limit)
        return std::nullopt;
    const auto fixed = readAt(file, position, LocalHeaderSize);
    if (!fixed || le32(*fixed, 0) != LocalSignature)
        return std::nullopt;
    const int nameLength = le16(*fixed, 26);
    const int extraLength = le16(*fixed, 28);
    const qint64 dataOffset = position + LocalHeaderSize + nameLength + extraLength;
    if (dataOffset > limit)
        return std::nullopt;
    const auto extra = readAt(file, position + LocalHeaderSize + nameLength, extraLength);
    if (!extra)
        return std::nullopt;

    LocalHeader header;
    header.flags = le16(*fixed, 6);
    header.method = le16(*fixed, 8);
    // Offsets 18 and 22 hold the compressed and uncompressed sizes.
    header.zip64 = le32(*fixed, 18) == 0xFFFFFFFF || le32(*fixed, 22) == 0xFFFFFFFF ||
                   hasExtraField(*extra, Zip64ExtraTag);
    header.dataOffset = dataOffset;
    return header;
}

std::optional<QString> ZipRecords::decodeName(const CentralHeader& header) {
    if (header.flags & Utf8NameFlag) {
        // A stateless decoder keeps no partial sequence, so hasError reflects this one name.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString name = utf8(header.name);
        if (utf8.hasError())
            return std::nullopt;
        return name;
    }
    QString name;
    name.reserve(header.name.size());
    // One QChar per byte: bytes below 0x80 keep their value, higher ones index the table, so the
    // name has as many characters as bytes.
    for (const char byte : header.name) {
        const quint8 b = quint8(byte);
        name += b < 0x80 ? QChar(b) : QChar(kCp437High[b - 0x80]);
    }
    return name;
}

} // namespace kestrova

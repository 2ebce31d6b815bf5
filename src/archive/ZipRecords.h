#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

class QFile;

namespace kestrova {

// The records of a zip archive, read with every length and offset checked against the file, so a
// damaged or hostile archive can make a read fail but never read outside what it claims.
namespace ZipRecords {

constexpr quint32 EndSignature = 0x06054B50;
constexpr quint32 CentralSignature = 0x02014B50;
constexpr quint32 LocalSignature = 0x04034B50;
constexpr int EndRecordSize = 22;
constexpr int MaxCommentLength = 0xFFFF;

// The end-of-central-directory record, with the zip64 end record's values when it defers to one.
struct EndRecord {
    qint64 position = 0; // offset of the record in the file
    quint32 disk = 0;
    quint32 centralDisk = 0;
    quint64 entriesOnDisk = 0;
    quint64 totalEntries = 0;
    quint64 centralSize = 0;
    quint64 centralOffset = 0;
};

struct CentralHeader {
    quint16 madeBy = 0;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    quint64 compressedSize = 0;
    quint64 uncompressedSize = 0;
    quint32 disk = 0;
    quint32 externalAttributes = 0;
    quint64 localOffset = 0;
    QByteArray name;
    bool zip64 = false; // carries zip64 markers: its sizes or offset live in an extra field
    qint64 next = 0;    // offset of the following central header
};

struct LocalHeader {
    quint16 flags = 0;
    quint16 method = 0;
    bool zip64 = false;
    qint64 dataOffset = 0;
};

// Searches the last 22 + 65,535 bytes backwards for an end record whose comment fits in the file
// and whose central directory lies before it.
std::optional<EndRecord> findEndRecord(QFile& file);

// The central header at position; its name, extra field and comment must end by limit.
std::optional<CentralHeader> readCentralHeader(QFile& file, qint64 position, qint64 limit);

// The local header at position; it must end by limit.
std::optional<LocalHeader> readLocalHeader(QFile& file, qint64 position, qint64 limit);

// The entry name as text: UTF-8 when flag bit 11 says so, else code page 437. Empty when the
// bytes are not valid UTF-8 although flagged so.
std::optional<QString> decodeName(const CentralHeader& header);

} // namespace ZipRecords

} // namespace kestrova

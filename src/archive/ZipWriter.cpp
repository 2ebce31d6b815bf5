/*
 * Turns the entries collected by add() into one zip image when finish() is called. Each entry is
 * raw-deflated and given a CRC, then written as a local header followed by its name and data. A
 * matching central directory record is built at the same time in a second buffer. That directory
 * is appended after the last entry and closed by the end record, whose offsets point back into the
 * same buffer.
 */
#include "archive/ZipWriter.h"

#include "store/KestrovaError.h"

#include <zlib.h>

namespace kestrova {

namespace {

// Zip fields are little-endian: 0x1234 appends 0x34, then 0x12.
void put16(QByteArray& out, quint32 v) {
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void put32(QByteArray& out, quint32 v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Raw deflate (no zlib header), as zip entries hold it.
QByteArray deflateRaw(const QByteArray& data) {
    z_stream s{};
    // -MAX_WBITS asks zlib for a raw deflate stream with no header or checksum, which is how zip
    // method 8 stores data.
    if (deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw KestrovaError(7, QStringLiteral("Out of memory"));
    // deflateBound gives the worst-case size, so the single Z_FINISH call below has room to end
    // the stream. Any other result is thrown after the stream is freed.
    QByteArray out(int(deflateBound(&s, uLong(data.size()))), Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = deflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    if (rc != Z_STREAM_END)
        throw KestrovaError(5, QStringLiteral("Could not compress the archive entry"));
    return out;
}

} // namespace

void ZipWriter::add(const QString& name, const QByteArray& data, int mode) {
    m_entries.push_back({name.toUtf8(), data, mode});
}

QByteArray ZipWriter::finish() const {
    // Version made by: high byte 3 marks Unix as the host and low byte 20 is spec version 2.0.
    // With this host, unzip tools read the external attributes as Unix mode bits.
    constexpr quint32 madeByUnix = (3u << 8) | 20u;
    constexpr quint32 utf8Names = 0x0800;
    QByteArray out, central;
    for (const Entry& e : m_entries) {
        const QByteArray packed = deflateRaw(e.data);
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()), uInt(e.data.size())));
        // Taken before the local header is written, so the central record points at the header's
        // first byte.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034B50);
        // Version needed 20, the UTF-8 name flag, method 8 (deflate), then fixed time and date
        // values.
        for (quint32 v : {20u, utf8Names, 8u, 0u, 0x21u})
            put16(out, v);
        put32(out, crc);
        put32(out, quint32(packed.size()));
        put32(out, quint32(e.data.size()));
        put16(out, quint32(e.name.size()));
        put16(out, 0);
        out += e.name;
        out += packed;

        put32(central, 0x02014B50);
        for (quint32 v : {madeByUnix, 20u, utf8Names, 8u, 0u, 0x21u})
            put16(central, v);
        put32(central, crc);
        put32(central, quint32(packed.size()));
        put32(central, quint32(e.data.size()));
        for (quint32 v : {quint32(e.name.size()), 0u, 0u, 0u, 0u})
            put16(central, v);
        // The upper 16 bits of the external attributes hold the Unix mode with the regular-file
        // bit set: 0755 gives 0x81ED0000.
        put32(central, (0x8000u | quint32(e.mode & 0777)) << 16);
        put32(central, offset);
        central += e.name;
    }
    // The directory starts right after the last entry's data.
    const quint32 centralOffset = quint32(out.size());
    out += central;
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(m_entries.size()));
    put16(out, quint32(m_entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

} // namespace kestrova

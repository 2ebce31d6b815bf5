/*
 * Wraps zlib for whole buffers (Compress, UnCompress) and for input that arrives in pieces
 * (Inflater), all with one framing. The length travels either as a four-byte little-endian prefix
 * or separately as Key. Both inflating paths check the declared length against MaxLength before
 * inflating and never produce more bytes than it declares. They also reject a stream that ends
 * short, runs long or is followed by extra bytes. Failures are thrown as KestrovaError 5 or 15
 * with the source "zlib".
 */
#include "archive/ZlibBridge.h"

#include "store/KestrovaError.h"

#include <zlib.h>

#include <algorithm>

namespace kestrova {

namespace {

const QString kSource = QStringLiteral("zlib");
constexpr int PrefixSize = 4;
constexpr int DamagedData = 5;
constexpr int TooLarge = 15;

[[noreturn]] void damaged() {
    throw KestrovaError(DamagedData, QStringLiteral("The compressed data is damaged"), kSource);
}

// The little-endian length in front of a length-prefixed stream.
quint32 prefixLength(QByteArrayView prefix) {
    quint32 length = 0;
    for (int i = 0; i < PrefixSize; ++i)
        length |= quint32(quint8(prefix[i])) << (8 * i);
    return length;
}

// A declared length is refused before anything is inflated when it is beyond the cap.
void refuseBeyondCap(quint32 length) {
    if (length > zlib::MaxLength)
        throw KestrovaError(TooLarge,
                            QStringLiteral("The compressed data declares %1 bytes, more than %2")
                                .arg(length)
                                .arg(zlib::MaxLength),
                            kSource);
}

struct InflateEnd {
    z_stream& stream;
    ~InflateEnd() { inflateEnd(&stream); }
};

} // namespace

QByteArray zlib::Compress(const QByteArray& Data, quint32* Key) {
    if (quint64(Data.size()) > 0xFFFFFFFFu)
        throw KestrovaError(TooLarge, QStringLiteral("The data is too large to compress"), kSource);
    const quint32 length = quint32(Data.size());
    uLongf bound = compressBound(length);
    // With a Key no prefix is reserved, so compress() writes from byte 0.
    const int offset = Key ? 0 : PrefixSize;
    QByteArray result(qsizetype(offset + bound), Qt::Uninitialized);
    if (compress(reinterpret_cast<Bytef*>(result.data() + offset), &bound,
                 reinterpret_cast<const Bytef*>(Data.constData()), length) != Z_OK)
        throw KestrovaError(DamagedData, QStringLiteral("zlib could not compress the data"), kSource);
    // compress() has set bound to the bytes it really wrote, so the unused tail of the worst-case
    // buffer is dropped.
    result.truncate(qsizetype(offset + bound));
    if (Key) {
        *Key = length;
    } else {
        // The inverse of prefixLength: 300 is written as 2C 01 00 00.
        for (int i = 0; i < PrefixSize; ++i)
            result[i] = char(length >> (8 * i));
    }
    return result;
}

QByteArray zlib::UnCompress(const QByteArray& Data, std::optional<quint32> Key) {
    if (Data.isEmpty())
        return {};
    QByteArrayView stream = Data;
    quint32 length = 0;
    if (Key) {
        length = *Key;
    } else {
        if (Data.size() < PrefixSize)
            damaged();
        length = prefixLength(Data);
        stream = stream.sliced(PrefixSize);
    }
    refuseBeyondCap(length);

    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        damaged();
    // Frees the inflate state on every exit from here on, the throws included.
    const InflateEnd end{z};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    // avail_in is a 32-bit count; anything cut off here fails the total_in check after the loop.
    z.avail_in = uInt(std::min<qsizetype>(stream.size(), 0x7FFFFFFF));
    // Grow with what the stream really yields, so a false length cannot make us allocate it.
    QByteArray result(qsizetype(std::min<quint32>(length, 1u << 16)) + 1, Qt::Uninitialized);
    qsizetype produced = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // The buffer starts at min(length, 65536) + 1, and the spare byte exposes output past the
        // declared length. With length 10 the buffer holds 11; if it fills, 11 > 10 throws.
        // Otherwise the buffer doubles but stops at length + 1: for 200000 it goes 65537, 131074,
        // 200001.
        if (produced == result.size()) {
            if (produced > qsizetype(length))
                damaged();
            result.resize(std::min<qsizetype>(qsizetype(length) + 1, result.size() * 2));
        }
        z.next_out = reinterpret_cast<Bytef*>(result.data() + produced);
        z.avail_out = uInt(result.size() - produced);
        status = inflate(&z, Z_NO_FLUSH);
        // A stream that runs out of input before its end gets Z_BUF_ERROR from inflate, so a
        // truncated stream throws here.
        if (status != Z_OK && status != Z_STREAM_END)
            damaged();
        produced = result.size() - qsizetype(z.avail_out);
    }
    // Trailing bytes after the stream's end leave avail_in non-zero and are refused here.
    if (produced != qsizetype(length) || z.avail_in != 0 || z.total_in != uLong(stream.size()))
        damaged();
    result.truncate(produced);
    return result;
}

struct zlib::Inflater::State {
    Sink sink;
    std::optional<quint32> length; // known once the prefix has arrived
    QByteArray prefix;
    z_stream z{};
    bool ended = false;
    qint64 produced = 0;
    // A 256 KiB scratch buffer reused by every inflate call; the views handed to the sink point
    // into it and are overwritten by the next call.
    QByteArray out = QByteArray(1 << 18, Qt::Uninitialized);
    ~State() { inflateEnd(&z); }
};

// With a Key the length is known and checked at once; otherwise feed() reads it from the first
// four bytes.
zlib::Inflater::Inflater(Sink sink, std::optional<quint32> Key) : m(std::make_unique<State>()) {
    m->sink = std::move(sink);
    if (inflateInit(&m->z) != Z_OK)
        damaged();
    if (Key) {
        refuseBeyondCap(*Key);
        m->length = *Key;
    }
}

zlib::Inflater::~Inflater() = default;

void zlib::Inflater::feed(QByteArrayView piece) {
    if (!m->length) {
        // The prefix may arrive split. For pieces of 1, 2 and 3 bytes, the first two pieces only
        // fill the prefix. The third gives its first byte to the prefix and its other two to
        // inflate.
        const qsizetype take = std::min<qsizetype>(PrefixSize - m->prefix.size(), piece.size());
        m->prefix += piece.first(take);
        piece = piece.sliced(take);
        if (m->prefix.size() < PrefixSize)
            return;
        const quint32 length = prefixLength(m->prefix);
        refuseBeyondCap(length);
        m->length = length;
    }
    if (piece.isEmpty())
        return;
    // Nothing may follow the end of the stream.
    if (m->ended)
        damaged();
    z_stream& z = m->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    z.avail_in = uInt(piece.size());
    do {
        z.next_out = reinterpret_cast<Bytef*>(m->out.data());
        z.avail_out = uInt(m->out.size());
        const int status = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR only means no progress was possible with this input and output room. The
        // loop stops and waits for the next piece.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            damaged();
        const qsizetype n = m->out.size() - qsizetype(z.avail_out);
        m->produced += n;
        // A false length never makes us hand on more than it declared.
        if (m->produced > qint64(*m->length))
            damaged();
        if (n > 0)
            m->sink(QByteArrayView(m->out).first(n));
        m->ended = status == Z_STREAM_END;
        if (status == Z_BUF_ERROR)
            break;
    } while (!m->ended && (z.avail_in > 0 || z.avail_out == 0));
    // Bytes left in this same piece after the end are refused here; later pieces are refused by
    // the ended check above.
    if (m->ended && z.avail_in != 0)
        damaged();
}

void zlib::Inflater::finish() {
    // Throws if the prefix never completed, the stream never reached its end, or it inflated to a
    // different length.
    if (!m->length || !m->ended || m->produced != qint64(*m->length))
        damaged();
}

} // namespace kestrova

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova {

// The bridge to zlib's one-call compression, class `zlib` (in its own file name so that it never
// shadows <zlib.h>). Bytes in, bytes out: callers encode text themselves.
//
// The default form is length-prefixed: four bytes holding the uncompressed length, little-endian,
// then a zlib (RFC 1950) stream. With a Key the stream is bare and the length travels separately.
class zlib {
public:
    // A declared length above this is refused before anything is inflated.
    static constexpr qint64 MaxLength = qint64(1) << 30;

    // Compresses at zlib's default level. Without Key the result is length-prefixed; with it the
    // result is the bare stream and *Key receives the uncompressed length.
    static QByteArray Compress(const QByteArray& Data, quint32* Key = nullptr);

    // The inverse. Empty data gives empty data. Throws KestrovaError 5 when the stream is damaged,
    // ends early, is followed by further bytes, or inflates to another length than declared, and
    // KestrovaError 15 when the declared length is above MaxLength.
    static QByteArray UnCompress(const QByteArray& Data, std::optional<quint32> Key = std::nullopt);

    // The same inverse for data that arrives in pieces: what each piece inflates to goes to the sink
    // at once. Throws as UnCompress does, from the piece that shows the fault or from finish().
    class Inflater {
    public:
        using Sink = std::function<void(QByteArrayView)>;
        explicit Inflater(Sink sink, std::optional<quint32> Key = std::nullopt);
        ~Inflater();
        Inflater(const Inflater&) = delete;
        Inflater& operator=(const Inflater&) = delete;
        void feed(QByteArrayView piece);
        // The stream ended exactly where the data did, at the declared length.
        void finish();

    private:
        struct State;
        std::unique_ptr<State> m;
    };
};

} // namespace kestrova

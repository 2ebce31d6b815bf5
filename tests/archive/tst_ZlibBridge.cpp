/*
 * Tests the zlib bridge in its three forms: a one-shot compress and uncompress pair whose default
 * output puts a four-byte length, least significant byte first, before the zlib stream; a bare
 * form that hands the length back through a key; and a streaming Inflater that passes its output
 * to a callback and is ended by finish(). The helpers build reproducible sample data, forge length
 * prefixes and feed the Inflater in pieces. The slots check a fixed vector, round trips at sizes
 * around 64 KiB, exchange with Python's zlib through ArchiveFixtures, and that malformed input
 * raises KestrovaError with source "zlib" and an expected number.
 */
#include "archive/ArchiveFixtures.h"
#include "archive/ZlibBridge.h"
#include "store/KestrovaError.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrova;

namespace {

// Random bytes, or text made of a few words, which compresses well.
QByteArray sample(qsizetype size, bool compressible, quint32 seed) {
    // Seeding from the caller makes a row's data the same on every run, so a failure can be
    // repeated.
    QRandomGenerator random(seed);
    // Leaving the bytes uninitialised is fine because the loop writes every index below size.
    QByteArray data(size, Qt::Uninitialized);
    static const char* const words[] = {"movie ", "title ", "cast ", "genre\n"};
    // The index advances inside the body: one byte per pass for random data, or a whole word,
    // which is cut short when size is reached.
    for (qsizetype i = 0; i < size;) {
        if (!compressible) {
            data[i++] = char(random.generate());
            continue;
        }
        // Picks one of the four words, so text data repeats a tiny vocabulary and shrinks well.
        for (const char* w = words[random.bounded(4)]; *w && i < size; ++w)
            data[i++] = *w;
    }
    return data;
}

// Forges the prefixed form with any declared length, e.g. 3 becomes 03 00 00 00 before the stream,
// matching the vector test's header.
QByteArray prefixed(quint32 length, const QByteArray& stream) {
    QByteArray out(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        out[i] = char(length >> (8 * i));
    return out + stream;
}

// The data fed to an Inflater in pieces of the given size; what it handed on.
QByteArray inflatedInPieces(const QByteArray& data, qsizetype piece, std::optional<quint32> key = {}) {
    QByteArray out;
    // Each view the Inflater hands on is appended in order; without a key the data is read as
    // starting with its own length prefix.
    zlib::Inflater inflater([&](QByteArrayView v) { out.append(v); }, key);
    // The last piece takes what is left, e.g. 10 bytes in pieces of 3 go in as 3, 3, 3 and 1.
    for (qsizetype at = 0; at < data.size(); at += piece)
        inflater.feed(QByteArrayView(data).sliced(at, std::min(piece, data.size() - at)));
    // The refused tests expect feed or finish to throw on malformed data, so a truncated stream
    // must not pass here.
    inflater.finish();
    return out;
}

} // namespace

class tst_ZlibBridge : public QObject {
    Q_OBJECT

private slots:
    // The expected bytes are a length of 3 followed by the zlib stream of "abc"; the bare form is
    // the same bytes without the first four.
    void vector() {
        const QByteArray expected = QByteArray::fromHex("030000"
                                                        "00789c4b4c4a0600024d0127");
        QCOMPARE(zlib::Compress("abc"), expected);
        QCOMPARE(zlib::UnCompress(expected), QByteArray("abc"));

        // Passing a key pointer selects the bare form: the length comes back in key, not in front
        // of the stream.
        quint32 key = 0;
        const QByteArray bare = zlib::Compress("abc", &key);
        QCOMPARE(bare, expected.mid(4));
        QCOMPARE(key, 3u);
        QCOMPARE(zlib::UnCompress(bare, key), QByteArray("abc"));

        // Empty input uncompresses to empty output, and an empty array survives compressing and
        // uncompressing.
        QCOMPARE(zlib::UnCompress(QByteArray()), QByteArray());
        QCOMPARE(zlib::UnCompress(zlib::Compress(QByteArray())), QByteArray());
    }

    // The fixed sizes sit on each side of 65536 and at 1 MiB; seed 7 makes the eight random sizes
    // the same on every run, odd rows being text.
    void roundTrip_data() {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("compressible");
        const qsizetype edges[] = {1, 65535, 65536, 65537, 1 << 20};
        for (const qsizetype size : edges) {
            QTest::addRow("%lld random", qlonglong(size)) << size << false;
            QTest::addRow("%lld text", qlonglong(size)) << size << true;
        }
        QRandomGenerator random(7);
        for (int i = 0; i < 8; ++i) {
            // bounded(1 << 20) gives 0 to 1048575, so the sizes run from 1 to 1048576 and never 0.
            const qsizetype size = random.bounded(1 << 20) + 1;
            QTest::addRow("%lld %s", qlonglong(size), i % 2 ? "text" : "random") << size << bool(i % 2);
        }
    }

    void roundTrip() {
        QFETCH(qsizetype, size);
        QFETCH(bool, compressible);
        // Using the size as the seed gives each row its own data.
        const QByteArray data = sample(size, compressible, quint32(size));
        const QByteArray packed = zlib::Compress(data);
        QCOMPARE(zlib::UnCompress(packed), data);
        quint32 key = 0;
        const QByteArray bare = zlib::Compress(data, &key);
        // The key is the uncompressed length, so it must equal the row's size.
        QCOMPARE(qsizetype(key), size);
        QCOMPARE(zlib::UnCompress(bare, key), data);
        // The same stream arriving in pieces, the length prefix split among them.
        for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(50000)}) {
            // Pieces of one byte are tried only on rows up to 65537 bytes; larger rows are fed in
            // pieces of 3 and 50000.
            if (piece > 1 || size <= 65537) {
                QCOMPARE(inflatedInPieces(packed, piece), data);
                QCOMPARE(inflatedInPieces(bare, piece, key), data);
            }
        }
    }

    // Our output read by Python's zlib, and Python's output read by us.
    void pythonInterop_data() {
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("empty") << qsizetype(0);
        QTest::newRow("small") << qsizetype(1000);
        QTest::newRow("large") << qsizetype(700000);
    }

    // The data is compressible text followed by random bytes half as long; the empty row gives
    // empty data and an empty stream.
    void pythonInterop() {
        QFETCH(qsizetype, size);
        QTemporaryDir dir;
        const QByteArray data = sample(size, true, 99) + sample(size / 2, false, 98);
        ArchiveFixtures::writeFile(dir.filePath("plain"), data);
        ArchiveFixtures::writeFile(dir.filePath("ours.z"), zlib::Compress(data));

        // run returns an error message, empty on success.
        QString error =
            ArchiveFixtures::run({"uncompress", dir.filePath("ours.z"), dir.filePath("ours.out")});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(ArchiveFixtures::readFile(dir.filePath("ours.out")), data);

        // UnCompress is given Python's file with no key, so the fixture's compress must write the
        // same length-prefixed form.
        error = ArchiveFixtures::run({"compress", dir.filePath("plain"), dir.filePath("theirs.z")});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(zlib::UnCompress(ArchiveFixtures::readFile(dir.filePath("theirs.z"))), data);
    }

    // Number 5 marks a malformed or mismatched stream, 15 a declared length at or above
    // 0x80000000; key -1 selects the prefixed form, any other value the bare form with that key.
    void refused_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("key"); // -1: the length-prefixed form
        QTest::addColumn<int>("number");
        const QByteArray data = sample(50000, true, 3);
        const QByteArray packed = zlib::Compress(data);
        const QByteArray stream = packed.mid(4);
        const quint32 length = quint32(data.size());

        QTest::newRow("truncated stream") << packed.left(packed.size() - 1) << -1 << 5;
        QTest::newRow("half a stream") << packed.left(packed.size() / 2) << -1 << 5;
        QTest::newRow("length only") << packed.left(4) << -1 << 5;
        QTest::newRow("shorter than a length") << packed.left(3) << -1 << 5;
        QTest::newRow("garbage after the stream") << packed + "garbage" << -1 << 5;
        QTest::newRow("one byte after the stream") << packed + '\0' << -1 << 5;
        // The declared length is off by one either way while the stream itself is intact, so the
        // mismatch alone must be refused.
        QTest::newRow("declared one byte longer") << prefixed(length + 1, stream) << -1 << 5;
        QTest::newRow("declared one byte shorter") << prefixed(length - 1, stream) << -1 << 5;
        QTest::newRow("declared beyond the cap") << prefixed(0x80000000u, stream) << -1 << 15;
        QTest::newRow("declared 4 GiB") << prefixed(0xFFFFFFFFu, stream) << -1 << 15;
        QByteArray flipped = packed;
        flipped[flipped.size() - 1] = char(flipped.back() ^ 1); // Adler-32 no longer matches
        QTest::newRow("checksum") << flipped << -1 << 5;
        // A declared length of 10 in front of bytes that are not a zlib stream.
        QTest::newRow("not zlib at all") << prefixed(10, "not zlib data") << -1 << 5;
        // A correct stream with a key 10 bytes larger than its real length.
        QTest::newRow("bare, wrong key") << stream << int(length + 10) << 5;
        QTest::newRow("bare, truncated") << stream.left(100) << int(length) << 5;
        QTest::newRow("bare, garbage after") << stream + "x" << int(length) << 5;
    }

    // Each row is refused by the streaming path, fed whole and in pieces of 7, and by the one-shot
    // path, with the same number and source.
    void refused() {
        QFETCH(QByteArray, data);
        QFETCH(int, key);
        QFETCH(int, number);
        // Maps the row's -1 to no key, i.e. the prefixed form.
        const std::optional<quint32> declared = key < 0 ? std::nullopt : std::optional<quint32>(quint32(key));
        // Pieces of 7 split the prefix and the stream across feeds, so an error must be caught
        // wherever the fault lands.
        for (const qsizetype piece : {data.size(), qsizetype(7)}) {
            try {
                inflatedInPieces(data, piece, declared);
                // Reaching this line means nothing was thrown.
                QFAIL(qPrintable(QStringLiteral("accepted in pieces of %1").arg(piece)));
            } catch (const KestrovaError& e) {
                QCOMPARE(e.number(), number);
                QCOMPARE(e.source(), QStringLiteral("zlib"));
            }
        }
        try {
            // The one-shot call must refuse the same data with the same number and source.
            zlib::UnCompress(data, declared);
            QFAIL("accepted");
        } catch (const KestrovaError& e) {
            QCOMPARE(e.number(), number);
            QCOMPARE(e.source(), QStringLiteral("zlib"));
        }
    }
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(tst_ZlibBridge)
#include "tst_ZlibBridge.moc"

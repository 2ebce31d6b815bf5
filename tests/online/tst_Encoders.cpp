/*
 * Checks the client's three encoders (CryptFunc, EncodeRequestData, EncodeUserID) against a second
 * implementation in Python, run as a child process. It also checks that crypt and request-data
 * encodings reverse and that field framing round-trips. Each case adds one text request for the
 * script and one C++ result, in the same order, so answers pair up by index. The tests need
 * python3 on the PATH.
 */
#include "online/Encoders.h"
#include "store/Windows1252.h"

#include <QProcess>
#include <QTest>

using namespace kestrova;

using namespace Online;

namespace {

// A second, independent implementation of the three encoders, written straight from their
// description, so a fault shared by client and server still shows.
const char* kReference = R"PY(
import sys
def crypt(b, k1, k2):
    return bytes((c ^ k1) ^ (k2 if (i + 1) % 2 == 0 else 0) for i, c in enumerate(b))
def request_data(b, a, odd):
    codes = [c + (odd if (i + 1) % 2 == 1 else a) for i, c in enumerate(b)]
    digits = ''.join('%03d' % c for c in codes)
    return ''.join(str(9 - int(d)) for d in digits)
def user_id(n, c2, c1, c0, pos, neg, first, second):
    v = c2 * n * n + c1 * n + c0
    out = pos if v > 0 else neg
    d = str(abs(v))
    k = 0
    while k + 1 < len(d):
        p = int(d[k:k + 2])
        out += chr(ord(first) + (p & 240) // 16) + chr(ord(second) + (p & 15))
        k += 2
    if k < len(d):
        out += d[k]
    return out
for line in sys.stdin.read().splitlines():
    f = line.split(' ')
    if f[0] == 'crypt':
        print(crypt(bytes.fromhex(f[1]), int(f[2]), int(f[3])).hex())
    elif f[0] == 'data':
        print(request_data(bytes.fromhex(f[1]), int(f[2]), int(f[3])))
    else:
        print(user_id(int(f[1]), *[int(x) for x in f[2:5]], *f[5:9]))
)PY";

// Runs python3 with the script passed through -c and writes one request per line. It then waits
// with no timeout and returns stdout split into lines. If python3 cannot start it returns an empty
// list, so the size check in matchReferenceImplementation fails instead of passing with nothing
// compared.
QStringList reference(const QStringList& requests) {
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kReference)});
    if (!python.waitForStarted())
        return {};
    python.write(requests.join(QLatin1Char('\n')).toLatin1() + '\n');
    // The script reads all of stdin before printing anything. Without end-of-file it would block,
    // and waitForFinished(-1) would never return.
    python.closeWriteChannel();
    python.waitForFinished(-1);
    QStringList lines = QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char('\n'));
    // print ends every answer with a newline, so splitting leaves one empty last entry. Dropping
    // it makes the line count equal the request count.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The samples cover empty input, one byte, field-framed text, Windows-1252 bytes above 0x7f and
// raw bytes 0x00 to 0xff. They also cover text with spaces, '+', '&', '#' and an apostrophe. The
// raw array is built with an explicit length of 6 because of its embedded nul.
QList<QByteArray> sampleTexts() {
    return {QByteArray(),
            "A",
            "Login=kalle[#qel#]EMail=k@example.org[#qel#]",
            Windows1252::encode(u"Åsa & Björn #+ é"),
            QByteArray("\x00\x01\x7f\x80\xfe\xff", 6),
            "Name=Mr O'Neil[#qel#]PW=p a+s&s#[#qel#]"};
}

} // namespace

class tst_Encoders : public QObject {
    Q_OBJECT
private slots:
    // Each of the six texts yields three crypt and three data requests, and each of the nine ids
    // one uid request: 6×6+9 = 45 pairs.
    void matchReferenceImplementation() {
        const auto texts = sampleTexts();
        // {0,0} must leave bytes unchanged, because XOR with 0 does nothing. {255,1} flips every
        // bit and also bit 0 at every second (1-based even) position.
        const QList<Protocol::KeyPair> keys{Protocol::kRegisterKeys, {0, 0}, {255, 1}};
        const QList<Protocol::Offsets> offsets{
            Protocol::kCheckLoginOffsets, Protocol::kVerifyOffsets, {0, 0}};
        // The reference computes the polynomial with Python's unbounded integers. At the qint32
        // extremes, this shows whether the C++ result agrees with exact arithmetic.
        const QList<qint32> ids{0,
                                1,
                                42,
                                -1,
                                7,
                                123456,
                                -98765,
                                std::numeric_limits<qint32>::max(),
                                std::numeric_limits<qint32>::min()};
        QStringList requests;
        QList<QByteArray> ours;
        for (const QByteArray& t : texts) {
            for (auto k : keys) {
                requests << QStringLiteral("crypt %1 %2 %3")
                                .arg(QString::fromLatin1(t.toHex()))
                                .arg(k.k1)
                                .arg(k.k2);
                // Binary output is hex-encoded so it compares as text with the script's .hex();
                // both produce lowercase digits.
                ours << CryptFunc(t, k).toHex();
            }
            for (auto o : offsets) {
                // In the reference, 1-based odd positions add o.b and even ones add o.a. Each code
                // is written as three digits, and each digit d becomes 9-d. With {0,0}, "A" (65)
                // gives "065", then "934".
                requests
                    << QStringLiteral("data %1 %2 %3").arg(QString::fromLatin1(t.toHex())).arg(o.a).arg(o.b);
                ours << EncodeRequestData(t, o);
            }
        }
        // The reference prefixes positive or notPositive by the polynomial's sign, then takes
        // |v|'s digits two at a time. Each pair p becomes firstBase+p/16 and secondBase+p%16, and
        // an odd last digit is kept as is. For example, 123 gives pair 12 (firstBase+0,
        // secondBase+12) and then "3".
        const auto& u = Protocol::kUserId;
        for (qint32 id : ids) {
            requests << QStringLiteral("uid %1 %2 %3 %4 %5 %6 %7 %8")
                            .arg(id)
                            .arg(u.c2)
                            .arg(u.c1)
                            .arg(u.c0)
                            .arg(QLatin1Char(u.positive))
                            .arg(QLatin1Char(u.notPositive))
                            .arg(QLatin1Char(u.firstBase))
                            .arg(QLatin1Char(u.secondBase));
            ours << EncodeUserID(id);
        }
        const QStringList expected = reference(requests);
        // Sizes are compared first, so a failed or crashed script cannot lead to indexing past the
        // end of expected.
        QCOMPARE(expected.size(), ours.size());
        for (int i = 0; i < ours.size(); ++i)
            QVERIFY2(QString::fromLatin1(ours[i]) == expected[i], qPrintable(requests[i]));
    }

    // Crypt with the same key pair twice cancels out. DecodeRequestData returns an empty result
    // for malformed input and the original bytes otherwise.
    void decodesWhatItEncodes() {
        for (const QByteArray& t : sampleTexts()) {
            QCOMPARE(CryptFunc(CryptFunc(t, Protocol::kRegisterKeys), Protocol::kRegisterKeys), t);
            const auto back =
                DecodeRequestData(EncodeRequestData(t, Protocol::kVerifyOffsets), Protocol::kVerifyOffsets);
            QVERIFY(back);
            QCOMPARE(*back, t);
        }
        // Not a whole encoding: wrong length, a letter, a code below the offset.
        QVERIFY(!DecodeRequestData("99", Protocol::kVerifyOffsets));
        QVERIFY(!DecodeRequestData("9a9", Protocol::kVerifyOffsets));
        // Reversing 9-d turns "999" into code 000, which is 0.
        QVERIFY(!DecodeRequestData("999", Protocol::kVerifyOffsets));
    }

    // A value may hold '=' or be empty and still round-trip. Text without the closing [#qel#], or
    // with an empty name, is refused. A doubled '#' or the full token counts as framing, but a
    // lone '#' does not.
    void fieldsRoundTripAndRefuseBrokenFraming() {
        const Fields f{{"Login", "a=b"}, {"PW", ""}};
        const auto back = splitFields(joinFields(f));
        QVERIFY(back);
        QCOMPARE(*back, f);
        QCOMPARE(fieldValue(*back, "Login"), QByteArray("a=b"));
        QVERIFY(!splitFields("Login=x"));
        QVERIFY(!splitFields("=x[#qel#]"));
        QVERIFY(containsFramingToken("a##b"));
        QVERIFY(containsFramingToken("x[#qel#]"));
        QVERIFY(!containsFramingToken("a#b&c+d"));
    }
};

// The encoders need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_Encoders)
#include "tst_Encoders.moc"

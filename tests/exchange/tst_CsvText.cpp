/*
 * Tests the text layer under the CSV import. SplitCSVLine and CountCSVValues split one record into
 * values. CsvLineReader turns a file into records: it chooses UTF-8 or Windows-1252, and when it
 * is given the separator it keeps quoted line breaks inside a record. The Windows1252 codec maps
 * bytes to characters and back. Files are written raw to a scratch path, so every byte, line end
 * and byte-order mark is exactly as given, and Python, where present, is the reference for what
 * counts as UTF-8 and for the cp1252 table.
 */
#include "ExchangeTools.h"

#include "exchange/CsvLineReader.h"
#include "exchange/SplitCSVLine.h"
#include "model/HtmlEntities.h"
#include "store/KestrovaError.h"
#include "store/Windows1252.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

using namespace kestrova;

// Lets CsvEncoding be used as a QTest data column.
Q_DECLARE_METATYPE(CsvEncoding)

// The splitter, the line reader and the Windows-1252 codec underneath the import.
class tst_CsvText : public QObject {
    Q_OBJECT

    static QStringList readAll(const QString& path) {
        // Built from the path alone, so the reader's default encoding and separator apply.
        CsvLineReader reader(path);
        QStringList lines;
        QString line;
        while (reader.next(line))
            lines << line;
        return lines;
    }

private slots:
    void splits_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("quoted separator") << "a;\"b;c\";d"
                                          << ";" << QStringList{"a", "b;c", "d"};
        QTest::newRow("one quoted word") << "\"word\""
                                         << ";" << QStringList{"word"};
        // An unterminated quote ends the split: values before it are kept and the quoted rest is
        // dropped, so "a;\"b" gives only "a".
        QTest::newRow("unterminated quote drops the rest") << "a;\"b"
                                                           << ";" << QStringList{"a"};
        QTest::newRow("unterminated after values") << "a;b;\"c;d"
                                                   << ";" << QStringList{"a", "b"};
        // A trailing separator adds one empty value.
        QTest::newRow("trailing separator") << "a;b;"
                                            << ";" << QStringList{"a", "b", ""};
        QTest::newRow("quoted then trailing separator") << "\"a\";"
                                                        << ";" << QStringList{"a", ""};
        QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\";x"
                                        << ";" << QStringList{"say \"hi\"", "x"};
        // A doubled quote stands for one quote and keeps the value open, so ";b" belongs to the
        // same value.
        QTest::newRow("doubled quote before separator") << "\"a\"\";b\""
                                                        << ";" << QStringList{"a\";b"};
        QTest::newRow("only a quote") << "\"\"\"\";x"
                                      << ";" << QStringList{"\"", "x"};
        QTest::newRow("empty quoted") << "\"\";x"
                                      << ";" << QStringList{"", "x"};
        QTest::newRow("empty quoted at end") << "x;\"\""
                                             << ";" << QStringList{"x", ""};
        // A quote inside a plain value is kept as text.
        QTest::newRow("quote inside plain value") << "a\"b;c"
                                                  << ";" << QStringList{"a\"b", "c"};
        // Inside a quoted value, a lone quote that is not followed by the separator is kept as
        // text too.
        QTest::newRow("lone quote inside quoted value") << "\"a\"b\";c"
                                                        << ";" << QStringList{"a\"b", "c"};
        QTest::newRow("empty middle") << "a;;b"
                                      << ";" << QStringList{"a", "", "b"};
        // Values are not trimmed.
        QTest::newRow("not trimmed") << " a ; b"
                                     << ";" << QStringList{" a ", " b"};
        QTest::newRow("apostrophes") << "O'Brien;It's"
                                     << ";" << QStringList{"O'Brien", "It's"};
        QTest::newRow("comma") << "x,\"y,z\",w"
                               << "," << QStringList{"x", "y,z", "w"};
        // A separator of two characters is matched whole, both outside and inside quotes.
        QTest::newRow("long separator stepped over whole") << "a::b::\"c::d\"::e"
                                                           << "::" << QStringList{"a", "b", "c::d", "e"};
        QTest::newRow("no separator in line") << "abc"
                                              << ";" << QStringList{"abc"};
        // An empty separator never splits, so the whole line is one value.
        QTest::newRow("empty separator") << "a;b"
                                         << "" << QStringList{"a;b"};
    }
    void splits() {
        QFETCH(QString, line);
        QFETCH(QString, separator);
        QFETCH(QStringList, fields);
        QCOMPARE(SplitCSVLine(line, separator), fields);
        // CountCSVValues has to agree with the split on every row.
        QCOMPARE(CountCSVValues(line, separator), fields.size());
    }

    // Lines end at CR, LF or CR LF; blanks at either end go, empty lines are passed over; bytes are
    // Windows-1252. A line longer than the reader's buffer comes out whole.
    void readsLines() {
        TestEnvironment env;
        const QString path = env.scratch(QStringLiteral("lines.csv"));
        const QByteArray longLine(70000, 'x');
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Trace: "  one;1 " is trimmed to "one;1". The empty line and the blanks-only line ended
        // by CR are passed over, and the second CR after "three" only ends an empty line. The
        // expected text keeps the trailing tab, and "last" needs no line end.
        f.write("  one;1 \r\ntwo\n\n   \rthree\r\rcaf\xe9 \x80\x96\t\n" + longLine + "\r\nlast");
        f.close();
        QCOMPARE(readAll(path), (QStringList{"one;1", "two", "three", QString::fromUtf8("café €–\t"),
                                             QString::fromLatin1(longLine), "last"}));
    }

    void records_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QList<QStringList>>("records");
        using R = QList<QStringList>;
        // Because the reader is given the separator, a quoted line break stays inside the record.
        QTest::newRow("quoted line break")
            << QByteArray("a;\"b\nc\";d\ne;f\n") << ";" << R{{"a", "b\nc", "d"}, {"e", "f"}};
        // Inside a value, CR LF and a lone CR both come out as LF.
        QTest::newRow("CR LF inside becomes LF")
            << QByteArray("a;\"b\r\nc\"\r\nx\r\n") << ";" << R{{"a", "b\nc"}, {"x"}};
        QTest::newRow("CR line ends") << QByteArray("a;\"b\rc\"\rd\r") << ";" << R{{"a", "b\nc"}, {"d"}};
        QTest::newRow("empty line inside a value")
            << QByteArray("\"one\n\n  two \";z\n") << ";" << R{{"one\n\n  two ", "z"}};
        // The doubled quote before the break does not close the value.
        QTest::newRow("doubled quote before the break")
            << QByteArray("\"x\"\"\ny\";z\n") << ";" << R{{"x\"\ny", "z"}};
        // Blanks between the closing quote and the line end are dropped, and the record still ends
        // there.
        QTest::newRow("closing quote, blanks, line end")
            << QByteArray("\"a\nb\"  \nc\n") << ";" << R{{"a\nb"}, {"c"}};
        QTest::newRow("lone quote inside the value")
            << QByteArray("\"a\"b\nc\";d\n") << ";" << R{{"a\"b\nc", "d"}};
        QTest::newRow("blanks before the first quote")
            << QByteArray("  \"a\nb\";c\n") << ";" << R{{"a\nb", "c"}};
        // A quote after a blank does not open a value, so the record ends at the break and the
        // quotes stay as text.
        QTest::newRow("blank then quote is a plain value")
            << QByteArray("a; \"b\nc\";d\n") << ";" << R{{"a", " \"b"}, {"c\"", "d"}};
        QTest::newRow("quote inside a plain value")
            << QByteArray("a\"b;c\nd;\"e\"\n") << ";" << R{{"a\"b", "c"}, {"d", "e"}};
        QTest::newRow("long separator") << QByteArray("a::\"b\nc\"::d\n") << "::" << R{{"a", "b\nc", "d"}};
        QTest::newRow("value closed at the end of the file")
            << QByteArray("a;\"b\nc\"") << ";" << R{{"a", "b\nc"}};
        // A quote never closed opens no value: the lines come one by one, as the splitter had them.
        QTest::newRow("never closed")
            << QByteArray("a;\"b\nc;d\ne;f\n") << ";" << R{{"a"}, {"c", "d"}, {"e", "f"}};
        QTest::newRow("never closed on the last line") << QByteArray("x\na;\"b") << ";" << R{{"x"}, {"a"}};
    }
    // Records as the import sees them: the reader's records, split.
    void records() {
        QFETCH(QByteArray, file);
        QFETCH(QString, separator);
        QFETCH(QList<QStringList>, records);
        TestEnvironment env;
        const QString path = env.scratch(QStringLiteral("records.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        // Automatic encoding together with the separator, as the import uses it.
        CsvLineReader reader(path, CsvEncoding::Automatic, separator);
        QList<QStringList> got;
        QString line;
        while (reader.next(line))
            got << SplitCSVLine(line, separator);
        QCOMPARE(got, records);
    }

    void valueCounts_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<CsvEncoding>("encoding");
        QTest::addColumn<QString>("separator");
        // CR LF ends, blanks before a quote, a doubled quote, a quoted break, an empty line and an
        // unclosed quote on the last line.
        const QByteArray quoted = "a;\"b;c\";d\r\n  \"x\"\"y\";\"z\r\nw\";\r\n\r\n\"open;e\n";
        QTest::newRow("quotes, ASCII") << quoted << CsvEncoding::Automatic << ";";
        // A leading byte that is not UTF-8 makes Automatic read the file as Windows-1252, and
        // counting from bytes has to follow that choice.
        QTest::newRow("quotes, Windows-1252") << "\xE5" + quoted << CsvEncoding::Automatic << ";";
        QTest::newRow("two-character separator")
            << QByteArray("a||\"b||c\"||d\n\"e\"||") << CsvEncoding::Utf8 << "||";
        // A separator outside ASCII takes two bytes in UTF-8 but one in Windows-1252, so counting
        // from bytes has to know which encoding was chosen.
        QTest::newRow("separator outside ASCII, UTF-8")
            << QByteArray("F\xC3\xA5glar\xC2\xA7\"x\xC2\xA7y\"\xC2\xA7z\n") << CsvEncoding::Automatic << "§";
        QTest::newRow("separator outside ASCII, Windows-1252")
            << QByteArray("F\xE5glar\xA7\"x\xA7y\"\xA7z\n\x80\xA7\x81") << CsvEncoding::Automatic << "§";
        // UTF-8 is forced on bytes that do not form valid UTF-8.
        QTest::newRow("UTF-8 chosen for bytes that are not")
            << QByteArray("\xE9;\"a;b\";c\n\xC3\";d\n") << CsvEncoding::Utf8 << ";";
        QTest::newRow("a byte-order mark inside")
            << QByteArray("a;b\n\xEF\xBB\xBF\"x;y\";z\n\xEF\xBB\xBF\n") << CsvEncoding::Utf8 << ";";
        QTest::newRow("no separator") << QByteArray("\"a;b\nc\"\n") << CsvEncoding::Automatic << "";
    }
    // The analysis counts values from a record's bytes where it can: always as many as its text has.
    void valueCounts() {
        QFETCH(QByteArray, file);
        QFETCH(CsvEncoding, encoding);
        QFETCH(QString, separator);
        TestEnvironment env;
        const QString path = env.scratch(QStringLiteral("counted.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        CsvLineReader reader(path, encoding, separator);
        QList<qsizetype> fromText;
        QString line;
        while (reader.next(line))
            fromText << CountCSVValues(line, separator);
        // A second reader, because the first is used up; nextValueCount counts without building
        // the text.
        CsvLineReader counter(path, encoding, separator);
        QList<qsizetype> counted;
        qsizetype values = 0;
        while (counter.nextValueCount(values))
            counted << values;
        // Without this check, a file that gave no records would pass the comparison empty.
        QVERIFY(!fromText.isEmpty());
        QCOMPARE(counted, fromText);
    }

    // Records much longer than one read, with the breaks and the closing quote on read boundaries.
    void longRecords() {
        TestEnvironment env;
        const QString path = env.scratch(QStringLiteral("long.csv"));
        // Three leading bytes plus 65533 x's put the CR LF at byte 65536, and y alone spans three
        // blocks of 65536 bytes.
        const QByteArray x((1 << 16) - 3, 'x'), y(3 << 16, 'y');
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a;\"" + x + "\r\n" + y + "\";b\r\n" + y + "\r\n\"" + x + "\"\r\nlast");
        f.close();
        CsvLineReader reader(path, CsvEncoding::Windows1252, QStringLiteral(";"));
        QStringList lines;
        QString line;
        while (reader.next(line))
            lines << line;
        QCOMPARE(lines.size(), 4);
        // The CR LF inside the quoted value became LF.
        QCOMPARE(SplitCSVLine(lines[0], QStringLiteral(";")),
                 (QStringList{"a", QString::fromLatin1(x + "\n" + y), "b"}));
        QCOMPARE(lines[1], QString::fromLatin1(y));
        // The reader keeps quotes; only the splitter removes them.
        QCOMPARE(lines[2], QString::fromLatin1("\"" + x + "\""));
        QCOMPARE(lines[3], QStringLiteral("last"));
    }

    void encodings_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<CsvEncoding>("chosen");
        QTest::addColumn<CsvEncoding>("read");
        QTest::addColumn<QString>("first");
        // The 100000-byte tail places the Windows-1252 byte far down the file, so Automatic has to
        // look that far before choosing UTF-8.
        const QByteArray tail = "\n" + QByteArray(100000, 'a') + "\n";
        // The blank after the mark is trimmed along with the mark.
        QTest::newRow("UTF-8 with mark")
            << QByteArray("\xEF\xBB\xBF F\xC3\xA5glar;x\n") << CsvEncoding::Automatic << CsvEncoding::Utf8
            << QString::fromUtf8("Fåglar;x");
        QTest::newRow("UTF-8 without mark")
            << QByteArray("F\xC3\xA5glar \xF0\x9F\x98\x80") << CsvEncoding::Automatic << CsvEncoding::Utf8
            << QString::fromUtf8("Fåglar 😀");
        QTest::newRow("Windows-1252") << QByteArray("F\xE5glar \x80") << CsvEncoding::Automatic
                                      << CsvEncoding::Windows1252 << QString::fromUtf8("Fåglar €");
        QTest::newRow("plain ASCII") << QByteArray("abc") << CsvEncoding::Automatic << CsvEncoding::Utf8
                                     << QStringLiteral("abc");
        QTest::newRow("a Windows-1252 letter far down")
            << QByteArray("F\xC3\xA5glar") + tail + "caf\xE9\n"
            << CsvEncoding::Automatic << CsvEncoding::Windows1252 << QString::fromUtf8("FÃ¥glar");
        // A truncated sequence, an overlong form and a surrogate are each invalid UTF-8, so
        // Automatic falls back to Windows-1252.
        QTest::newRow("cut off at the end") << QByteArray("abc\xC3") << CsvEncoding::Automatic
                                            << CsvEncoding::Windows1252 << QString::fromUtf8("abcÃ");
        QTest::newRow("overlong form") << QByteArray("\xC0\xAF") << CsvEncoding::Automatic
                                       << CsvEncoding::Windows1252 << QString::fromUtf8("À¯");
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << CsvEncoding::Automatic
                                   << CsvEncoding::Windows1252 << QString::fromUtf8("í\u00A0€");
        QTest::newRow("Windows-1252 chosen for UTF-8")
            << QByteArray("\xEF\xBB\xBF"
                          "F\xC3\xA5glar")
            << CsvEncoding::Windows1252 << CsvEncoding::Windows1252 << QString::fromUtf8("FÃ¥glar");
        QTest::newRow("UTF-8 chosen, mark dropped") << QByteArray("\xEF\xBB\xBF\"a\";b") << CsvEncoding::Utf8
                                                    << CsvEncoding::Utf8 << QStringLiteral("\"a\";b");
    }
    // Automatic reads UTF-8 only when the whole file is UTF-8; the byte-order mark is never read.
    void encodings() {
        QFETCH(QByteArray, file);
        QFETCH(CsvEncoding, chosen);
        QFETCH(CsvEncoding, read);
        QFETCH(QString, first);
        TestEnvironment env;
        const QString path = env.scratch(QStringLiteral("encoded.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        CsvLineReader reader(path, chosen, QStringLiteral(";"));
        // encoding() reports the encoding actually used, not the one requested.
        QCOMPARE(reader.encoding(), read);
        QString line;
        QVERIFY(reader.next(line));
        QCOMPARE(line, first);
        // Python agrees on what is UTF-8.
        if (chosen == CsvEncoding::Automatic && ExchangeTools::missing(QStringLiteral("python3")).isEmpty()) {
            const ExchangeTools::Run r = ExchangeTools::python(
                QStringLiteral("import sys\n"
                               "try:\n    open(sys.argv[1], 'rb').read().decode('utf-8'); print('utf-8')\n"
                               "except UnicodeDecodeError:\n    print('other')\n"),
                {path});
            QCOMPARE(r.out.trimmed(), read == CsvEncoding::Utf8 ? QByteArray("utf-8") : QByteArray("other"));
        }
    }

    void missingFileIsError53() {
        TestEnvironment env;
        try {
            // The constructor itself throws, before next is ever called.
            CsvLineReader reader(env.scratch(QStringLiteral("nothing.csv")));
            QFAIL("no error for a missing file");
        } catch (const KestrovaError& e) {
            QCOMPARE(e.number(), ErrorNumber::FileNotFound);
        }
    }

    // Every byte against Python's cp1252; the five unassigned bytes keep their own value.
    void codecMatchesPython() {
        const QString why = ExchangeTools::missing(QStringLiteral("python3"));
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        const ExchangeTools::Run r = ExchangeTools::python(
            QStringLiteral("import json\n"
                           "print(json.dumps([bytes([b]).decode('cp1252', 'replace') for b in range(256)]))"),
            {});
        QVERIFY2(r.ok(), qPrintable(r.err));
        const QVariantList python = QJsonDocument::fromJson(r.out).toVariant().toList();
        QCOMPARE(python.size(), 256);
        for (int b = 0; b < 256; ++b) {
            const QString ours(Windows1252::toUnicode(uchar(b)));
            const QString theirs = python[b].toString();
            // Python's U+FFFD marks the bytes cp1252 leaves unassigned. Here they decode to the
            // code point of the same value and encode back as "?", so they do not round-trip.
            if (theirs == QString(QChar(0xFFFD))) {
                QCOMPARE(ours, QString(QChar(char16_t(b))));
                QCOMPARE(Windows1252::encode(ours), QByteArray("?"));
            } else {
                QCOMPARE(ours, theirs);
                // Every assigned byte has to round-trip.
                QCOMPARE(Windows1252::encode(ours), QByteArray(1, char(b)));
            }
        }
        QCOMPARE(Windows1252::decode(QByteArray("a\x80\xe9", 3)), QString::fromUtf8("a€é"));
    }

    void unmappableBecomesOneQuestionMark() {
        // The emoji takes two UTF-16 units yet becomes one "?", while € and é each encode to a
        // single byte.
        QCOMPARE(Windows1252::encode(QString::fromUtf8("日€é😀x")), QByteArray("?\x80\xe9?x"));
        // The entity decoder reads the same table.
        QCOMPARE(DecodeHtmlEntities(QStringLiteral("&#128;&#150;&#233;")), QString::fromUtf8("€–é"));
    }
};

QTEST_GUILESS_MAIN(tst_CsvText)
#include "tst_CsvText.moc"

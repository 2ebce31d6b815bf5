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

// The splitter, the line reader and the Windows-1252 codec underneath the import.
class tst_CsvText : public QObject {
    Q_OBJECT

    static QStringList readAll(const QString& path) {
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
        QTest::newRow("unterminated quote drops the rest") << "a;\"b"
                                                           << ";" << QStringList{"a"};
        QTest::newRow("unterminated after values") << "a;b;\"c;d"
                                                   << ";" << QStringList{"a", "b"};
        QTest::newRow("trailing separator") << "a;b;"
                                            << ";" << QStringList{"a", "b", ""};
        QTest::newRow("quoted then trailing separator") << "\"a\";"
                                                        << ";" << QStringList{"a", ""};
        QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\";x"
                                        << ";" << QStringList{"say \"hi\"", "x"};
        QTest::newRow("doubled quote before separator") << "\"a\"\";b\""
                                                        << ";" << QStringList{"a\";b"};
        QTest::newRow("only a quote") << "\"\"\"\";x"
                                      << ";" << QStringList{"\"", "x"};
        QTest::newRow("empty quoted") << "\"\";x"
                                      << ";" << QStringList{"", "x"};
        QTest::newRow("empty quoted at end") << "x;\"\""
                                             << ";" << QStringList{"x", ""};
        QTest::newRow("quote inside plain value") << "a\"b;c"
                                                  << ";" << QStringList{"a\"b", "c"};
        QTest::newRow("lone quote inside quoted value") << "\"a\"b\";c"
                                                        << ";" << QStringList{"a\"b", "c"};
        QTest::newRow("empty middle") << "a;;b"
                                      << ";" << QStringList{"a", "", "b"};
        QTest::newRow("not trimmed") << " a ; b"
                                     << ";" << QStringList{" a ", " b"};
        QTest::newRow("apostrophes") << "O'Brien;It's"
                                     << ";" << QStringList{"O'Brien", "It's"};
        QTest::newRow("comma") << "x,\"y,z\",w"
                               << "," << QStringList{"x", "y,z", "w"};
        QTest::newRow("long separator stepped over whole") << "a::b::\"c::d\"::e"
                                                           << "::" << QStringList{"a", "b", "c::d", "e"};
        QTest::newRow("no separator in line") << "abc"
                                              << ";" << QStringList{"abc"};
        QTest::newRow("empty separator") << "a;b"
                                         << "" << QStringList{"a;b"};
    }
    void splits() {
        QFETCH(QString, line);
        QFETCH(QString, separator);
        QFETCH(QStringList, fields);
        QCOMPARE(SplitCSVLine(line, separator), fields);
    }

    // Lines end at CR, LF or CR LF; blanks at either end go, empty lines are passed over; bytes are
    // Windows-1252. A line longer than the reader's buffer comes out whole.
    void readsLines() {
        TestEnvironment env;
        const QString path = env.scratch(QStringLiteral("lines.csv"));
        const QByteArray longLine(70000, 'x');
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("  one;1 \r\ntwo\n\n   \rthree\r\rcaf\xe9 \x80\x96\t\n" + longLine + "\r\nlast");
        f.close();
        QCOMPARE(readAll(path), (QStringList{"one;1", "two", "three", QString::fromUtf8("café €–\t"),
                                             QString::fromLatin1(longLine), "last"}));
    }

    void missingFileIsError53() {
        TestEnvironment env;
        try {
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
            if (theirs == QString(QChar(0xFFFD))) {
                QCOMPARE(ours, QString(QChar(char16_t(b))));
                QCOMPARE(Windows1252::encode(ours), QByteArray("?"));
            } else {
                QCOMPARE(ours, theirs);
                QCOMPARE(Windows1252::encode(ours), QByteArray(1, char(b)));
            }
        }
        QCOMPARE(Windows1252::decode(QByteArray("a\x80\xe9", 3)), QString::fromUtf8("a€é"));
    }

    void unmappableBecomesOneQuestionMark() {
        QCOMPARE(Windows1252::encode(QString::fromUtf8("日€é😀x")), QByteArray("?\x80\xe9?x"));
        // The entity decoder reads the same table.
        QCOMPARE(DecodeHtmlEntities(QStringLiteral("&#128;&#150;&#233;")), QString::fromUtf8("€–é"));
    }
};

QTEST_GUILESS_MAIN(tst_CsvText)
#include "tst_CsvText.moc"

/*
 * Runs the built command-line program as a child process and checks its exit status, standard
 * output and standard error. Each test goes through cli, which starts the program named by
 * KESTROVA_CLI, waits for it to end and returns the status with both streams decoded as UTF-8. The
 * tests cover making a collection and reading it back, refusing to overwrite it, one-line errors
 * for unreadable files, and the help, version and usage forms. Each test makes its own
 * TestEnvironment, so files from one test never reach another.
 */
#include "store/Version.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace kestrova;

class tst_Cli : public QObject {
    Q_OBJECT

    struct Run {
        int code;
        QString out, err;
    };
    // Status -1 with the text "timed out" marks a run that did not finish in 30 seconds, so a hung
    // program fails the status check instead of stalling the suite.
    Run cli(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(KESTROVA_CLI), args);
        // waitForFinished also returns false when the program could not be started at all, so that
        // case reports "timed out" as well.
        if (!p.waitForFinished(30000))
            return {-1, {}, QStringLiteral("timed out")};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void newThenInfo() {
        TestEnvironment env;
        const QString path = env.scratch(QStringLiteral("fresh.ksv"));
        QCOMPARE(cli({QStringLiteral("new"), path}).code, 0);
        const Run info = cli({QStringLiteral("info"), path});
        QCOMPARE(info.code, 0);
        // SkipEmptyParts drops the empty piece after the final newline; the version line must come
        // first, while the other counts may appear in any order.
        const QStringList lines = info.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("SysVersion: v2.7.7"));
        QVERIFY(lines.contains(QStringLiteral("Filmer: 0")));
        QVERIFY(lines.contains(QStringLiteral("CreditType: 11")));
        QVERIFY(lines.contains(QStringLiteral("System: 1")));
        // An existing file is never overwritten.
        const Run again = cli({QStringLiteral("new"), path});
        // The second run must fail with a nonzero status and say why, leaving the collection made
        // above in place.
        QVERIFY(again.code != 0);
        QVERIFY(again.err.contains(QStringLiteral("already exists")));
    }

    void badFilesFailWithOneLine_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("says");
        // The content of this row is never written: the test checks the data tag and leaves the
        // file absent.
        QTest::newRow("missing") << QByteArray() << "no such file";
        QTest::newRow("foreign") << QByteArray("PK\x03\x04 this is a zip, not a collection")
                                 << "not a Kestrova collection";
        // Unlike the missing row, this one creates the file with zero bytes, so the program sees a
        // file that exists but has no collection in it.
        QTest::newRow("empty") << QByteArray("") << "not a Kestrova collection";
    }
    void badFilesFailWithOneLine() {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        TestEnvironment env;
        const QString path = env.scratch(QStringLiteral("bad.ksv"));
        // The tag decides, not the content, because the missing and empty rows both carry empty
        // byte arrays.
        if (QTest::currentDataTag() != QByteArray("missing")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const Run r = cli({QStringLiteral("info"), path});
        QVERIFY(r.code != 0);
        // Exactly one newline on standard error means the failure is reported as a single line,
        // with nothing else after it.
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        // Nothing may reach standard output on failure, so scripts that read the output get no
        // partial report.
        QVERIFY(r.out.isEmpty());
    }
    // The usual forms: --help and --version on standard output with status 0, a command's own usage
    // with COMMAND --help, and every usage error with status 2 and the usage on standard error.
    void helpVersionAndUsage_data() {
        // For out and err an empty string means the stream must be empty; any other text must
        // appear somewhere in it.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Exit status: 0 done"
                              << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "kestrova-cli export-xml FILE.ksv OUT.xml"
                            << "";
        // The program's version is the format version it writes.
        QTest::newRow("version") << QStringList{"--version"} << 0
                                 << "kestrova-cli " + Version::current().mid(1) + "\n"
                                 << "";
        QTest::newRow("info help") << QStringList{"info", "--help"} << 0
                                   << "usage: kestrova-cli info FILE.ksv"
                                   << "";
        QTest::newRow("import help") << QStringList{"import-csv", "--help"} << 0
                                     << "usage: kestrova-cli import-csv FILE.ksv DATA.csv --map"
                                     << "";
        QTest::newRow("convert help") << QStringList{"convert", "-h"} << 0 << "prints the title extensions"
                                      << "";
        // No arguments at all is a usage error, with status 2 and the general usage on standard
        // error.
        QTest::newRow("nothing") << QStringList{} << 2 << ""
                                 << "usage: kestrova-cli COMMAND";
        QTest::newRow("unknown") << QStringList{"bogus", "x.ksv"} << 2 << ""
                                 << "usage: kestrova-cli COMMAND";
        // A help flag after an unknown command still counts as a usage error rather than a request
        // for help.
        QTest::newRow("unknown help") << QStringList{"bogus", "--help"} << 2 << ""
                                      << "usage: kestrova-cli COMMAND";
        QTest::newRow("info twice") << QStringList{"info", "a.ksv", "b.ksv"} << 2 << ""
                                    << "usage: kestrova-cli COMMAND";
        QTest::newRow("export one") << QStringList{"export-xml", "a.ksv"} << 2 << ""
                                    << "usage: kestrova-cli export-xml FILE.ksv OUT";
        // The message names the option without its leading dashes.
        QTest::newRow("import option") << QStringList{"import-csv", "a.ksv", "b.csv", "--bogus"} << 2 << ""
                                       << "Unknown option 'bogus'";
    }
    void helpVersionAndUsage() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Run r = cli(args);
        QCOMPARE(r.code, code);
        // An expected output that ends in a newline is compared exactly, so the version row fails
        // on any extra text.
        if (out.endsWith(u'\n'))
            QCOMPARE(r.out, out);
        QVERIFY2(out.isEmpty() ? r.out.isEmpty() : r.out.contains(out), qPrintable(r.out));
        QVERIFY2(err.isEmpty() ? r.err.isEmpty() : r.err.contains(err), qPrintable(r.err));
    }
};

// No GUI application is needed because all the work happens in the child processes.
QTEST_GUILESS_MAIN(tst_Cli)
#include "tst_Cli.moc"

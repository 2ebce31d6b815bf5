/*
 * Runs the benchmark program at KESTROVA_BENCH as a separate process and checks only the shape of
 * what it prints and writes. Every call goes through run(), which turns a timeout or crash into -1
 * and logs stderr when the exit code is not 0. The slots generate collections into TestEnvironment
 * scratch paths, then run all operations, one operation at a time, or several collection sizes.
 * They parse stdout lines with regular expressions and read the JSON report to compare its rows
 * with the printed names.
 */
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace kestrova;

// The benchmark program keeps working: it generates a small collection and runs every operation
// once. Only the shape of its output is checked, never its speed.
class tst_Bench : public QObject {
    Q_OBJECT

    QProcess::ExitStatus m_status{};
    // Gives the exit code, or -1 when the program is still running after 240 seconds or did not
    // exit normally.
    int run(const QStringList& args, QString* out = nullptr) {
        QProcess p;
        p.start(QStringLiteral(KESTROVA_BENCH), args);
        // A process that does not finish is not read at all.
        if (!p.waitForFinished(240000))
            return -1;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        const QByteArray err = p.readAllStandardError();
        // Stderr is shown only on a nonzero exit, to explain the failure.
        if (p.exitCode() != 0)
            qWarning("%s", err.constData());
        // A crash yields -1, which never equals the 0 the slots expect.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private slots:
    void generateAndRun() {
        TestEnvironment env;
        const QString file = env.scratch(QStringLiteral("bench.ksv"));
        // 500 movies from seed 7; the second call below uses the same arguments so the two files
        // can be compared byte for byte.
        QCOMPARE(run({QStringLiteral("generate"), QStringLiteral("--movies"), QStringLiteral("500"),
                      QStringLiteral("--seed"), QStringLiteral("7"), file}),
                 0);
        // The same seed gives the same file content.
        const QString again = env.scratch(QStringLiteral("again.ksv"));
        QCOMPARE(run({QStringLiteral("generate"), QStringLiteral("--movies"), QStringLiteral("500"),
                      QStringLiteral("--seed"), QStringLiteral("7"), again}),
                 0);
        // Both files must open, then their whole contents must be equal.
        QFile a(file), b(again);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY(a.readAll() == b.readAll());
        // It never overwrites.
        QVERIFY(run({QStringLiteral("generate"), file}) != 0);

        // Runs every operation once, capturing stdout and writing the JSON report.
        QString out;
        const QString json = env.scratch(QStringLiteral("out.json"));
        QCOMPARE(run({QStringLiteral("run"), file, QStringLiteral("--repeat"), QStringLiteral("1"),
                      QStringLiteral("--json"), json},
                     &out),
                 0);
        // A timing line is a lowercase name, one decimal number, then two fields that are each a
        // decimal number or "-", e.g. "startup: 5.00 - -".
        const QRegularExpression line(
            QStringLiteral("^([a-z_]+): (\\d+\\.\\d+) (\\d+\\.\\d+|-) (\\d+\\.\\d+|-)$"));
        QStringList names;
        for (const QString& l : out.split(u'\n', Qt::SkipEmptyParts)) {
            // The memory lines have another shape and are checked separately below.
            if (l.startsWith(QStringLiteral("peak_rss_mb")) || l.startsWith(QStringLiteral("list_rss_mb")))
                continue;
            const QRegularExpressionMatch m = line.match(l);
            // The failing line itself is shown as the message.
            QVERIFY2(m.hasMatch(), qPrintable(l));
            names << m.captured(1);
        }
        for (const char* expected :
             {"open", "save_collection", "fast_search", "advanced_search", "save_movie", "list",
              "save_movie_listed", "download_movie", "list_after_search", "startup", "convert", "csv_export",
              "xml_export", "csv_import", "archive_extract", "csv_long_line", "print_first_page",
              "print_pdf"})
            QVERIFY2(names.contains(QLatin1String(expected)), expected);
        // Each operation's own peak memory is reported.
        for (const QString& name : names)
            QVERIFY2(out.contains(QStringLiteral("peak_rss_mb %1: ").arg(name)), qPrintable(name));
        QVERIFY(out.contains(QStringLiteral("list_rss_mb before/after search: ")));

        QFile j(json);
        QVERIFY(j.open(QIODevice::ReadOnly));
        const QJsonArray rows = QJsonDocument::fromJson(j.readAll()).array();
        // The report holds one row per timing line printed.
        QCOMPARE(rows.size(), names.size());
        for (const QJsonValue& r : rows) {
            const QJsonObject o = r.toObject();
            for (const char* key : {"name", "ours_ms", "baseline_ms", "ratio", "peak_rss_mb"})
                QVERIFY2(o.contains(QLatin1String(key)), key);
            // Each row's own time must be positive, whatever the baseline and ratio are.
            QVERIFY(o.value(QStringLiteral("ours_ms")).toDouble() > 0);
        }
    }

    // Every operation brings what it needs: each one runs alone.
    void eachOperationAlone() {
        TestEnvironment env;
        const QString file = env.scratch(QStringLiteral("bench.ksv"));
        // A smaller collection, without a seed, since only running alone is checked here.
        QCOMPARE(run({QStringLiteral("generate"), QStringLiteral("--movies"), QStringLiteral("200"), file}),
                 0);
        for (const char* name : {"save_collection", "fast_search", "advanced_search", "save_movie", "list",
                                 "save_movie_listed", "list_after_search", "csv_export", "xml_export",
                                 "archive_extract", "print_first_page", "print_pdf"}) {
            QString out;
            QCOMPARE(run({QStringLiteral("run"), file, QStringLiteral("--repeat"), QStringLiteral("1"),
                          QStringLiteral("--only"), QString::fromLatin1(name)},
                         &out),
                     0);
            // The chosen operation's timing line must come first in the output.
            QVERIFY2(out.startsWith(QString::fromLatin1(name) + QStringLiteral(": ")), qPrintable(out));
        }
        // An unknown name passed to --only must give a nonzero exit.
        QVERIFY(run({QStringLiteral("run"), file, QStringLiteral("--only"),
                     QStringLiteral("no_such_case")}) != 0);
    }

    // Several sizes in one run: a block per size, then the growth and peak memory of each operation.
    void sizes() {
        TestEnvironment env;
        QString out;
        const QString json = env.scratch(QStringLiteral("sizes.json"));
        // Two sizes, only the list operation, one repeat.
        QCOMPARE(run({QStringLiteral("run"), QStringLiteral("--sizes"), QStringLiteral("100,300"),
                      QStringLiteral("--only"), QStringLiteral("list"), QStringLiteral("--repeat"),
                      QStringLiteral("1"), QStringLiteral("--json"), json},
                     &out),
                 0);
        QVERIFY2(out.contains(QStringLiteral("movies: 100\n")) &&
                     out.contains(QStringLiteral("movies: 300\n")),
                 qPrintable(out));
        // The summary line has a decimal growth value and two peak figures with one decimal each,
        // e.g. "list: growth 2.95; peak_mb 40.1 52.3".
        QVERIFY2(
            QRegularExpression(QStringLiteral("\nlist: growth \\d+\\.\\d+; peak_mb \\d+\\.\\d \\d+\\.\\d\n"))
                .match(out)
                .hasMatch(),
            qPrintable(out));
        QFile j(json);
        QVERIFY(j.open(QIODevice::ReadOnly));
        const QJsonArray blocks = QJsonDocument::fromJson(j.readAll()).array();
        // One JSON block per size, in the order given; the second is the 300-movie block and holds
        // only the one operation run.
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(blocks[1].toObject().value(QStringLiteral("movies")).toInt(), 300);
        QCOMPARE(blocks[1].toObject().value(QStringLiteral("operations")).toArray().size(), 1);
        // A size of 0 must be refused.
        QVERIFY(run({QStringLiteral("run"), QStringLiteral("--sizes"), QStringLiteral("0")}) != 0);
    }
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(tst_Bench)
#include "tst_Bench.moc"

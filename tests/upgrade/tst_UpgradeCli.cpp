/*
 * Runs the command-line tool at KESTROVA_CLI as a child process and checks its exit code, its
 * output streams and the file it writes. One test builds a collection at v2.7.2, converts it, then
 * opens the result to check its version and row count. A data-driven test gives convert three
 * kinds of unusable source and expects a failure. A third test checks that make-old-collection
 * rejects a version. Each test gets its own TestEnvironment for scratch paths.
 */
#include "store/CollectionVersion.h"
#include "store/Database.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace kestrova;

// kestrova-cli make-old-collection and convert, as a batch user runs them.
class tst_UpgradeCli : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode;
        QString out, err;
    };
    Run cli(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(KESTROVA_CLI), args);
        // Both streams are read only after the wait, so the captured text is whatever the process
        // wrote before this point.
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void makeAndConvert() {
        TestEnvironment env;
        const QString old = env.scratch(QStringLiteral("old.ksv"));
        const QString converted = env.scratch(QStringLiteral("new.ksv"));
        QCOMPARE(cli({"make-old-collection", "v2.7.2", old}).exitCode, 0);
        const Run r = cli({"convert", old, converted});
        QCOMPARE(r.exitCode, 0);
        // Convert prints these two titles on standard output, each ending in a newline, including
        // the last.
        QCOMPARE(r.out, QStringLiteral("Ocean's Eleven - Director's Cut\nMovie's 3 - Collector's Box\n"));
        Database db;
        db.open(converted);
        QString version;
        QVERIFY(HämtaVersionsNr(db, version));
        QCOMPARE(version, QStringLiteral("v2.7.7"));
        // The converted file must hold four rows in Filmer, which is more than the two titles
        // printed.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Filmer")).toInt(), 4);
    }

    void refusesWhatIsNotAnOlderCollection_data() {
        QTest::addColumn<QString>("content"); // "current", "text" or "missing"
        QTest::addColumn<QString>("says");
        QTest::newRow("current format") << "current"
                                        << "already in the current format";
        QTest::newRow("not a database") << "text"
                                        << "is not a Kestrova collection";
        QTest::newRow("missing") << "missing"
                                 << "no such file";
    }
    void refusesWhatIsNotAnOlderCollection() {
        QFETCH(QString, content);
        QFETCH(QString, says);
        TestEnvironment env;
        QString source = env.scratch(QStringLiteral("source.ksv"));
        // For "missing", source stays a scratch path where nothing is ever written.
        if (content == u"current")
            source = env.newCollection(QStringLiteral("current.ksv"));
        else if (content == u"text") {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("movie list\n");
        }
        const QString target = env.scratch(QStringLiteral("new.ksv"));
        const Run r = cli({"convert", source, target});
        QVERIFY(r.exitCode != 0);
        // Exactly one newline means the refusal is a single error line.
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        // A refused conversion must leave no target file behind.
        QVERIFY(!QFile::exists(target));
    }

    void unknownVersionIsRefused() {
        TestEnvironment env;
        // v2.7.7 is the version convert produced in makeAndConvert, and make-old-collection must
        // not accept it.
        const Run r = cli({"make-old-collection", "v2.7.7", env.scratch(QStringLiteral("x.ksv"))});
        QVERIFY(r.exitCode != 0);
        QVERIFY(r.err.contains(QStringLiteral("not one of the older versions")));
    }
};

QTEST_GUILESS_MAIN(tst_UpgradeCli)
#include "tst_UpgradeCli.moc"

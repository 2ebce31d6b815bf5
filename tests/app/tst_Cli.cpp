#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QTest>

class tst_Cli : public QObject {
    Q_OBJECT

    struct Run {
        int code;
        QString out, err;
    };
    Run cli(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(KESTROVA_CLI), args);
        if (!p.waitForFinished(30000))
            return {-1, {}, QStringLiteral("timed out")};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void newThenInfo() {
        TestEnvironment env;
        const QString path = env.scratch(QStringLiteral("fresh.ksv"));
        QCOMPARE(cli({QStringLiteral("new"), path}).code, 0);
        const Run info = cli({QStringLiteral("info"), path});
        QCOMPARE(info.code, 0);
        const QStringList lines = info.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("SysVersion: v2.7.7"));
        QVERIFY(lines.contains(QStringLiteral("Filmer: 0")));
        QVERIFY(lines.contains(QStringLiteral("CreditType: 11")));
        QVERIFY(lines.contains(QStringLiteral("System: 1")));
        // An existing file is never overwritten.
        const Run again = cli({QStringLiteral("new"), path});
        QVERIFY(again.code != 0);
        QVERIFY(again.err.contains(QStringLiteral("already exists")));
    }

    void badFilesFailWithOneLine_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << QByteArray() << "no such file";
        QTest::newRow("foreign") << QByteArray("PK\x03\x04 this is a zip, not a collection") << "not a Kestrova collection";
        QTest::newRow("empty") << QByteArray("") << "not a Kestrova collection";
    }
    void badFilesFailWithOneLine() {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        TestEnvironment env;
        const QString path = env.scratch(QStringLiteral("bad.ksv"));
        if (QTest::currentDataTag() != QByteArray("missing")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const Run r = cli({QStringLiteral("info"), path});
        QVERIFY(r.code != 0);
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_Cli)
#include "tst_Cli.moc"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <memory>
#include <vector>

using namespace kestrova;

// The real program starting with a collection to open: it reaches its drawn window and ends when
// asked, every time. Starts run two at a time so that they compete for the processor as on a
// loaded machine, where an exit request used to be lost about once in six starts.
class tst_Startup : public QObject {
    Q_OBJECT

private slots:
    void everyStartEnds() {
        TestEnvironment env;
        const QString collection = env.scratch(QStringLiteral("start.ksv"));
        QCOMPARE(QProcess::execute(QStringLiteral(KESTROVA_CLI), {QStringLiteral("new"), collection}), 0);
        constexpr int kStarts = 12;
        std::vector<std::unique_ptr<QProcess>> running;
        for (int i = 0; i < kStarts; ++i) {
            const QString root = env.scratch(QStringLiteral("run%1").arg(i));
            QDir().mkpath(root + QStringLiteral("/home"));
            QDir().mkpath(root + QStringLiteral("/config/Kestrova"));
            QFile conf(root + QStringLiteral("/config/Kestrova/Kestrova.conf"));
            QVERIFY(conf.open(QIODevice::WriteOnly));
            conf.write("[Settings]\nAutoStartProjekt=1\nShowTipsAtStartup=0\nRecent1=" + collection.toUtf8() +
                       "\n");
            conf.close();
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert(QStringLiteral("KESTROVA_HOME"), root + QStringLiteral("/home"));
            e.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
            e.insert(QStringLiteral("KESTROVA_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
            e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(e);
            p->start(QStringLiteral(KESTROVA_MAIN), {});
            QVERIFY(p->waitForStarted());
            running.push_back(std::move(p));
            if (running.size() < 2 && i + 1 < kStarts)
                continue;
            for (auto& r : running) {
                // The bound only keeps a hang from stopping the whole suite; a start takes well under a
                // second.
                QVERIFY2(r->waitForFinished(60000), "the program did not end after its window was shown");
                QCOMPARE(r->exitStatus(), QProcess::NormalExit);
                QCOMPARE(r->exitCode(), 0);
            }
            running.clear();
            // It opened the collection and cleaned up after itself.
            QVERIFY(!QFile::exists(root + QStringLiteral("/home/run.dat")));
            QVERIFY(QFile::exists(root + QStringLiteral("/home/Backup/jic_start.ksv")));
        }
    }
    // "main FILE.ksv", as the desktop's "open with" starts it: that file is opened at start.
    void fileOnTheCommandLine() {
        TestEnvironment env;
        const QString collection = env.scratch(QStringLiteral("named.ksv"));
        QCOMPARE(QProcess::execute(QStringLiteral(KESTROVA_CLI), {QStringLiteral("new"), collection}), 0);
        const QString root = env.scratch(QStringLiteral("run"));
        QDir().mkpath(root + QStringLiteral("/home"));
        QDir().mkpath(root + QStringLiteral("/config/Kestrova"));
        QFile conf(root + QStringLiteral("/config/Kestrova/Kestrova.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[Settings]\nShowTipsAtStartup=0\n");
        conf.close();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("KESTROVA_HOME"), root + QStringLiteral("/home"));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        e.insert(QStringLiteral("KESTROVA_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(KESTROVA_MAIN), {collection});
        QVERIFY2(p.waitForFinished(60000), "the program did not end after its window was shown");
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QFile::exists(root + QStringLiteral("/home/Backup/jic_named.ksv")));
        QVERIFY(conf.open(QIODevice::ReadOnly));
        QVERIFY(conf.readAll().contains("Recent1=" + collection.toUtf8()));

        p.start(QStringLiteral(KESTROVA_MAIN), {QStringLiteral("--version")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("Kestrova 2.7.7"));
    }
};

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_Startup.moc"

// The launcher in a process of its own, as the user starts it: the launcher program copied into a
// temporary installed program folder beside a recorder that stands in for main, the real
// kestrova-server on loopback and a private per-user program folder. Killed anywhere in an upgrade,
// or finding the real main running, it never leaves the user without a complete program to start.
#include "launcher/UpgradePackage.h"
#include "launcher/UpgradeSignature.h"
#include "online/ServiceRequest.h"
#include "store/Settings.h"
#include "support/TestEnvironment.h"

#include "ServerProcess.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <memory>

using namespace kestrova;

namespace {

void writeFile(const QString& path, const QByteArray& data, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
    f.close();
    if (executable)
        QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser));
}

// A program that writes "NAME ARGUMENTS" into $KESTROVA_TEST_STARTED.
QByteArray recorder(const char* name) {
    return QByteArray("#!/bin/sh\necho \"") + name + " $*\" >> \"$KESTROVA_TEST_STARTED\"\n";
}

struct Run {
    bool killed = false;
    int code = -1;
    QString err;
};

// One counted event of a traced run: the count before and after it.
struct Event {
    qint64 before, after;
};

} // namespace

class tst_LauncherProcess : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<ServerProcess> m_server;
    UpgradeSignature::KeyPair m_keys;
    QString m_home;     // the per-user program folder, as the kernel names it
    QString m_launcher; // bin/kestrova of the installed program
    QString m_tree;     // what the upgrade installs

    QString startedFile() const { return m_env->scratch(QStringLiteral("started.txt")); }
    QString versions(const QString& name = {}) const {
        return m_home + QStringLiteral("/versions") + (name.isEmpty() ? QString() : u'/' + name);
    }

    // Runs the launcher with the answers it gives to its questions; extra: NAME=VALUE pairs.
    Run launch(const QString& answers, const QStringList& extra = {}) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("KESTROVA_HOME"), m_home);
        e.insert(QStringLiteral("KESTROVA_TEST_ANSWERS"), answers);
        e.insert(QStringLiteral("KESTROVA_TEST_PUBLIC_KEY"),
                 QString::fromLatin1(m_keys.publicKey.toBase64()));
        e.insert(QStringLiteral("KESTROVA_TEST_STARTED"), startedFile());
        for (const QString& pair : extra)
            e.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(m_launcher, {QStringLiteral("movies.ksv")});
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return {false, -1, QStringLiteral("the launcher did not end")};
        }
        return {p.exitStatus() == QProcess::CrashExit, p.exitCode(),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // The launcher with the write killer preloaded: it dies once `after` counted bytes are written.
    Run launchKilled(const QString& answers, qint64 after, const QString& trace = {}) {
        QString asan = qEnvironmentVariable("ASAN_OPTIONS");
        asan += QLatin1String(asan.isEmpty() ? "" : ":") + QStringLiteral("verify_asan_link_order=0");
        return launch(
            answers,
            {QStringLiteral("LD_PRELOAD=") + QStringLiteral(KESTROVA_WRITE_KILLER),
             QStringLiteral("KESTROVA_KILL_FOLDER=") + m_home,
             QStringLiteral("KESTROVA_KILL_AFTER=") + (after < 0 ? QString() : QString::number(after)),
             QStringLiteral("KESTROVA_KILL_TRACE=") + trace, QStringLiteral("ASAN_OPTIONS=") + asan});
    }

    // What was started since the last call ("installed movies.ksv"), one line a start.
    QString started() {
        QFile f(startedFile());
        const QString text =
            f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
        f.remove();
        return text;
    }

    // A signed package of version 2.7.0.8, offered by the server; its files are large enough that
    // writing them takes many steps.
    void offerSignedPackage() {
        m_tree = m_env->scratch(QStringLiteral("tree"));
        writeFile(m_tree + QStringLiteral("/lib/kestrova/main"), recorder("upgraded"), true);
        QRandomGenerator random(24);
        for (const char* name :
             {"share/kestrova/one.bin", "share/kestrova/two.bin", "share/kestrova/three.bin"}) {
            QByteArray data(48 * 1024, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
            writeFile(m_tree + u'/' + QLatin1String(name), data);
        }
        const QByteArray package = UpgradePackage::build(m_tree, QStringLiteral("2.7.0.8"));
        const QString file = m_env->scratch(QStringLiteral("kv2708.zlib"));
        writeFile(file, package);
        writeFile(file + QStringLiteral(".sig"),
                  UpgradeSignature::sign(package, m_keys.secretKey).toBase64() + '\n');
        for (const QString& f : {file, file + QStringLiteral(".sig")})
            QCOMPARE(m_server->admin({QStringLiteral("add-package"), f}), 0);
        QCOMPARE(m_server->admin({QStringLiteral("set-version-answer"), QStringLiteral("2.7.0.8"),
                                  QStringLiteral("1kv2708") + m_server->baseAddress() +
                                      QStringLiteral("/packages/kv2708.zlib")}),
                 0);
    }

    // The version that "current" names holds every file of the package, whole.
    void verifyUpgradeComplete() {
        QCOMPARE(QFileInfo(versions(QStringLiteral("current"))).symLinkTarget(),
                 QFileInfo(versions(QStringLiteral("2.7.0.8"))).absoluteFilePath());
        QDirIterator it(m_tree, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            QFile a(source), b(versions(QStringLiteral("current/")) + QDir(m_tree).relativeFilePath(source));
            QVERIFY2(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly), qPrintable(b.fileName()));
            QVERIFY2(a.readAll() == b.readAll(), qPrintable(b.fileName()));
        }
    }

    // Nothing of a stopped install is left: no partial folder, half-made link, version never
    // switched to or unpacked archive.
    void verifyNoLeftovers(bool upgraded) {
        const QStringList expected =
            upgraded ? QStringList{QStringLiteral("2.7.0.8"), QStringLiteral("current")} : QStringList{};
        QCOMPARE(
            QDir(versions())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
            expected);
        QCOMPARE(QDir(m_home + QStringLiteral("/AutoUpgrade"))
                     .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A lock file left by a killed launcher, as it is once a few seconds have passed.
    void ageLockFile() {
        QFile lock(m_home + QStringLiteral("/kestrova.lock"));
        if (lock.open(QIODevice::ReadOnly))
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-10),
                                     QFileDevice::FileModificationTime));
    }

    // A traced run's counted events, from the lines "COUNT KIND".
    static QList<Event> readTrace(const QString& path) {
        QList<Event> events;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return events;
        qint64 before = 0;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const qint64 after = line.split(' ').first().toLongLong();
            if (after > before)
                events.append({before, after});
            before = qMax(before, after);
        }
        return events;
    }

private slots:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_home = QFileInfo(m_env->home()).canonicalFilePath();
        m_keys = UpgradeSignature::generate();
        const QString prefix = m_env->scratch(QStringLiteral("usr"));
        m_launcher = prefix + QStringLiteral("/bin/kestrova");
        QVERIFY(QDir().mkpath(prefix + QStringLiteral("/bin")));
        QVERIFY(QFile::copy(QStringLiteral(KESTROVA_TEST_LAUNCHER_EXE), m_launcher));
        writeFile(prefix + QStringLiteral("/lib/kestrova/main"), recorder("installed"), true);
        m_server = std::make_unique<ServerProcess>(m_env->scratch(QStringLiteral("server")));
        QVERIFY2(m_server->start(), m_server->log().constData());
        const QString section = QStringLiteral("Settings");
        Settings::save(section, QLatin1String(ServiceAddress::kKey), m_server->baseAddress());
        Settings::save(section, QStringLiteral("Ver"), QStringLiteral("v2.7.7"));
        Settings::save(section, QStringLiteral("AutoUpgrade"), QStringLiteral("1"));
    }

    void cleanup() {
        m_server.reset();
        m_env.reset();
    }

    // A whole upgrade is traced once; then it is killed after each of a table of counts spread over
    // the requests of the check and the download, the unpacked archive, the extraction and the
    // switch. After each kill, a normal start (offer declined) starts a complete version and clears
    // what the kill left, and the upgrade can still be made.
    void killedAnywhereAnUpgradeLeavesAVersionThatStarts() {
        offerSignedPackage();
        const QString trace = m_env->scratch(QStringLiteral("trace.txt"));
        const Run whole = launchKilled(QStringLiteral("yes"), -1, trace);
        QVERIFY2(!whole.killed && whole.code == 0, qPrintable(whole.err));
        QVERIFY2(started() == u"upgraded movies.ksv", qPrintable(whole.err));
        verifyUpgradeComplete();
        if (QTest::currentTestFailed())
            return;
        const QList<Event> events = readTrace(trace);
        QVERIFY(!events.isEmpty());
        const qint64 total = events.last().after;
        // The archive is written twice (unpacked, then extracted): both lie inside the count.
        QVERIFY2(total > 2 * 3 * 48 * 1024, qPrintable(QString::number(total)));

        for (const qint64 at : killPoints(events)) {
            const QString label = QStringLiteral("killed after %1 of %2").arg(at).arg(total);
            QVERIFY(QDir(versions()).removeRecursively());
            QVERIFY(QDir(m_home + QStringLiteral("/AutoUpgrade")).removeRecursively());
            const Run killed = launchKilled(QStringLiteral("yes"), at);
            // The last few steps may shift by a byte between runs (the lock file names the process).
            if (at < total - 8)
                QVERIFY2(killed.killed, qPrintable(label + u'\n' + killed.err));
            QVERIFY2(started() == (killed.killed ? QString() : QStringLiteral("upgraded movies.ksv")),
                     qPrintable(label + QStringLiteral(" code %1\n").arg(killed.code) + killed.err));

            // The user starts it again a while later.
            ageLockFile();
            const Run next = launch(QStringLiteral("no"));
            QVERIFY2(!next.killed && next.code == 0, qPrintable(label + u'\n' + next.err));
            const QString who = started();
            QVERIFY2(who == u"installed movies.ksv" || who == u"upgraded movies.ksv",
                     qPrintable(label + u' ' + who));
            const bool upgraded = who.startsWith(u"upgraded");
            if (upgraded)
                verifyUpgradeComplete();
            verifyNoLeftovers(upgraded);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(label));

            const Run again = launch(QStringLiteral("yes"));
            QVERIFY2(again.code == 0 && started() == u"upgraded movies.ksv",
                     qPrintable(label + u'\n' + again.err));
            verifyUpgradeComplete();
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(label));
        }
    }

    // The real main, running on a collection, holds the program's lock: offered an upgrade, the
    // launcher says that only one may run and starts nothing; once main has ended, it installs the
    // upgrade and starts it.
    void aRunningProgramStopsTheUpgradeUntilItEnds() {
        const QString collection = m_env->scratch(QStringLiteral("movies.ksv"));
        QCOMPARE(QProcess::execute(QStringLiteral(KESTROVA_CLI), {QStringLiteral("new"), collection}), 0);
        Settings::save(QStringLiteral("Settings"), QStringLiteral("ShowTipsAtStartup"), QStringLiteral("0"));
        QProcess main;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        main.setProcessEnvironment(e);
        main.start(QStringLiteral(KESTROVA_MAIN), {collection});
        QVERIFY(main.waitForStarted());
        // Its working copy appears once it holds the lock and has opened the collection.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_home + QStringLiteral("/run.dat")), 60000);

        // With nothing to install the launcher does not look for it: the program it starts refuses
        // to be a second one itself.
        const Run plain = launch(QStringLiteral("yes"));
        QVERIFY2(plain.code == 0 && started() == u"installed movies.ksv", qPrintable(plain.err));

        offerSignedPackage();
        const Run refused = launch(QStringLiteral("yes"));
        QVERIFY2(refused.code == 0, qPrintable(refused.err));
        QVERIFY2(refused.err.contains(
                     QStringLiteral("You can only have one instance of Kestrova running at the same time.")),
                 qPrintable(refused.err));
        QCOMPARE(started(), QString());
        QVERIFY(!QFileInfo::exists(versions(QStringLiteral("2.7.0.8"))));
        QCOMPARE(main.state(), QProcess::Running);

        // Ended from outside (main has no handler for it): the lock it leaves is found stale.
        main.terminate();
        QVERIFY(main.waitForFinished(30000));
        const Run after = launch(QStringLiteral("yes"));
        QVERIFY2(after.code == 0, qPrintable(after.err));
        QCOMPARE(started(), QStringLiteral("upgraded movies.ksv"));
        verifyUpgradeComplete();
    }

private:
    // Inside each large write and right after each step; at most about twenty, spread evenly, with
    // the last steps (the switch) always among them.
    static QList<qint64> killPoints(const QList<Event>& events) {
        QList<qint64> all;
        for (const Event& e : events) {
            if (e.after - e.before > 1)
                all.append(e.before + (e.after - e.before) / 2);
            all.append(e.after);
        }
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        all.removeLast(); // the whole run
        QList<qint64> points;
        const qsizetype step = qMax<qsizetype>(1, all.size() / 14);
        for (qsizetype i = 0; i < all.size(); i += step)
            points.append(all[i]);
        for (qsizetype i = qMax<qsizetype>(0, all.size() - 6); i < all.size(); ++i)
            if (!points.contains(all[i]))
                points.append(all[i]);
        return points;
    }
};

QTEST_GUILESS_MAIN(tst_LauncherProcess)
#include "tst_LauncherProcess.moc"

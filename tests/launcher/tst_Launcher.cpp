// The launcher's start sequence against the real kestrova-server on loopback, with a private
// program folder, a fake installed program and a key pair made for the test.
#include "archive/ZipWriter.h"
#include "archive/ZlibBridge.h"
#include "launcher/Launcher.h"
#include "launcher/UpgradePackage.h"
#include "launcher/UpgradeSignature.h"
#include "online/ServiceRequest.h"
#include "store/Paths.h"
#include "store/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include "ServerProcess.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QtTest>
#include <memory>

using namespace kestrova;

namespace {

// Creates any missing parent folders and truncates an existing file. A failed open fails the test
// through QVERIFY and returns before writing. When executable is set, only the owner/user execute
// bits are added to the current permissions.
void writeFile(const QString& path, const QByteArray& data, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

// The one settings section that every key in these tests is read from and saved to.
QString section() {
    return QStringLiteral("Settings");
}

// The first program start recorded by the prompter; any stays false when nothing was started.
struct Started {
    bool any = false;
    QString program, arguments;
};

// Scans the prompter's recorded calls in order and takes the first "startProgram" one. For that
// kind of call, the text field carries the program path and the title field carries the argument
// string.
Started startedOf(const ScriptedPrompter& p) {
    for (const auto& c : p.calls)
        if (c.kind == u"startProgram")
            return {true, c.text, c.title};
    return {};
}

} // namespace

class tst_Launcher : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<ServerProcess> m_server;
    UpgradeSignature::KeyPair m_keys;
    QString m_installed;

    Launcher::Options options() const {
        Launcher::Options o;
        o.installedProgram = m_installed;
        o.installedVersion = QStringLiteral("2.7.0.7");
        o.publicKey = m_keys.publicKey;
        o.arguments = {QStringLiteral("movies.ksv")};
        o.timeouts = {20000, 20000};
        return o;
    }

    // Each call makes a new Launcher, so two calls in one test behave as two separate starts by
    // the user. A mismatch between start()'s result and the recorded start only logs a warning;
    // the tests assert on the recorded start.
    Started run(ScriptedPrompter& p) {
        Launcher launcher(options());
        const bool started = launcher.start();
        const Started s = startedOf(p);
        if (started != s.any)
            qWarning("start() and the recorded start disagree");
        return s;
    }

    // A package of a program that prints "upgraded" and its arguments.
    QByteArray packageBytes(const QString& version) {
        // The tree folder is named after the version, so several packages built in one test do not
        // share files. The executable bit set on main lets tests check that it survives packing
        // and extraction.
        const QString tree = m_env->scratch(QStringLiteral("tree-") + version);
        writeFile(tree + QStringLiteral("/lib/kestrova/main"), "#!/bin/sh\necho upgraded \"$@\"\n", true);
        writeFile(tree + QStringLiteral("/share/kestrova/notes.txt"), "notes\n");
        return UpgradePackage::build(tree, version);
    }

    // Publishes package (and signature, unless empty) as name and makes the service offer it.
    void offer(const QString& name, const QByteArray& package, const QByteArray& signature) {
        // The package goes into the scratch folder as NAME.zlib, and the signature goes beside it
        // as NAME.zlib.sig in base64 with a newline. An empty signature publishes no .sig file at
        // all.
        const QString file = m_env->scratch(name + QStringLiteral(".zlib"));
        writeFile(file, package);
        QCOMPARE(m_server->admin({QStringLiteral("add-package"), file}), 0);
        if (!signature.isEmpty()) {
            writeFile(file + QStringLiteral(".sig"), signature.toBase64() + '\n');
            QCOMPARE(m_server->admin({QStringLiteral("add-package"), file + QStringLiteral(".sig")}), 0);
        }
        // The answer is "1", then the name, then the download address with nothing between them.
        // For example, kv2708 gives "1kv2708" followed by the server's base address and
        // "/packages/kv2708.zlib".
        setAnswer(QStringLiteral("1") + name + m_server->baseAddress() + QStringLiteral("/packages/") + name +
                  QStringLiteral(".zlib"));
    }

    // Sets the server's reply to version checks through its admin command; a non-zero exit code
    // fails the calling test.
    void setAnswer(const QString& answer) {
        QCOMPARE(m_server->admin({QStringLiteral("set-version-answer"), QStringLiteral("2.7.0.8"), answer}),
                 0);
    }

    QString upgradedProgram() const {
        return Paths::inProgramFolder(QStringLiteral("versions/2.7.0.8/lib/kestrova/main"));
    }

private slots:
    // Every test gets a new environment, a new key pair, a fake installed main that prints
    // "installed", and its own server. Saving Ver and AutoUpgrade="1" makes the default case a
    // start that checks for versions without asking first.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_keys = UpgradeSignature::generate();
        m_installed = m_env->scratch(QStringLiteral("installed/lib/kestrova/main"));
        writeFile(m_installed, "#!/bin/sh\necho installed\n", true);
        m_server = std::make_unique<ServerProcess>(m_env->scratch(QStringLiteral("server")));
        QVERIFY2(m_server->start(), m_server->log().constData());
        Settings::save(section(), QLatin1String(ServiceAddress::kKey), m_server->baseAddress());
        Settings::save(section(), QStringLiteral("Ver"), QStringLiteral("v2.7.7"));
        Settings::save(section(), QStringLiteral("AutoUpgrade"), QStringLiteral("1"));
    }

    // The server is stopped before the environment whose scratch folder holds its files is
    // released.
    void cleanup() {
        m_server.reset();
        m_env.reset();
    }

    // With neither Ver nor AutoUpgrade stored, the launcher starts the installed program, shows
    // nothing, and never sends a version check.
    void firstStartNeitherAsksNorChecks() {
        Settings::remove(section(), QStringLiteral("Ver"));
        Settings::remove(section(), QStringLiteral("AutoUpgrade"));
        ScriptedPrompter p;
        const Started s = run(p);
        QCOMPARE(s.program, m_installed);
        QCOMPARE(s.arguments, QStringLiteral("movies.ksv"));
        QVERIFY(p.texts().isEmpty());
        QVERIFY(!m_server->log().contains("_checkversion"));
    }

    // With Ver kept but AutoUpgrade removed, the first start asks. The "No" answer is stored as
    // "0", so the second start neither asks nor checks.
    void theCheckIsAskedForOnceAndStored() {
        Settings::remove(section(), QStringLiteral("AutoUpgrade"));
        ScriptedPrompter p;
        p.answer(Prompter::Answer::No);
        QCOMPARE(run(p).program, m_installed);
        QVERIFY(p.shown(QStringLiteral("check for new versions and upgrade automatically?")));
        QCOMPARE(Settings::read(section(), QStringLiteral("AutoUpgrade")), QStringLiteral("0"));
        p.clear();
        QCOMPARE(run(p).program, m_installed);
        QVERIFY(p.texts().isEmpty());
        QVERIFY(!m_server->log().contains("_checkversion"));
    }

    // Removing the fake main makes the launcher start nothing and show its missing-program
    // message.
    void missingProgramStartsNothing() {
        QVERIFY(QFile::remove(m_installed));
        ScriptedPrompter p;
        QVERIFY(!run(p).any);
        QVERIFY(p.shown(Launcher::missingProgramMessage()));
    }

    // Each row gives the server's answer and the scripted reply to the question (0 means none is
    // scripted). It also gives the text that must be shown (empty means none) and the AutoUpgrade
    // value stored afterwards. In the rows here, "0" means nothing new and "9" a manual upgrade.
    void replies_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("reply"); // scripted answer: 0 none, 1 Yes, 2 No
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::newRow("nothing new") << "0" << 0 << QString() << "1";
        QTest::newRow("by hand, ignored") << "9" << 1 << "can not be updated automatically"
                                          << "0";
        QTest::newRow("by hand, kept") << "9" << 2 << "can not be updated automatically"
                                       << "1";
        QTest::newRow("automatic, declined")
            << "1kv2708" + QStringLiteral("https://example.invalid/kv2708.zlib") << 2
            << "which can be installed automatically"
            << "1";
    }
    // allAnswersUsed shows that a scripted reply was actually asked for. QTRY_VERIFY polls because
    // the server logs a request only after answering it. In every row no versions folder appears,
    // so nothing is installed.
    void replies() {
        QFETCH(QString, answer);
        QFETCH(int, reply);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        setAnswer(answer);
        ScriptedPrompter p;
        if (reply)
            p.answer(reply == 1 ? Prompter::Answer::Yes : Prompter::Answer::No);
        QCOMPARE(run(p).program, m_installed);
        QVERIFY(p.unexpected.isEmpty());
        QVERIFY(p.allAnswersUsed());
        if (shown.isEmpty())
            QVERIFY(p.texts().isEmpty());
        else
            QVERIFY(p.shown(shown));
        QCOMPARE(Settings::read(section(), QStringLiteral("AutoUpgrade")), stored);
        QTRY_VERIFY(m_server->log().contains("_checkversion"));
        QVERIFY(!QFileInfo::exists(InstalledVersions::versionsFolder()));
    }

    // Exactly one text, the offer, may be shown. Paths are compared after canonicalization, so the
    // started path and upgradedProgram() match even if they are spelled differently. The final
    // check requires that the installed program is not writable by group or others.
    void signedPackageIsInstalledAndStarted() {
        const QByteArray package = packageBytes(QStringLiteral("2.7.0.8"));
        offer(QStringLiteral("kv2708"), package, UpgradeSignature::sign(package, m_keys.secretKey));
        ScriptedPrompter p;
        p.answer(Prompter::Answer::Yes);
        const Started s = run(p);
        QVERIFY2(p.unexpected.isEmpty() && p.texts().size() == 1, qPrintable(p.texts().join(u'\n')));
        QCOMPARE(QFileInfo(s.program).canonicalFilePath(), QFileInfo(upgradedProgram()).canonicalFilePath());
        QCOMPARE(s.arguments, QStringLiteral("movies.ksv"));
        // The extracted program runs: its executable bit came through the archive.
        QProcess started;
        started.start(s.program, {s.arguments});
        QVERIFY(started.waitForFinished(10000));
        QCOMPARE(started.readAllStandardOutput(), QByteArray("upgraded movies.ksv\n"));
        QVERIFY(!(QFile::permissions(s.program) & (QFile::WriteGroup | QFile::WriteOther)));

        // The next start asks about the new version, is told nothing is newer, and downloads nothing.
        p.clear();
        // The second start launches the already upgraded program. The version-check count becomes
        // 2 while the package is fetched only once.
        QCOMPARE(run(p).program, s.program);
        QVERIFY(p.texts().isEmpty());
        // The server logs a request after answering it.
        QTRY_COMPARE(m_server->log().count("_checkversion"), 2);
        QCOMPARE(m_server->log().count("GET /packages/kv2708.zlib "), 1);
    }

    // Rows 0–2 damage the signing, row 3 the compression, and rows 4–6 the archive's contents. The
    // cause is a text the launcher must show.
    void refusedPackagesLeaveThePreviousVersion_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("bad signature") << 0 << "not signed";
        QTest::newRow("unsigned") << 1 << "not signed";
        QTest::newRow("truncated") << 2 << "not signed";
        QTest::newRow("inflates to a non-zip") << 3 << "is not a Zip file";
        QTest::newRow("zip with ../x") << 4 << "is not a safe path";
        QTest::newRow("not newer") << 5 << "not newer";
        QTest::newRow("no program") << 6 << "holds no program";
    }
    // Every row expects the installed program to start and the versions folder to end up empty; no
    // "current" link is made and nothing is written outside it.
    void refusedPackagesLeaveThePreviousVersion() {
        QFETCH(int, kind);
        QFETCH(QString, cause);
        QByteArray package = packageBytes(QStringLiteral("2.7.0.8"));
        QByteArray signature = UpgradeSignature::sign(package, m_keys.secretKey);
        // Kind 0 signs with an unrelated key, and kind 1 offers no .sig file. Kind 2 cuts 100
        // bytes after signing, so the signature no longer matches the bytes served.
        if (kind == 0)
            signature = UpgradeSignature::sign(package, UpgradeSignature::generate().secretKey);
        else if (kind == 1)
            signature.clear();
        else if (kind == 2)
            package.chop(100);
        // These kinds are re-signed with the test key, so they pass the signature check and must
        // be refused by a later check instead.
        if (kind >= 3) {
            ZipWriter zip;
            // Kind 3 is valid zlib data that does not inflate to a Zip archive.
            if (kind == 3) {
                package = zlib::Compress("this is no archive");
            } else {
                if (kind == 4)
                    zip.add(QStringLiteral("../x"), "outside");
                if (kind != 6)
                    zip.add(QStringLiteral("lib/kestrova/main"), "#!/bin/sh\n", 0755);
                zip.add(QStringLiteral("VERSION"), kind == 5 ? "2.7.0.7\n" : "2.7.0.8\n");
                package = zlib::Compress(zip.finish());
            }
            signature = UpgradeSignature::sign(package, m_keys.secretKey);
        }
        offer(QStringLiteral("kv2708"), package, signature);
        ScriptedPrompter p;
        p.answer(Prompter::Answer::Yes);
        QCOMPARE(run(p).program, m_installed);
        QVERIFY2(p.shown(cause), qPrintable(p.texts().join(u'\n')));
        QVERIFY(!QFileInfo(Paths::inProgramFolder(QStringLiteral("versions/current"))).isSymLink());
        QVERIFY(!QFileInfo::exists(Paths::inProgramFolder(QStringLiteral("x"))));
        QVERIFY(!QFileInfo::exists(Paths::inProgramFolder(QStringLiteral("versions/x"))));
        const QStringList left = QDir(InstalledVersions::versionsFolder())
                                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }

    // An install stopped after each of its writing steps never leaves a state without a program
    // to start, and the next start clears what was left.
    void interruptedInstallsAlwaysLeaveAProgram() {
        // The archive is the inflated package, the form install() takes here. For each named step,
        // the afterWrite hook throws right after that write. The active version must still be the
        // installed program, and removeLeftovers clears the partial state before the next step is
        // tried.
        InstalledVersions versions(m_installed, QStringLiteral("2.7.0.7"));
        const QString archive = m_env->scratch(QStringLiteral("kv2708.ztmp"));
        writeFile(archive, zlib::UnCompress(packageBytes(QStringLiteral("2.7.0.8"))));
        for (const QString& step : {QStringLiteral("extracted"), QStringLiteral("placed")}) {
            versions.afterWrite = [&](const QString& at) {
                if (at == step)
                    throw std::runtime_error("killed");
            };
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, versions.install(archive, nullptr));
            QCOMPARE(versions.active().path, m_installed);
            versions.removeLeftovers();
        }
        // With the hook cleared, the same archive installs and becomes active.
        versions.afterWrite = nullptr;
        QString error;
        QVERIFY2(versions.install(archive, &error), qPrintable(error));
        QCOMPARE(versions.active().version, QStringLiteral("2.7.0.8"));
        // Each upgrade keeps the version it replaces and removes older ones.
        for (const QString& v : {QStringLiteral("2.7.0.9"), QStringLiteral("2.8.0.0")}) {
            writeFile(archive, zlib::UnCompress(packageBytes(v)));
            QVERIFY2(versions.install(archive, &error), qPrintable(error));
        }
        QCOMPARE(versions.active().version, QStringLiteral("2.8.0.0"));
        QCOMPARE(QDir(InstalledVersions::versionsFolder())
                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks),
                 QStringList({QStringLiteral("2.7.0.9"), QStringLiteral("2.8.0.0")}));
        // A link half made beside "current" changes nothing.
        QVERIFY(QFile::link(QStringLiteral("nowhere"),
                            InstalledVersions::versionsFolder() + QStringLiteral("/.current.tmp")));
        QCOMPARE(versions.active().version, QStringLiteral("2.8.0.0"));
        versions.removeLeftovers();
        QVERIFY(
            !QFileInfo(InstalledVersions::versionsFolder() + QStringLiteral("/.current.tmp")).isSymLink());
    }

    // What a publisher does: a key pair and a signed package from kestrova-cli.
    void packageMadeWithTheCliIsInstalled() {
        // The CLI must create the key file without group or other read permission. The public key
        // is taken from the text after the last ':' in its output. Assigning it to m_keys makes
        // the next options() verify with the CLI's key.
        const QString key = m_env->scratch(QStringLiteral("release.key"));
        QProcess cli;
        cli.start(QStringLiteral(KESTROVA_CLI), {QStringLiteral("make-upgrade-key"), key});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(QFile::permissions(key) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        m_keys.publicKey = UpgradeSignature::decode(cli.readAllStandardOutput().split(':').last(),
                                                    UpgradeSignature::PublicKeySize);
        QVERIFY(!m_keys.publicKey.isEmpty());
        const QString tree = m_env->scratch(QStringLiteral("tree"));
        writeFile(tree + QStringLiteral("/lib/kestrova/main"), "#!/bin/sh\necho upgraded\n", true);
        const QString out = m_env->scratch(QStringLiteral("kv2708.zlib"));
        cli.start(QStringLiteral(KESTROVA_CLI),
                  {QStringLiteral("make-upgrade-package"), tree, QStringLiteral("2.7.0.8"), out,
                   QStringLiteral("--key"), key});
        QVERIFY(cli.waitForFinished(30000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        for (const QString& file : {out, out + QStringLiteral(".sig")})
            QCOMPARE(m_server->admin({QStringLiteral("add-package"), file}), 0);
        setAnswer(QStringLiteral("1kv2708") + m_server->baseAddress() +
                  QStringLiteral("/packages/kv2708.zlib"));
        ScriptedPrompter p;
        p.answer(Prompter::Answer::Yes);
        const QString started = run(p).program;
        QCOMPARE(QFileInfo(started).canonicalFilePath(), QFileInfo(upgradedProgram()).canonicalFilePath());
    }

    // The server's admin command signs with the publisher's key file and offers the package.
    void upgradePublishedByTheServerIsInstalled() {
        // The secret key is written as base64 the way a publisher's key file holds it. A missing
        // key file makes publish-upgrade exit with 2. No offer() call follows, so the successful
        // publish alone must make the server offer the package.
        const QString key = m_env->scratch(QStringLiteral("release.key"));
        writeFile(key, m_keys.secretKey.toBase64() + '\n');
        const QString file = m_env->scratch(QStringLiteral("kv2708.zlib"));
        writeFile(file, packageBytes(QStringLiteral("2.7.0.8")));
        const QString address = m_server->baseAddress() + QStringLiteral("/packages/kv2708.zlib");
        const auto publish = [&](const QString& keyFile) {
            return m_server->admin({QStringLiteral("publish-upgrade"), file, QStringLiteral("2.7.0.8"),
                                    address, QStringLiteral("--key"), keyFile});
        };
        QCOMPARE(publish(m_env->scratch(QStringLiteral("missing.key"))), 2);
        QCOMPARE(publish(key), 0);
        ScriptedPrompter p;
        p.answer(Prompter::Answer::Yes);
        const QString started = run(p).program;
        QCOMPARE(QFileInfo(started).canonicalFilePath(), QFileInfo(upgradedProgram()).canonicalFilePath());
    }

    // The test holds the program folder's lock the way a running main would, with tryLock(0) so it
    // fails at once if the lock is taken. Even with a signed offer answered "Yes", nothing starts,
    // the single-instance message is shown, and no upgraded main is written.
    void aRunningProgramKeepsItsVersionAndNothingStarts() {
        const QByteArray package = packageBytes(QStringLiteral("2.7.0.8"));
        offer(QStringLiteral("kv2708"), package, UpgradeSignature::sign(package, m_keys.secretKey));
        // The program's instance lock, held as a running main holds it.
        QLockFile held(Paths::inProgramFolder(QStringLiteral("kestrova.lock")));
        QVERIFY(held.tryLock(0));
        ScriptedPrompter p;
        p.answer(Prompter::Answer::Yes);
        QVERIFY2(!run(p).any, qPrintable(p.texts().join(u'\n')));
        QVERIFY(p.shown(Launcher::singleInstanceMessage()));
        QVERIFY(!QFileInfo::exists(upgradedProgram()));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_Launcher)
#include "tst_Launcher.moc"

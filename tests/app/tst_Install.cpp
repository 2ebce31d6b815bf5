/*
 * Every test here depends on initTestCase having installed the build first and having set m_usr to
 * the /usr folder inside the temporary root; if that install fails, the remaining tests do not
 * run. The programs are then run through run, which by default strips KESTROVA_SHARE,
 * LD_LIBRARY_PATH and QT_PLUGIN_PATH from the environment, so they can only work by finding their
 * libraries and data inside the installed tree. The later tests create files such as bin.ksv,
 * opened.ksv and a mime folder under the same temporary root, which removes all of them at the
 * end.
 */
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrova;

// The installed program, as a package lays it out: `cmake --install` into a temporary DESTDIR with
// the prefix /usr, the installed programs run from there with nothing pointing back into the build
// tree, and the desktop files checked by the freedesktop tools when they are present.
class tst_Install : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Set once by initTestCase and read by installed(); empty before then.
    QString m_usr;

    struct Run {
        int code;
        QString out, err;
    };
    // A crash or other abnormal exit gives -1, since exitCode means nothing in that case, and a
    // run longer than 60 seconds gives -1 with the program's name in err.
    Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env = sandbox()) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(60000))
            return {-1, {}, program + QStringLiteral(" did not end")};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // No resource folder, library path or settings of the build: only what was installed.
    static QProcessEnvironment sandbox() {
        // Starts from the full system environment so that PATH, HOME and the display settings
        // still reach the child process.
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"KESTROVA_SHARE", "LD_LIBRARY_PATH", "QT_PLUGIN_PATH"})
            e.remove(QString::fromLatin1(name));
        return e;
    }

    // Joins a path relative to the prefix, such as "bin/kestrova", onto the installed /usr folder.
    QString installed(const QString& path) const { return m_usr + u'/' + path; }

    // Uses QSKIP to report a skip when the tool is not found on PATH, so machines without the
    // freedesktop tools do not fail these checks.
    void needTool(const QString& name) {
        if (QStandardPaths::findExecutable(name).isEmpty())
            QSKIP(qPrintable(name + QStringLiteral(" is not installed")));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_root.isValid());
        // The install step runs with the ordinary environment plus DESTDIR; only the installed
        // programs get the stripped sandbox.
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("DESTDIR"), m_root.filePath(QStringLiteral("dest")));
        // Passing --prefix /usr overrides the configured prefix, so the files land under dest/usr
        // inside the temporary root, as a package build would place them.
        const Run r = run(QStringLiteral(KESTROVA_CMAKE),
                          {QStringLiteral("--install"), QStringLiteral(KESTROVA_BUILD_DIR),
                           QStringLiteral("--prefix"), QStringLiteral("/usr")},
                          e);
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        m_usr = m_root.filePath(QStringLiteral("dest/usr"));
    }

    void layout_data() {
        QTest::addColumn<QString>("path");
        // Each path becomes its own data row, named after the path, so a missing file is reported
        // by name.
        for (const char* path :
             {"bin/kestrova", "bin/kestrova-cli", "bin/kestrova-server", "lib/kestrova/main",
              "lib/kestrova/libQel32.so.1", "lib/kestrova/libQel32Qt.so.1", "share/kestrova/new2000.dat",
              "share/kestrova/TIPOFDAY.TXT", "share/applications/org.kestrova.Kestrova.desktop",
              "share/mime/packages/org.kestrova.Kestrova.xml",
              "share/metainfo/org.kestrova.Kestrova.metainfo.xml",
              "share/icons/hicolor/scalable/apps/org.kestrova.Kestrova.svg",
              "share/icons/hicolor/48x48/apps/org.kestrova.Kestrova.png",
              "share/icons/hicolor/256x256/apps/org.kestrova.Kestrova.png",
              "share/icons/hicolor/scalable/mimetypes/application-x-kestrova-collection.svg",
              "share/icons/hicolor/16x16/mimetypes/application-x-kestrova-collection.png",
              "share/man/man1/kestrova.1.gz", "share/man/man1/kestrova-cli.1.gz",
              "share/man/man1/kestrova-server.1.gz"})
            QTest::newRow(path) << QString::fromLatin1(path);
    }
    void layout() {
        QFETCH(QString, path);
        QVERIFY2(QFileInfo(installed(path)).isFile(), qPrintable(path));
        // Only the launchers in bin/ and lib/kestrova/main must be executable; the libraries and
        // data files only need to exist as regular files.
        if (path.startsWith(QStringLiteral("bin/")) || path == u"lib/kestrova/main")
            QVERIFY(QFileInfo(installed(path)).isExecutable());
    }

    // The installed programs find the installed template (one with a movie in it, so that a copy of
    // the build's template would show), from bin/ and from lib/kestrova/ where main lives.
    void installedProgramsUseTheInstalledShare() {
        const QString templ = installed(QStringLiteral("share/kestrova/new2000.dat"));
        {
            Database db;
            db.open(templ);
            db.execute(QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (1, 'Installed')"));
        }
        // A copy of the command-line program placed next to main checks that the share folder is
        // also found from lib/kestrova/.
        const QString beside = installed(QStringLiteral("lib/kestrova/kestrova-cli"));
        QVERIFY(QFile::copy(installed(QStringLiteral("bin/kestrova-cli")), beside));
        for (const QString& cli : {installed(QStringLiteral("bin/kestrova-cli")), beside}) {
            // Naming the collection after the program's folder gives bin.ksv and kestrova.ksv, so
            // the second run does not hit the rule that new never overwrites an existing file.
            const QString file = m_root.filePath(QFileInfo(cli).dir().dirName() + QStringLiteral(".ksv"));
            const Run made = run(cli, {QStringLiteral("new"), file});
            QVERIFY2(made.code == 0, qPrintable(made.err));
            const Run info = run(cli, {QStringLiteral("info"), file});
            QCOMPARE(info.code, 0);
            // The surrounding newlines make the match exact, so a count such as "Filmer: 10" does
            // not pass; one movie shows the copy came from the modified installed template.
            QVERIFY2(info.out.contains(QStringLiteral("\nFilmer: 1\n")), qPrintable(cli + u'\n' + info.out));
        }
        // Removing the copy puts the installed tree back the way it was for the tests that follow.
        QVERIFY(QFile::remove(beside));
    }

    // The desktop's "open with": bin/kestrova FILE.ksv starts lib/kestrova/main offscreen, which opens
    // that file and ends once its window is drawn.
    void installedMainOpensAFile() {
        const QString file = m_root.filePath(QStringLiteral("opened.ksv"));
        QCOMPARE(run(installed(QStringLiteral("bin/kestrova-cli")), {QStringLiteral("new"), file}).code, 0);
        QProcessEnvironment e = sandbox();
        // KESTROVA_HOME and XDG_CONFIG_HOME point into the temporary root, so the backups, working
        // files and settings of this run stay out of the user's own folders.
        e.insert(QStringLiteral("KESTROVA_HOME"), m_root.filePath(QStringLiteral("home")));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
        e.insert(QStringLiteral("KESTROVA_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QDir().mkpath(m_root.filePath(QStringLiteral("config/Kestrova")));
        QFile conf(m_root.filePath(QStringLiteral("config/Kestrova/Kestrova.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // The settings file is written before the launch so that the program reads it on startup
        // with ShowTipsAtStartup set to 0.
        conf.write("[Settings]\nShowTipsAtStartup=0\n");
        conf.close();
        const Run r = run(installed(QStringLiteral("bin/kestrova")), {file}, e);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The backup copy in the redirected home shows that the file was actually opened; the
        // absence of run.dat shows it was not left behind once the program ended.
        QVERIFY(QFile::exists(m_root.filePath(QStringLiteral("home/Backup/jic_opened.ksv"))));
        QVERIFY(!QFile::exists(m_root.filePath(QStringLiteral("home/run.dat"))));
        const Run version = run(installed(QStringLiteral("bin/kestrova")), {QStringLiteral("--version")}, e);
        // The launcher must print exactly this line, and nothing more, on standard output.
        QCOMPARE(version.out, QStringLiteral("Kestrova 2.7.7\n"));
    }

    void desktopEntryIsValid() {
        needTool(QStringLiteral("desktop-file-validate"));
        const Run r = run(QStringLiteral("desktop-file-validate"),
                          {installed(QStringLiteral("share/applications/org.kestrova.Kestrova.desktop"))});
        // Any output from the validator, even a hint, counts as a failure, not just a nonzero
        // status.
        QVERIFY2(r.code == 0 && r.out.isEmpty() && r.err.isEmpty(), qPrintable(r.out + r.err));
    }

    void metainfoIsValid() {
        needTool(QStringLiteral("appstreamcli"));
        const Run r =
            run(QStringLiteral("appstreamcli"),
                {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--explain"),
                 installed(QStringLiteral("share/metainfo/org.kestrova.Kestrova.metainfo.xml"))});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        // appstreamcli can exit with status 0 while still listing warnings, so lines marked "W: "
        // or "E: " fail the test as well.
        QVERIFY2(!r.out.contains(QStringLiteral("W: ")) && !r.out.contains(QStringLiteral("E: ")),
                 qPrintable(r.out));
    }

    void manualPagesFormatCleanly() {
        needTool(QStringLiteral("groff"));
        needTool(QStringLiteral("zcat"));
        for (const char* page : {"kestrova", "kestrova-cli", "kestrova-server"}) {
            // The page path is passed as $1 after the "sh" that fills $0, so it is never pasted
            // into the command text; -ww turns on every groff warning and -z discards the
            // formatted output, so only diagnostics on standard error remain.
            const Run r = run(QStringLiteral("sh"),
                              {QStringLiteral("-c"), QStringLiteral("zcat \"$1\" | groff -man -ww -z"),
                               QStringLiteral("sh"),
                               installed(QStringLiteral("share/man/man1/%1.1.gz").arg(QLatin1String(page)))});
            QVERIFY2(r.code == 0 && r.err.isEmpty(), qPrintable(page + (u'\n' + r.err)));
        }
    }

    // The type is well-formed, and the freedesktop database built from it with the shared types knows
    // *.ksv and the type's SQLite parent (so a renamed collection is still an SQLite database).
    void mimeTypeIsKnown() {
        needTool(QStringLiteral("xmllint"));
        const QString xml = installed(QStringLiteral("share/mime/packages/org.kestrova.Kestrova.xml"));
        const Run lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xml});
        QVERIFY2(lint.code == 0 && lint.err.isEmpty(), qPrintable(lint.err));

        needTool(QStringLiteral("update-mime-database"));
        // The shared definitions are copied in next to the package's own file so that the private
        // database also contains the SQLite type the package names as its parent.
        const QString shared = QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml");
        if (!QFile::exists(shared))
            QSKIP("the shared MIME types are not installed");
        const QString mime = m_root.filePath(QStringLiteral("mime"));
        QVERIFY(QDir().mkpath(mime + QStringLiteral("/packages")));
        QVERIFY(QFile::copy(xml, mime + QStringLiteral("/packages/org.kestrova.Kestrova.xml")));
        QVERIFY(QFile::copy(shared, mime + QStringLiteral("/packages/freedesktop.org.xml")));
        QProcessEnvironment e = sandbox();
        // XDG_DATA_DIRS points at the temporary root, the parent of the private mime folder, so
        // the update runs without touching the system's own database.
        e.insert(QStringLiteral("XDG_DATA_DIRS"), m_root.path());
        const Run update = run(QStringLiteral("update-mime-database"), {mime}, e);
        QVERIFY2(update.code == 0 && update.err.isEmpty(), qPrintable(update.err));
        // A file that is missing or unreadable yields an empty string, which then fails the
        // contains check below instead of raising an error.
        const auto read = [&](const char* name) {
            QFile f(mime + u'/' + QLatin1String(name));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        // In globs2 each line reads weight:type:pattern, so this suffix matches any weight given
        // to *.ksv.
        QVERIFY(read("globs2").contains(QStringLiteral(":application/x-kestrova-collection:*.ksv\n")));
        QVERIFY(read("subclasses")
                    .contains(QStringLiteral("application/x-kestrova-collection application/vnd.sqlite3\n")));
        QVERIFY(read("magic").contains(QStringLiteral("application/x-kestrova-collection")));
    }
};

// No GUI application object is needed because every program under test runs as its own process.
QTEST_GUILESS_MAIN(tst_Install)
#include "tst_Install.moc"

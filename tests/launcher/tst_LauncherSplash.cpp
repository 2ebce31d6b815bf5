// The launcher's splash runs the start sequence from its one-tick timer and shows each step.
#include "launcher/Launcher.h"
#include "launcher/frmSplash0.h"
#include "online/ServiceRequest.h"
#include "store/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include "ServerProcess.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace kestrova;

class tst_LauncherSplash : public QObject {
    Q_OBJECT

private slots:
    void showsTheCheckAndStartsTheProgram() {
        TestEnvironment env;
        const QString installed = env.scratch(QStringLiteral("main"));
        QFile f(installed);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        ServerProcess server(env.scratch(QStringLiteral("server")));
        QVERIFY(server.start());
        Settings::save(QStringLiteral("Settings"), QLatin1String(ServiceAddress::kKey), server.baseAddress());
        Settings::save(QStringLiteral("Settings"), QStringLiteral("Ver"), QStringLiteral("v2.7.7"));
        Settings::save(QStringLiteral("Settings"), QStringLiteral("AutoUpgrade"), QStringLiteral("1"));

        ScriptedPrompter p;
        Launcher launcher(
            {installed, QStringLiteral("2.7.0.7"), {}, {QStringLiteral("a.ksv")}, {20000, 20000}});
        frmSplash0 splash(launcher);
        QVERIFY(!splash.lblStatus()->isVisible());
        bool shownDuringCheck = false;
        const auto show = launcher.onStatus;
        launcher.onStatus = [&](const QString& text) {
            show(text);
            shownDuringCheck = splash.lblStatus()->isVisible() && splash.lblStatus()->text() == text;
            if (!qEnvironmentVariableIsEmpty("KESTROVA_SCREENSHOTS"))
                splash.grab().save(qEnvironmentVariable("KESTROVA_SCREENSHOTS") +
                                   QStringLiteral("/frmSplash0.png"));
        };
        QSignalSpy finished(&splash, &frmSplash0::finished);
        splash.show();
        QVERIFY(finished.wait(30000));
        QVERIFY(shownDuringCheck);
        QCOMPARE(splash.lblStatus()->text(), QStringLiteral("Checking for new version..."));
        QVERIFY(splash.started());
        QVERIFY(!splash.isVisible());
        QCOMPARE(p.calls.size(), 1);
        QCOMPARE(p.calls.first().kind, QStringLiteral("startProgram"));
        QCOMPARE(p.calls.first().text, installed);
        QCOMPARE(p.calls.first().title, QStringLiteral("a.ksv"));
    }
};

QTEST_MAIN(tst_LauncherSplash)
#include "tst_LauncherSplash.moc"

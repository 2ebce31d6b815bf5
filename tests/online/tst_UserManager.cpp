/*
 * Drives the contributor settings dialog against a local server, through registering a user,
 * activating them, verifying the login and then removing it. initTestCase must run first: it puts
 * an in-memory keyring in place, starts the server in a scratch data folder and saves the server's
 * base address in the settings. The dialog reads that address, and the server and keyring then
 * live for the whole run. The test opens the dialog twice, so the login stored by the first copy
 * is read back by the second. A ScriptedPrompter records every message and supplies each answer.
 */
#include "ServerProcess.h"

#include "online/OnlineAccount.h"
#include "online/ServiceRequest.h"
#include "online/ui/frmZEMAContributorSettings.h"
#include "store/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace kestrova;

class tst_UserManager : public QObject {
    Q_OBJECT

    TestEnvironment m_env;
    // Created once in initTestCase and kept for the whole run, so the user registered in the first
    // dialog block still exists on the server when the second block opens.
    std::unique_ptr<ServerProcess> m_server;

    // Finds a control by object name; qFatal stops the whole run at once when it is missing, so a
    // renamed control never leads to a null dereference.
    template <typename T> static T* child(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // Clears the box first, so the typed text replaces any earlier value instead of being appended
    // to it.
    static void type(QWidget& w, const char* name, const QString& text) {
        QLineEdit* e = child<QLineEdit>(w, name);
        e->clear();
        QTest::keyClicks(e, text);
    }
    // The dialog's frames are named fraStd_0, fraStd_1 and so on, so for i = 4 this checks
    // fraStd_4.
    static bool frameShown(QWidget& w, int i) {
        return child<QWidget>(w, QStringLiteral("fraStd_%1").arg(i).toLatin1().constData())->isVisible();
    }

private slots:
    void initTestCase() {
        // Stored logins go into memory only, so nothing from an earlier run is found, and nothing
        // is left behind once the run ends.
        OnlineAccount::setKeyring(std::make_unique<MemoryKeyring>());
        m_server = std::make_unique<ServerProcess>(m_env.scratch(QStringLiteral("data")));
        // On failure the server's log becomes the failure message.
        QVERIFY2(m_server->start(), m_server->log().constData());
        // The dialog reads this setting, so its requests go to the local server and not to the
        // public service.
        Settings::save(QString::fromLatin1(ServiceAddress::kSection),
                       QString::fromLatin1(ServiceAddress::kKey), m_server->baseAddress());
    }

    void registerVerifyAndRemoveThroughTheDialog() {
        ScriptedPrompter prompter;
        {
            frmZEMAContributorSettings dlg;
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            // Starting state with no stored login: frame 0 is shown, option 4 is disabled and the
            // current user reads None.
            QVERIFY(child<QRadioButton>(dlg, "optStd_0")->isChecked());
            QVERIFY(frameShown(dlg, 0));
            QVERIFY(!child<QRadioButton>(dlg, "optStd_4")->isEnabled());
            QCOMPARE(child<QLabel>(dlg, "lblCurrentUser")->text(), QStringLiteral("None"));

            QTest::mouseClick(child<QPushButton>(dlg, "cmdRegister"), Qt::LeftButton);
            // value(0) gives an empty string when nothing was shown, so a missing prompt fails the
            // comparison instead of indexing out of range.
            QCOMPARE(prompter.texts().value(0), QStringLiteral("You must enter your name"));

            type(dlg, "txtName", QStringLiteral("Bo Ek"));
            type(dlg, "txtEMail", QStringLiteral("bo@example.org"));
            // The login holds a space and the password holds # and &. This checks that such
            // characters pass unchanged through registration, activation and verification.
            type(dlg, "txtLogin", QStringLiteral("bo ek"));
            type(dlg, "txtPassword", QStringLiteral("s3cret #&"));
            type(dlg, "txtConfirmPassword", QStringLiteral("s3cret #&"));
            QTest::mouseClick(child<QPushButton>(dlg, "cmdRegister"), Qt::LeftButton);
            QCOMPARE(prompter.texts().value(1), QStringLiteral("ZEMAb registration sent.\r\nYou will receive "
                                                               "an e-mail shortly with an activation link."));
            // Activation is done through the server's admin command, whose exit code must be 0.
            // The verify step depends on it.
            QCOMPARE(m_server->admin({QStringLiteral("activate"), QStringLiteral("bo ek")}), 0);

            QTest::mouseClick(child<QRadioButton>(dlg, "optStd_1"), Qt::LeftButton);
            QVERIFY(frameShown(dlg, 1));
            QVERIFY(!frameShown(dlg, 0));
            type(dlg, "txtVerifyLogin", QStringLiteral("bo ek"));
            type(dlg, "txtVerifyPassword", QStringLiteral("s3cret #&"));
            QTest::mouseClick(child<QPushButton>(dlg, "cmdVerify"), Qt::LeftButton);
            QCOMPARE(prompter.texts().value(2), QStringLiteral("Login information added."));
            QVERIFY(frameShown(dlg, 4));
            QCOMPARE(child<QLineEdit>(dlg, "txtInfoName")->text(), QStringLiteral("Bo Ek"));
            QCOMPARE(child<QLineEdit>(dlg, "txtInfoLogin")->text(), QStringLiteral("bo ek"));
            // The stored password is shown as ten asterisks here, though it has nine characters.
            QCOMPARE(child<QLineEdit>(dlg, "txtInfoPassword")->text(), QStringLiteral("**********"));
            QCOMPARE(child<QLabel>(dlg, "lblCurrentUser")->text(), QStringLiteral("bo ek"));
            QVERIFY(!child<QRadioButton>(dlg, "optStd_1")->isEnabled());
            QVERIFY(child<QLineEdit>(dlg, "txtVerifyPassword")->text().isEmpty());
        }
        {
            // Opened again: the stored login is shown.
            frmZEMAContributorSettings dlg;
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            QVERIFY(frameShown(dlg, 4));
            QCOMPARE(child<QLineEdit>(dlg, "txtInfoEMail")->text(), QStringLiteral("bo@example.org"));

            // The scripted No answers the confirmation, so the stored login must still exist after
            // the first Remove click.
            prompter.answer(Prompter::Answer::No);
            QTest::mouseClick(child<QPushButton>(dlg, "cmdRemove"), Qt::LeftButton);
            QVERIFY(OnlineAccount::ReadUserLogin().exists);
            prompter.answer(Prompter::Answer::Yes);
            QTest::mouseClick(child<QPushButton>(dlg, "cmdRemove"), Qt::LeftButton);
            QCOMPARE(prompter.texts().last(), QStringLiteral("Stored login information removed!"));
            QVERIFY(!OnlineAccount::ReadUserLogin().exists);
            QVERIFY(frameShown(dlg, 1));
            QVERIFY(!child<QRadioButton>(dlg, "optStd_4")->isEnabled());
            QCOMPARE(child<QLabel>(dlg, "lblCurrentUser")->text(), QStringLiteral("None"));
            // Any prompt that the test did not script is collected in unexpected. An empty list
            // means the dialog asked nothing beyond the checked messages.
            QVERIFY(prompter.unexpected.isEmpty());
        }
    }
};

QTEST_MAIN(tst_UserManager)
#include "tst_UserManager.moc"

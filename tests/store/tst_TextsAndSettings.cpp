/*
 * Checks the text table lookups under each language base, the layout of error reports, how
 * exceptions thrown in handlers become reports, and the settings file that other processes share.
 * Each test that could show a message installs a ScriptedPrompter, which records messages instead
 * of showing them and stays installed until it goes out of scope. The language base is global
 * state, so cleanup sets it back to English after every test function and data row. Data-driven
 * tests pair a slot named *_data, which adds the columns and rows, with a slot that fetches them
 * through QFETCH.
 */
#include "store/Felrapport.h"
#include "store/KestrovaError.h"
#include "store/Settings.h"
#include "store/TextTable.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <stdexcept>

using namespace kestrova;

class tst_TextsAndSettings : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and every data row, so a base set by lookupByBase or by the
    // base-0 test cannot change what a later test looks up.
    void cleanup() { TextTable::setBase(TextTable::English); }

    // Each row gives a base, a text number and the expected text. Bases 0 and 1 both read English.
    // The "lacks it" rows expect the English text where the Swedish (11000) or Italian (23000)
    // table has no entry. A number that no table has, such as 180 or 999, gives an empty string.
    void lookupByBase_data() {
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English") << 21000 << 175 << "noname.ksv";
        QTest::newRow("English, long text")
            << 21000 << 135
            << "Choose 'Marked for replacement' under the Listicon menuitem to overlook replacement.";
        QTest::newRow("base 0 is English") << 0 << 10 << "New database";
        QTest::newRow("base 1 is English") << 1 << 250 << "Error";
        QTest::newRow("Swedish") << 11000 << 171 << "Öppna";
        QTest::newRow("Swedish lacks it")
            << 11000 << 243 << "You can not open files that are saved with a newer version.";
        QTest::newRow("Italian") << 23000 << 250 << "Errore";
        QTest::newRow("Italian lacks it")
            << 23000 << 178 << "Do you want to save changes to the database before you exit?";
        QTest::newRow("no such text") << 21000 << 180 << "";
        QTest::newRow("no such text, Italian") << 23000 << 999 << "";
    }
    // The prompter is only there to prove that none of these lookups shows anything, including the
    // rows whose text is missing.
    void lookupByBase() {
        QFETCH(int, base);
        QFETCH(int, n);
        QFETCH(QString, expected);
        ScriptedPrompter prompter;
        TextTable::setBase(base);
        QCOMPARE(HämtaText(n), expected);
        QVERIFY(prompter.calls.isEmpty());
    }

    // Runs under the English base that cleanup restores, so numbers 244 and 249 must exist in the
    // English table.
    void ourOwnTextsExist() {
        for (int n : {244, 249})
            QVERIFY(!HämtaText(n).isEmpty());
    }

    // Under base 0, a missing text is passed to the missing-text handler as error 326 and not
    // shown as a message. The handler captures the local list by reference.
    void missingEnglishTextIsReportedUnderBaseZero() {
        ScriptedPrompter prompter;
        QList<int> reported;
        TextTable::setMissingTextHandler([&](const KestrovaError& e) { reported << e.number(); });
        TextTable::setBase(0);
        QCOMPARE(HämtaText(181), QString());
        // Removed before any QCOMPARE, which returns early on failure, so no later lookup can
        // write into the list after this function has returned.
        TextTable::setMissingTextHandler({});
        QCOMPARE(reported, QList<int>{326});
        QVERIFY(prompter.calls.isEmpty());
    }

    // The report joins the number, description, source and procedure name with "\r\r", for example
    // "53\r\rFile not found\r\rKestrova\r\rfrm…_Click". It is shown as a single information
    // message titled "Error".
    void errorReportFormat() {
        ScriptedPrompter prompter;
        Felrapport(KestrovaError(53, QStringLiteral("File not found"), QStringLiteral("Kestrova")),
                   QStringLiteral("frmMain_mnuArkiv_SparaProjekt_Click"));
        QCOMPARE(prompter.calls.size(), 1);
        const ScriptedPrompter::Call& c = prompter.calls[0];
        QCOMPARE(c.text,
                 QStringLiteral("53\r\rFile not found\r\rKestrova\r\rfrmMain_mnuArkiv_SparaProjekt_Click"));
        QCOMPARE(c.title, QStringLiteral("Error"));
        QCOMPARE(c.icon, Prompter::Icon::Information);
    }

    // runReported catches the KestrovaError thrown by the callable and reports it with the given
    // procedure name. Setting after proves that control returns normally to the caller.
    void handlersReportInsteadOfThrowing() {
        ScriptedPrompter prompter;
        bool after = false;
        runReported(QStringLiteral("frmTest_Click"), [] {
            throw KestrovaError(3001, QStringLiteral("no such table: X"), QStringLiteral("Database"));
        });
        after = true;
        QVERIFY(after);
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral("3001\r\rno such table: X\r\rDatabase\r\rfrmTest_Click")});
    }

    // Two handlers are connected to the same signal, so one setObjectName runs both, and they
    // report in the order they were connected. The first handler takes the signal's argument. The
    // second takes no argument, and its std::runtime_error is reported as number 440, with the
    // what() text and "Kestrova" as the source.
    void connectedHandlersReport() {
        ScriptedPrompter prompter;
        QObject sender;
        QObject receiver;
        QString seen;
        connectReported(&sender, &QObject::objectNameChanged, &receiver,
                        QStringLiteral("frmTest_Name_Change"), [&](const QString& name) {
                            seen = name;
                            throw KestrovaError(3001, QStringLiteral("no such table: X"),
                                                QStringLiteral("Database"));
                        });
        connectReported(&sender, &QObject::objectNameChanged, &receiver, QStringLiteral("frmTest_Other"),
                        std::function<void()>([] { throw std::runtime_error("out of range"); }));
        sender.setObjectName(QStringLiteral("n1"));
        QCOMPARE(seen, QStringLiteral("n1"));
        QCOMPARE(prompter.texts(),
                 (QStringList{QStringLiteral("3001\r\rno such table: X\r\rDatabase\r\rfrmTest_Name_Change"),
                              QStringLiteral("440\r\rout of range\r\rKestrova\r\rfrmTest_Other")}));
    }

    // TestEnvironment points XDG_CONFIG_HOME at a private folder, so this test reads and writes a
    // fresh settings file. Before any save, read returns the given default.
    void settingsDefaultsSaveAndRemove() {
        TestEnvironment env;
        QCOMPARE(
            Settings::read(QStringLiteral("Settings"), QStringLiteral("AutoBackup"), QStringLiteral("0")),
            QStringLiteral("0"));
        // A value holding a slash, a comma and a space must come back unchanged.
        Settings::save(QStringLiteral("Settings"), QStringLiteral("Recent1"), QStringLiteral("/a/b, c.ksv"));
        Settings::save(QStringLiteral("ZEMAb"), QStringLiteral("Y0"), QStringLiteral("42"));
        QCOMPARE(Settings::read(QStringLiteral("Settings"), QStringLiteral("Recent1")),
                 QStringLiteral("/a/b, c.ksv"));
        // Another process (the launcher) sees the same file, application and sections.
        QCOMPARE(Settings::filePath(), QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) +
                                           QStringLiteral("/Kestrova/Kestrova.conf"));
        // An INI QSettings on the same path sees the section/key pair as "Section/Key", which
        // shows that the layout is shared with other processes.
        QSettings other(Settings::filePath(), QSettings::IniFormat);
        QCOMPARE(other.value(QStringLiteral("ZEMAb/Y0")).toString(), QStringLiteral("42"));
        // Written and synced by another QSettings object, this value must be what Settings::read
        // returns next, and not the default "1".
        other.setValue(QStringLiteral("Settings/AutoUpgrade"), QStringLiteral("0"));
        other.sync();
        QCOMPARE(
            Settings::read(QStringLiteral("Settings"), QStringLiteral("AutoUpgrade"), QStringLiteral("1")),
            QStringLiteral("0"));
        // After a remove, the key counts as absent and read falls back to its default.
        Settings::remove(QStringLiteral("ZEMAb"), QStringLiteral("Y0"));
        QCOMPARE(Settings::read(QStringLiteral("ZEMAb"), QStringLiteral("Y0"), QStringLiteral("none")),
                 QStringLiteral("none"));
    }
};

// Generates a main that creates a QCoreApplication and runs every private slot of this class.
QTEST_GUILESS_MAIN(tst_TextsAndSettings)
#include "tst_TextsAndSettings.moc"

#include "mainwindow/DetailPane.h"
#include "mainwindow/MovieListModel.h"
#include "mainwindow/frmMain.h"
#include "store/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

// The detail pane's field behaviours, driven through the real window.
class tst_DetailPane : public QObject {
    Q_OBJECT

    TestEnvironment* m_env = nullptr;
    ScriptedPrompter* m_prompter = nullptr;
    frmMain* m_w = nullptr;

    DetailPane& pane() { return m_w->pane(); }
    void leave(QLineEdit* e, const QString& typed) {
        e->clear();
        QTest::keyClicks(e, typed);
        emit e->editingFinished();
    }
    void chooseMedia(const QString& name) {
        QComboBox* media = pane().cbo(18);
        const int i = media->findText(name);
        QVERIFY(i >= 0);
        media->setCurrentIndex(i);
        emit media->activated(i);
    }

private slots:
    void init() {
        m_env = new TestEnvironment;
        m_prompter = new ScriptedPrompter;
        m_w = new frmMain;
        m_w->show();
        m_w->startUp();
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
        m_prompter->clear();
    }
    void cleanup() {
        m_w->collection().gblnDatabaseChanged = false;
        m_w->FixaKnappar(false, false);
        m_w->close();
        delete m_w;
        delete m_prompter;
        delete m_env;
    }

    void dateTidy_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("YYMMDD above 80") << "850312" << "1985-03-12";
        QTest::newRow("YYMMDD below 10") << "050312" << "2005-03-12";
        QTest::newRow("YYMMDD 10..80") << "450101" << "2045-01-01";
        QTest::newRow("YYYYMMDD") << "20050312" << "2005-03-12";
        QTest::newRow("YY-MM-DD 19xx") << "85-03-12" << "1985-03-12";
        QTest::newRow("YY-MM-DD 20xx") << "05-03-12" << "2005-03-12";
        QTest::newRow("a letter") << "12a" << "12a";
        QTest::newRow("not a date") << "851312" << "851312";
        QTest::newRow("other length") << "2005312" << "2005312";
        QTest::newRow("already tidy") << "2005-03-12" << "2005-03-12";
    }
    void dateTidy() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        pane().chk(3)->click(); // the lending date is open only for a movie lent out
        for (int box : {6, 7}) {
            leave(pane().txt(box), typed);
            QCOMPARE(pane().txt(box)->text(), shown);
        }
    }

    void idBoxes_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("ZEMAb padded") << 31 << "123" << "0000123" << "";
        QTest::newRow("ZEMAb seven") << 31 << "1234567" << "1234567" << "";
        QTest::newRow("ZEMAb empty") << 31 << "" << "" << "";
        QTest::newRow("ZEMAb eight") << 31 << "12345678" << "12345678" << "ZEMAb ID must not exceed 7 digits";
        QTest::newRow("ZEMAb letters") << 31 << "12a" << "12a" << "ZEMAb ID must be either blank or a 7 digit value";
        QTest::newRow("IMDb tt") << 2 << "tt0123456" << "0123456" << "";
        QTest::newRow("UPC clean-up") << 24 << " 73-912 3456 " << "739123456" << "";
        QTest::newRow("UPC letters") << 24 << "73-9x" << "739x" << "UPC-code must be a numeric value";
    }
    void idBoxes() {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        leave(pane().txt(box), typed);
        QCOMPARE(pane().txt(box)->text(), shown);
        QCOMPARE(m_prompter->texts().value(0), message.isEmpty() ? QString() : message);
    }

    void linkPictureFollowsTyping() {
        QLabel* imdb = m_w->findChild<QLabel*>(QStringLiteral("imgIMDb"));
        QTest::keyClicks(pane().txt(2), QStringLiteral("012345"));
        QVERIFY(!imdb->property("active").toBool());
        QTest::keyClicks(pane().txt(2), QStringLiteral("6"));
        QVERIFY(imdb->property("active").toBool());
    }

    void mediaEnabling_data() {
        QTest::addColumn<QString>("media");
        QTest::addColumn<bool>("region");
        QTest::addColumn<bool>("tape");
        QTest::addColumn<bool>("fileType");
        QTest::addColumn<bool>("codec");
        QTest::addColumn<bool>("speed");
        QTest::newRow("VHS") << "VHS" << false << true << false << false << true;
        QTest::newRow("DVD") << "DVD" << true << false << false << true << false;
        QTest::newRow("DVD-R/W keeps tape") << "DVD-R/W" << true << true << true << true << false;
        QTest::newRow("Harddisk") << "Harddisk" << false << true << true << true << false;
        QTest::newRow("CD-R") << "CD-R" << false << false << true << true << false;
        QTest::newRow("Blu-ray") << "Blu-ray" << false << false << false << false << false;
    }
    void mediaEnabling() {
        QFETCH(QString, media);
        QFETCH(bool, region);
        QFETCH(bool, tape);
        QFETCH(bool, fileType);
        QFETCH(bool, codec);
        QFETCH(bool, speed);
        pane().chk(0)->click(); // "Original" off, so VHS offers a recording speed
        chooseMedia(media);
        QCOMPARE(pane().cbo(9)->isEnabled(), region);
        QCOMPARE(pane().cbo(1)->isEnabled(), tape);
        QCOMPARE(pane().cbo(2)->isEnabled(), tape);
        QCOMPARE(pane().cbo(19)->count() > 0, fileType);
        QCOMPARE(pane().cbo(20)->count() > 0, codec);
        QCOMPARE(m_w->findChild<QRadioButton*>(QStringLiteral("opbInspelningsHastighet_0"))->isEnabled(), speed);
    }

    void checkBoxRules() {
        // Replacement marks exclude each other.
        pane().chk(10)->click();
        pane().chk(12)->click();
        QVERIFY(!pane().chk(10)->isChecked() && pane().chk(12)->isChecked());
        // "Don't know" disables the grade; clearing it offers 5 for a new movie.
        auto* five = m_w->findChild<QRadioButton*>(QStringLiteral("opbBetyg_5"));
        QVERIFY(pane().chk(6)->isChecked() && !five->isEnabled());
        pane().chk(6)->click();
        QVERIFY(five->isEnabled() && five->isChecked());
        // Lent out enables the borrower and date; clearing it empties them.
        QVERIFY(!pane().cbo(4)->isEnabled());
        pane().chk(3)->click();
        QVERIFY(pane().cbo(4)->isEnabled() && pane().txt(6)->isEnabled());
        pane().txt(6)->setText(QStringLiteral("2001-01-01"));
        pane().chk(3)->click();
        QVERIFY(!pane().cbo(4)->isEnabled());
        QCOMPARE(pane().txt(6)->text(), QString());
        // "Commercial stop" only with "Commercial channel".
        QVERIFY(!pane().chk(4)->isEnabled());
        m_w->findChild<QRadioButton*>(QStringLiteral("opbInspelning_2"))->click();
        QVERIFY(pane().chk(4)->isEnabled());
    }

    void titleMirrorsAndSaveFollowsEdits() {
        QVERIFY(!m_w->action(QStringLiteral("mnuFilm_Spara"))->isEnabled());
        pane().txt(1)->setFocus();
        QTest::keyClicks(pane().txt(1), QStringLiteral("<b>Heat</b>"));
        QCOMPARE(pane().txt(8)->text(), QStringLiteral("<b>Heat</b>"));
        auto* status = m_w->findChild<QLabel*>(QStringLiteral("staStd_1"));
        QCOMPARE(status->text(), QStringLiteral("<b>Heat</b>"));
        QCOMPARE(status->textFormat(), Qt::PlainText);
        QVERIFY(m_w->action(QStringLiteral("mnuFilm_Spara"))->isEnabled());
        // The pane's edits never mark the collection itself as changed.
        QVERIFY(!m_w->action(QStringLiteral("mnuArkiv_SparaProjekt"))->isEnabled());
    }

    void savingChecksFields_data() {
        QTest::addColumn<QString>("requireNr");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("message");
        QTest::newRow("index not numeric") << "0" << "a" << "Index must be numeric";
        QTest::newRow("movie # required") << "1" << "1" << "Movie # must be entered";
    }
    void savingChecksFields() {
        QFETCH(QString, requireNr);
        QFETCH(QString, index);
        QFETCH(QString, message);
        Settings::save(QStringLiteral("Settings"), QStringLiteral("RequireTapeNr"), requireNr);
        pane().txt(1)->setText(QStringLiteral("X"));
        pane().txt(4)->setText(index);
        pane().showTab(DetailPane::TabLoan);
        m_w->action(QStringLiteral("mnuFilm_Spara"))->trigger();
        QCOMPARE(m_prompter->texts().value(0), message);
        QCOMPARE(pane().tabs()->currentIndex(), 0);
        QCOMPARE(m_w->listModel().rowCount(), 0);
        QCOMPARE(pane().txt(1)->text(), QStringLiteral("X"));
    }

    void enterMovesOnExceptInMultiLineBoxes() {
        QApplication::setActiveWindow(m_w);
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        pane().txt(1)->setFocus();
        QTest::keyClick(pane().txt(1), Qt::Key_Return);
        QVERIFY(!pane().txt(1)->hasFocus());
        pane().showTab(DetailPane::TabBetyg);
        pane().memo(16)->setFocus();
        QTest::keyClicks(pane().memo(16), QStringLiteral("a"));
        QTest::keyClick(pane().memo(16), Qt::Key_Return);
        QTest::keyClicks(pane().memo(16), QStringLiteral("b"));
        QCOMPARE(pane().memo(16)->toPlainText(), QStringLiteral("a\nb"));
    }

    void clipboardActsOnTextBoxesOnly() {
        QApplication::setActiveWindow(m_w);
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        QApplication::clipboard()->setText(QStringLiteral("before"));
        pane().chk(2)->setFocus();
        m_w->action(QStringLiteral("mnuRedigera_Kopiera"))->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        pane().txt(1)->setFocus();
        pane().txt(1)->setText(QStringLiteral("Solaris"));
        pane().txt(1)->selectAll();
        // Ctrl+C reaches the menu command although the line edit would take it.
        QTest::keyClick(pane().txt(1), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Solaris"));
        // Paste into the read-only subtitles box does nothing.
        pane().memo(17)->setFocus();
        m_w->action(QStringLiteral("mnuRedigera_KlistraIn"))->trigger();
        QCOMPARE(pane().memo(17)->toPlainText(), QString());
    }

    void altKeysSwitchTabsThenFocus() {
        QApplication::setActiveWindow(m_w);
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        pane().showTab(DetailPane::TabInfo);
        QTest::keyClick(m_w, Qt::Key_M, Qt::AltModifier);
        QCOMPARE(pane().tabs()->currentIndex(), 0);
        QTest::keyClick(m_w, Qt::Key_L, Qt::AltModifier);
        QCOMPARE(pane().tabs()->currentIndex(), int(DetailPane::TabLoan));
        QTest::keyClick(m_w, Qt::Key_L, Qt::AltModifier);
        QVERIFY(pane().chk(3)->hasFocus());
    }
};

QTEST_MAIN(tst_DetailPane)
#include "tst_DetailPane.moc"

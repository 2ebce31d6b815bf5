/*
 * Drives the print wizard as a user does: field checks that move the focus to the faulty box, the
 * rules that link field count, field rows and sort rows, saving and loading design files, and the
 * reports it previews and writes as PDF. Each test gets a fresh TestEnvironment with a new
 * collection open in m_db, which the wizard is built on. Helpers pick combo entries with arrow
 * keys and type through key events, so the wizard's own signal handling runs. ownDesign switches
 * to the design tab and chooses how many field rows are used. PrintTools reads back the written
 * PDFs as text.
 */
#include "PrintTools.h"

#include "mainwindow/MovieListModel.h"
#include "mainwindow/frmMain.h"
#include "printing/ui/frmPrintOut.h"
#include "store/Paths.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace kestrova;

// The print wizard driven as a user drives it: its checks, its design rules, design files, and the
// reports it shows and saves.
class tst_PrintWizard : public QObject {
    Q_OBJECT

    template <typename T> static T* child(QWidget* w, const QString& name) {
        // Logs a warning and returns null when the control is absent, so the first use of that
        // null is where a test stops.
        T* c = w->findChild<T*>(name);
        if (!c)
            qWarning("no %s", qPrintable(name));
        return c;
    }
    static void click(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    }
    static void clickRadio(QRadioButton* b) {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // Steps a list's choice with the arrow keys, as the keyboard does.
    static void step(QComboBox* box, int steps) {
        // The sign sets the direction: 3 presses Down three times, -2 presses Up twice, and 0
        // presses nothing.
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::keyClick(box, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    }
    static void chooseField(QWidget* w, int row, const QString& entry) {
        QComboBox* box = child<QComboBox>(w, QStringLiteral("cboField_%1").arg(row));
        // Steps from the current entry to the wanted one. For example, an entry at index 5 with
        // index 0 chosen gives five Down presses. Rows are named cboField_1, cboField_2 and so on.
        step(box, int(box->findText(entry)) - box->currentIndex());
    }
    // Replaces the box's text by key events, so validation and editing signals run as for a user.
    static void type(QWidget* w, const QString& name, const QString& text) {
        auto* box = child<QLineEdit>(w, name);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // Opens the design tab, switches to the user's own design and sets cboCount to count fields.
    // Entry i means i + 1 fields, so a count of 5 from entry 0 is four Down presses.
    static void ownDesign(frmPrintOut& wizard, int count) {
        child<QTabWidget>(&wizard, QStringLiteral("tabStd"))->setCurrentIndex(1);
        clickRadio(child<QRadioButton>(&wizard, QStringLiteral("optOwn")));
        QComboBox* c = child<QComboBox>(&wizard, QStringLiteral("cboCount"));
        step(c, count - 1 - c->currentIndex());
    }

    TestEnvironment* m_env = nullptr;
    Database m_db;

private slots:
    void initTestCase() {
        if (const QString why = PrintTools::missing(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    // A new collection file in a new scratch folder for each test, so movies added in one test
    // never appear in another.
    void init() {
        m_env = new TestEnvironment;
        m_db.open(m_env->newCollection(QStringLiteral("wizard.ksv")));
    }
    void cleanup() {
        m_db.close();
        delete m_env;
    }

    void checksPutTheFocusOnTheBox_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Left 9000 plus width 1200 is 10200, exactly the limit, so every check passes. The empty
        // collection then gives the information message and no focus change.
        QTest::newRow("at the edge") << "UPC"
                                     << "9000"
                                     << "1200"
                                     << "There's nothing to print"
                                     << "";
        // One more unit, 10201, goes past the limit, so the warning names Left and the focus goes
        // to that box.
        QTest::newRow("past the edge") << "UPC"
                                       << "9000"
                                       << "1201"
                                       << "The sum of left and width may not exceed 10200"
                                       << "txtLeft_2";
        QTest::newRow("no field") << " "
                                  << "1"
                                  << "1"
                                  << "You must select a database field for Field 2"
                                  << "cboField_2";
        QTest::newRow("no left") << "UPC"
                                 << ""
                                 << "1"
                                 << "Left position must be defined for Field 2"
                                 << "txtLeft_2";
        QTest::newRow("left text") << "UPC"
                                   << "x"
                                   << "1"
                                   << "Left position must be numeric for Field 2"
                                   << "txtLeft_2";
        QTest::newRow("no width") << "UPC"
                                  << "1"
                                  << ""
                                  << "Width must be defined for Field 2"
                                  << "txtWidth_2";
        // Only whole numbers count as numeric for widths, so 1.5 is rejected.
        QTest::newRow("width text") << "UPC"
                                    << "1"
                                    << "1.5"
                                    << "Width must be numeric for Field 2"
                                    << "txtWidth_2";
    }
    void checksPutTheFocusOnTheBox() {
        QFETCH(QString, field);
        QFETCH(QString, left);
        QFETCH(QString, width);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ScriptedPrompter prompter;
        frmPrintOut wizard(m_db, nullptr);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        // Row 1 is filled with valid values, so every message in the table is about Field 2.
        ownDesign(wizard, 2);
        chooseField(&wizard, 1, QStringLiteral("Movie title"));
        type(&wizard, QStringLiteral("txtLeft_1"), QStringLiteral("0"));
        type(&wizard, QStringLiteral("txtWidth_1"), QStringLiteral("100"));
        chooseField(&wizard, 2, field);
        type(&wizard, QStringLiteral("txtLeft_2"), left);
        type(&wizard, QStringLiteral("txtWidth_2"), width);
        click(child<QPushButton>(&wizard, QStringLiteral("cmdPrint")));
        QCOMPARE(prompter.texts(), QStringList{message});
        QCOMPARE(prompter.calls.last().icon,
                 focus.isEmpty() ? Prompter::Icon::Information : Prompter::Icon::Warning);
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // No row gets as far as the preview.
        QVERIFY(!wizard.findChild<QPrintPreviewDialog*>());
    }

    void designRules() {
        ScriptedPrompter prompter;
        frmPrintOut wizard(m_db, nullptr);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        const auto combo = [&](const char* name, int row) {
            return child<QComboBox>(&wizard, QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(row));
        };
        QCOMPARE(child<QLineEdit>(&wizard, QStringLiteral("txtCaption"))->text(),
                 QStringLiteral("All movies"));
        // With the predefined design, the count and field rows are locked, row 6 is hidden and
        // loading is off. Column 4 shows Actors, and row 1 is sorted ascending.
        QVERIFY(!child<QComboBox>(&wizard, QStringLiteral("cboCount"))->isEnabled());
        QVERIFY(!combo("cboField", 1)->isEnabled());
        QVERIFY(!combo("cboField", 6)->isVisibleTo(&wizard));
        QVERIFY(!child<QPushButton>(&wizard, QStringLiteral("cmdLoad"))->isEnabled());
        QCOMPARE(wizard.design().columns[4].field, QStringLiteral("Actors"));
        QCOMPARE(combo("cboSortOrder", 1)->currentText(), QStringLiteral("Ascending"));

        ownDesign(wizard, 5);
        // With five fields, row 6 is visible but disabled. Raising the count to six enables it,
        // while row 7 stays disabled.
        QVERIFY(combo("cboField", 6)->isVisibleTo(&wizard));
        QVERIFY(!combo("cboField", 6)->isEnabled());
        QVERIFY(child<QPushButton>(&wizard, QStringLiteral("cmdSave"))->isEnabled());
        step(child<QComboBox>(&wizard, QStringLiteral("cboCount")), 1);
        QVERIFY(combo("cboField", 6)->isEnabled());
        QVERIFY(!combo("cboField", 7)->isEnabled());

        clickRadio(child<QRadioButton>(&wizard, QStringLiteral("optSort_3")));
        // Only one row holds a sort order: choosing row 3 gives it Ascending and blanks row 1.
        QCOMPARE(combo("cboSortOrder", 3)->currentText(), QStringLiteral("Ascending"));
        QCOMPARE(combo("cboSortOrder", 1)->currentText(), QStringLiteral(" "));
        // Two Down presses in row 2's order box choose Descending. That also selects row 2's sort
        // option and blanks row 3.
        step(combo("cboSortOrder", 2), 2);
        QCOMPARE(combo("cboSortOrder", 2)->currentText(), QStringLiteral("Descending"));
        QVERIFY(child<QRadioButton>(&wizard, QStringLiteral("optSort_2"))->isChecked());
        QCOMPARE(combo("cboSortOrder", 3)->currentText(), QStringLiteral(" "));
        // sortRow is zero-based, so the second row reads as 1.
        QCOMPARE(wizard.design().sortRow, 1);
        QCOMPARE(wizard.design().order, SortOrder::Descending);
        if (qEnvironmentVariableIsSet("KESTROVA_SCREENSHOTS"))
            wizard.grab().save(qEnvironmentVariable("KESTROVA_SCREENSHOTS") + QStringLiteral("/design.png"));

        // Choosing what to print names the report, except for the shown list.
        auto* what = child<QListWidget>(&wizard, QStringLiteral("lstWhat"));
        child<QTabWidget>(&wizard, QStringLiteral("tabStd"))->setCurrentIndex(0);
        // Item 2 sets the caption to its report name. Item 1 then leaves that caption unchanged.
        QTest::mouseClick(what->viewport(), Qt::LeftButton, {}, what->visualItemRect(what->item(2)).center());
        QCOMPARE(child<QLineEdit>(&wizard, QStringLiteral("txtCaption"))->text(),
                 QStringLiteral("Movies lent out"));
        QTest::mouseClick(what->viewport(), Qt::LeftButton, {}, what->visualItemRect(what->item(1)).center());
        QCOMPARE(child<QLineEdit>(&wizard, QStringLiteral("txtCaption"))->text(),
                 QStringLiteral("Movies lent out"));
        QVERIFY(prompter.texts().isEmpty());
    }

    void designFiles() {
        ScriptedPrompter prompter;
        frmPrintOut wizard(m_db, nullptr);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        // Ten fields, with row 10 reaching 8000 + 2200 = 10200, exactly the limit. It is sorted
        // descending by one Down step from Ascending.
        ownDesign(wizard, 10);
        chooseField(&wizard, 10, QStringLiteral("Tagline"));
        type(&wizard, QStringLiteral("txtLeft_10"), QStringLiteral("8000"));
        type(&wizard, QStringLiteral("txtWidth_10"), QStringLiteral("2200"));
        clickRadio(child<QRadioButton>(&wizard, QStringLiteral("optSort_10")));
        step(child<QComboBox>(&wizard, QStringLiteral("cboSortOrder_10")), 1);
        type(&wizard, QStringLiteral("txtCaption"), QStringLiteral("Min lista"));

        const QString path =
            QDir(Paths::inProgramFolder(QStringLiteral("Reports"))).filePath(QStringLiteral("mine"));
        // The chosen path has no extension, and the saved file gets .rpd added.
        prompter.choose(path);
        click(child<QPushButton>(&wizard, QStringLiteral("cmdSave")));
        QCOMPARE(prompter.texts().last(), QStringLiteral("Report design saved"));
        QFile file(path + QStringLiteral(".rpd"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        file.close();
        // Lines end in CRLF. SORT names the row one-based with D for descending, so row 10
        // descending is written as 10D.
        QVERIFY(saved.contains("CAPTION:Min lista\r\nFIELDS:10\r\n"));
        QVERIFY(saved.endsWith("FIELD10:Tagline,8000,2200\r\nSORT:10D\r\n"));
        // Asked before it replaces the file; No keeps it.
        prompter.choose(path + QStringLiteral(".rpd"));
        prompter.answer(Prompter::Answer::No);
        click(child<QPushButton>(&wizard, QStringLiteral("cmdSave")));
        QCOMPARE(prompter.texts().last(),
                 QStringLiteral("File exists. Do you want to replace the existing file?"));

        // Leaving the own design and coming back resets the count to 5, so the load below must
        // visibly restore ten fields.
        clickRadio(child<QRadioButton>(&wizard, QStringLiteral("optPredefined")));
        clickRadio(child<QRadioButton>(&wizard, QStringLiteral("optOwn")));
        QCOMPARE(wizard.design().count, 5);
        prompter.choose(path + QStringLiteral(".rpd"));
        click(child<QPushButton>(&wizard, QStringLiteral("cmdLoad")));
        QCOMPARE(prompter.texts().last(), QStringLiteral("Report design loaded ok"));
        const ReportDesign d = wizard.design();
        QCOMPARE(d.count, 10);
        QCOMPARE(d.caption, QStringLiteral("Min lista"));
        QCOMPARE(d.columns[9],
                 (ReportColumn{QStringLiteral("Tagline"), QStringLiteral("8000"), QStringLiteral("2200")}));
        // The file's one-based row 10 loads as the zero-based sortRow 9.
        QCOMPARE(d.sortRow, 9);
        QCOMPARE(d.order, SortOrder::Descending);

        QFile wrong(path + QStringLiteral("2.rpd"));
        QVERIFY(wrong.open(QIODevice::WriteOnly));
        // A file with a different version number is rejected, and the loaded design keeps its ten
        // fields.
        wrong.write("// Kestrova report design\r\nPW_VERSION:3.0\r\nFIELDS:1\r\n");
        wrong.close();
        prompter.choose(wrong.fileName());
        click(child<QPushButton>(&wizard, QStringLiteral("cmdLoad")));
        QCOMPARE(prompter.texts().last(), QStringLiteral("Report design has the wrong version number"));
        QCOMPARE(wizard.design().count, 10);
        QVERIFY(prompter.allAnswersUsed());
    }

    // The preview draws the report's pages; "Save as PDF" writes the same report.
    void previewAndPdf() {
        ScriptedPrompter prompter;
        // 120 movies with zero-padded titles, from Movie 001 to Movie 120, give enough rows for
        // more than one page.
        for (int i = 0; i < 120; ++i)
            ExchangeSeed::movie(m_db, i + 1, QStringLiteral("Movie %1").arg(i + 1, 3, 10, QChar(u'0')));
        frmPrintOut wizard(m_db, nullptr);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        click(child<QPushButton>(&wizard, QStringLiteral("cmdPrint")));
        // The preview is built after the click returns, so each step waits for it with a QTRY
        // check instead of a single check.
        QTRY_VERIFY(wizard.findChild<QPrintPreviewDialog*>());
        auto* preview = wizard.findChild<QPrintPreviewDialog*>();
        QTRY_VERIFY(preview->isVisible());
        auto* pages = preview->findChild<QPrintPreviewWidget*>();
        QTRY_VERIFY(pages->pageCount() > 1);
        const int shown = pages->pageCount();
        if (qEnvironmentVariableIsSet("KESTROVA_SCREENSHOTS")) {
            wizard.grab().save(qEnvironmentVariable("KESTROVA_SCREENSHOTS") + QStringLiteral("/wizard.png"));
            preview->grab().save(qEnvironmentVariable("KESTROVA_SCREENSHOTS") +
                                 QStringLiteral("/preview.png"));
        }
        preview->close();
        QTRY_VERIFY(!wizard.findChild<QPrintPreviewDialog*>());

        const QString pdf = m_env->scratch(QStringLiteral("wizard.pdf"));
        prompter.choose(pdf);
        click(child<QPushButton>(&wizard, QStringLiteral("cmdSavePdf")));
        const QStringList text = PrintTools::pages(pdf);
        // The PDF must have as many pages as the preview showed. Its last page ends with the page
        // footer for that count.
        QCOMPARE(text.size(), shown);
        QVERIFY(PrintTools::lines(text.last()).last() == QStringLiteral("Page %1 of %1").arg(shown));
        QVERIFY(prompter.unexpected.isEmpty());
    }

    // "All movies visible in your movie list" from the main window's menu: the list's rows in its
    // order where the sort leaves them equal, and empty texts for a heading the list lacks.
    void visibleListFromTheMainWindow() {
        m_db.close();
        ScriptedPrompter prompter;
        frmMain w;
        w.startUp();
        const QList<std::tuple<int, QString, QString>> movies = {
            {1, "Alien", "Horror"}, {2, "Brazil", "Comedy"}, {3, "Cube", "Horror"}, {4, "Dogma", "Comedy"}};
        // Rows are inserted straight into the table and then loaded into the list, so the report
        // reads them as the main window shows them.
        for (const auto& [id, title, genre] : movies)
            w.collection().db().execute(QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn, "
                                                       "MovGenreText, MovTagline) VALUES (?,?,?,'t')"),
                                        {id, title, genre});
        w.LaddaFilmer();
        QHeaderView* h = w.list()->horizontalHeader();
        // Title clicks: the first sorts up (unless the list is sorted so already), the next down.
        for (int i = 0; i < 2 && w.listModel().cell(0, ListColumn::MovieTitle) != u"Dogma"; ++i)
            QTest::mouseClick(
                h->viewport(), Qt::LeftButton, {},
                QPoint(h->sectionViewportPosition(ListColumn::MovieTitle) + 10, h->height() / 2));
        QCOMPARE(w.listModel().cell(0, ListColumn::MovieTitle), QStringLiteral("Dogma"));

        const QString pdf = m_env->scratch(QStringLiteral("list.pdf"));
        prompter.choose(pdf);
        bool driven = false;
        // The wizard runs modally inside trigger(), so this timer fires from its event loop. It
        // picks item 1 (the shown list), designs three columns, saves the PDF and cancels. QVERIFY
        // failures only leave the lambda, and driven then stays false.
        QTimer::singleShot(0, this, [&] {
            auto* wizard = qobject_cast<frmPrintOut*>(QApplication::activeModalWidget());
            QVERIFY(wizard);
            auto* what = child<QListWidget>(wizard, QStringLiteral("lstWhat"));
            QTest::mouseClick(what->viewport(), Qt::LeftButton, {},
                              what->visualItemRect(what->item(1)).center());
            ownDesign(*wizard, 3);
            chooseField(wizard, 1, QStringLiteral("Genre"));
            chooseField(wizard, 2, QStringLiteral("Movie title"));
            type(wizard, QStringLiteral("txtLeft_2"), QStringLiteral("1500"));
            type(wizard, QStringLiteral("txtWidth_2"), QStringLiteral("2000"));
            chooseField(wizard, 3, QStringLiteral("Tagline"));
            type(wizard, QStringLiteral("txtLeft_3"), QStringLiteral("4000"));
            type(wizard, QStringLiteral("txtWidth_3"), QStringLiteral("2000"));
            type(wizard, QStringLiteral("txtLeft_1"), QStringLiteral("0"));
            type(wizard, QStringLiteral("txtWidth_1"), QStringLiteral("1400"));
            click(child<QPushButton>(wizard, QStringLiteral("cmdSavePdf")));
            driven = true;
            click(child<QPushButton>(wizard, QStringLiteral("cmdCancel")));
        });
        w.action(QStringLiteral("mnuFilm_Print"))->trigger();
        QVERIFY(driven);
        // The report sorts by Genre. Within each genre the list's own order is kept, so Dogma
        // comes before Brazil. The Tagline column shows only its heading, with no values, since
        // the list has no such column.
        QCOMPARE(
            PrintTools::lines(PrintTools::text(pdf)),
            (QStringList{"All movies", "QEL Software Kestrova v2.7.7", "Genre Movie title Tagline",
                         "Comedy Dogma", "Comedy Brazil", "Horror Cube", "Horror Alien", "Page 1 of 1"}));
        w.collection().gblnDatabaseChanged = false;
        QVERIFY(w.close());
    }
};

QTEST_MAIN(tst_PrintWizard)
#include "tst_PrintWizard.moc"

/*
 * Drives the CSV import wizard and the CSV and XML export dialogs through their widgets. It then
 * checks the results, either by saving the collection and querying it with the sqlite3 shell or by
 * reading the bytes written. init gives every test a fresh environment, scripted prompter,
 * collection host and open collection. cleanup fails the test if the prompter met an unscripted
 * question or kept an unused answer. RecordingWorking implements the progress interface, recording
 * what the import reports and how the main window and wizard stood at each step. Modal pickers are
 * answered from a zero-delay timer queued before the click that opens them.
 */
#include "ExchangeTools.h"

#include "exchange/ExportFile.h"
#include "exchange/ui/ExportDialog.h"
#include "exchange/ui/WorkingProgress.h"
#include "exchange/ui/frmImportCSV.h"
#include "exchange/ui/frmImportCSVSelect.h"
#include "mainwindow/WindowCollection.h"
#include "mainwindow/frmWorking.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cerrno>
#include <memory>

using namespace kestrova;

namespace {

// Records what the wizard shows in the working window, and how the windows stand meanwhile.
struct RecordingWorking : WorkingProgress {
    // Set by wizard() after the wizard is built; update dereferences both, so they must be set
    // before any import runs.
    QWidget* main = nullptr;
    QWidget* wizard = nullptr;
    QString label;
    // closes counts close calls: the tests expect 1 after a finished or failed import and 0 after
    // Cancel or a refused Finish.
    int minimum = 0, maximum = 0, closes = 0;
    QStringList texts;
    // Both flags are only ever ORed upward, so one bad step anywhere in the import leaves them
    // true.
    bool mainEnabledMeanwhile = false, wizardShownMeanwhile = false;
    int throwAt = 0; // a failing step, to show an error half-way

    // Only records the label and range; the tests compare them after the wizard has closed.
    void open(const QString& l, int min, int max) override {
        label = l;
        minimum = min;
        maximum = max;
    }
    void update(int value, int max, const QString& text) override {
        // The throw comes before anything is recorded, so the failing step's text never reaches
        // texts; with throwAt 3, two movies are already saved when it fires.
        if (value == throwAt)
            throw KestrovaError(ErrorNumber::PathFileAccess, QStringLiteral("disk gone"));
        // maximum is overwritten on every step, so the tests see the last maximum the wizard
        // passed, not only the one given to open.
        maximum = max;
        texts << text;
        // Sampled on every step, so the main window must stay disabled and the wizard hidden for
        // the whole import, not just at its start.
        mainEnabledMeanwhile = mainEnabledMeanwhile || main->isEnabled();
        wizardShownMeanwhile = wizardShownMeanwhile || wizard->isVisible();
    }
    void close() override { ++closes; }
};

} // namespace

// The import wizard driven as a user drives it, on files written by Python's csv module, checked
// with the sqlite3 shell on the saved collection; and the two export dialogs.
class tst_ImportWizard : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Supplies scripted answers to file choosers and questions and records every message shown,
    // with its text and icon.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Gives the window title, whose trailing " *" marks unsaved changes, and the enabled state of
    // Save.
    std::unique_ptr<PlainCollectionHost> m_host;
    std::unique_ptr<WindowCollection> m_file;
    std::unique_ptr<QWidget> m_main;
    // Path of the collection file on disk, which the sqlite3 shell reads after sql() saves the
    // working copy.
    QString m_ksv;
    // m_reloads counts the wizard's reload hook, and m_added collects the movie numbers passed to
    // movieAdded in call order.
    int m_reloads = 0;
    QList<qint32> m_added;

    // Every call writes the same scratch data.csv, so each test works with its latest file. A
    // write failure only warns, and the test then fails on what the wizard finds.
    QString csv(const QList<QStringList>& rows, const QString& delimiter, const QString& ends) {
        const QString path = m_env->scratch(QStringLiteral("data.csv"));
        const ExchangeTools::Run r = ExchangeTools::writeCsv(path, rows, delimiter, ends);
        if (!r.ok())
            qWarning("%s", qPrintable(r.err));
        return path;
    }
    // True only if the file opened and every byte went out; Truncate replaces any earlier content.
    static bool writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    // Saves the working copy to the collection file and reads that with the sqlite3 shell.
    QJsonArray sql(const QString& query) {
        // The shell reads the file on disk, not the open working copy, so without this save the
        // import would be invisible to the query.
        m_file->Save();
        return ExchangeTools::sqlite(m_ksv, query).toArray();
    }
    // Each value goes through QVariant to text, so integer columns compare as strings such as "1";
    // a missing key yields an empty string.
    static QStringList column(const QJsonArray& rows, const QString& key) {
        QStringList out;
        for (const QJsonValue& r : rows)
            out << r.toObject().value(key).toVariant().toString();
        return out;
    }

    // The hooks only count, so tests can check that reload ran once and which numbers were added.
    // Waiting for the window to become active lets typed keys and the modal pickers reach it.
    std::unique_ptr<frmImportCSV> wizard(RecordingWorking& working) {
        frmImportCSV::MainWindowHooks hooks;
        hooks.reload = [this] { ++m_reloads; };
        hooks.movieAdded = [this](qint32 nr) { m_added << nr; };
        auto w = std::make_unique<frmImportCSV>(*m_file, working, hooks, m_main.get());
        working.main = m_main.get();
        working.wizard = w.get();
        w->show();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("the wizard did not become active");
        return w;
    }
    // qFatal stops the whole run on a misspelt object name instead of failing one test with a null
    // pointer.
    template <typename T> static T* child(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // Scrolling first makes visualItemRect return an on-screen rectangle, so the click lands on
    // the row's centre.
    static void click(QTreeWidget* list, QTreeWidgetItem* item) {
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    // Clicks the field's row; in the picker that opens, runs pick (which may click an entry).
    static void inPicker(frmImportCSV& w, CsvTarget target,
                         const std::function<void(frmImportCSVSelect&)>& pick) {
        // The timer is queued before the click; the click opens the modal picker, whose own event
        // loop then runs the timer. seen proves the picker really appeared, and a missing picker
        // leaves seen false so QVERIFY fails.
        bool seen = false;
        QTimer::singleShot(0, &w, [&] {
            auto* picker = qobject_cast<frmImportCSVSelect*>(QApplication::activeModalWidget());
            if (!picker)
                return;
            seen = true;
            pick(*picker);
            // If pick did not close the picker, rejecting it ends the modal loop so the click in
            // inPicker can return.
            if (picker->isVisible())
                picker->reject();
        });
        click(child<QTreeWidget>(&w, "lvwStd"), w.fieldRow(target));
        QVERIFY(seen);
    }
    // Selects CSV column number in the picker for the field; the field's row then shows that
    // number in its second column.
    static void assign(frmImportCSV& w, CsvTarget target, int number) {
        inPicker(w, target, [number](frmImportCSVSelect& picker) {
            click(picker.findChild<QTreeWidget*>(QStringLiteral("lvwStd")), picker.entry(number));
        });
    }
    // Browse answered with path, the separator chosen, then "&Next".
    void chooseFile(frmImportCSV& w, const QString& path, const QString& separator) {
        // The answer is queued before Browse, so the file chooser it opens returns path at once.
        m_prompter->choose(path);
        child<QPushButton>(&w, "cmdBrowse")->click();
        QCOMPARE(child<QLineEdit>(&w, "txtFileName")->text(), path);
        QVERIFY(child<QPushButton>(&w, "cmdStd_2")->isEnabled());
        auto* separators = child<QComboBox>(&w, "cboSeparator");
        // The separator is picked by its visible text, so a changed order of the list does not
        // matter.
        separators->setCurrentIndex(separators->findText(separator));
        child<QPushButton>(&w, "cmdStd_2")->click();
    }

private slots:
    // Without python3 or sqlite3 the files cannot be written or checked, so the whole test case is
    // skipped.
    void initTestCase() {
        for (const char* tool : {"python3", "sqlite3"}) {
            const QString why = ExchangeTools::missing(QString::fromLatin1(tool));
            if (!why.isEmpty())
                QSKIP(qPrintable(why));
        }
    }
    // Every test starts from a new collection file that must open with the Opened result.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_host = std::make_unique<PlainCollectionHost>();
        m_file = std::make_unique<WindowCollection>(*m_host);
        m_ksv = m_env->newCollection(QStringLiteral("wizard.ksv"));
        QCOMPARE(m_file->OpenChosenFile(m_ksv), int(CollectionFile::Opened));
        m_main = std::make_unique<QWidget>();
        // The main window is shown so that its enabled state during the import is meaningful.
        m_main->show();
        m_reloads = 0;
        m_added.clear();
        m_prompter->clear();
    }
    // The prompter is checked before teardown so an unused answer or unexpected question fails the
    // test that caused it.
    void cleanup() {
        QVERIFY2(m_prompter->unexpected.isEmpty(), qPrintable(m_prompter->unexpected.join(u'|')));
        QVERIFY(m_prompter->allAnswersUsed());
        m_main.reset();
        // The collection is closed and destroyed before the host it was built on and before the
        // environment that holds its file.
        m_file->closeAtExit();
        m_file.reset();
        m_host.reset();
        m_prompter.reset();
        m_env.reset();
    }

    // Two separators, both with LF line ends; CR LF is covered by unevenRowsAskOnce.
    void importsThroughTheWizard_data() {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("ends");
        QTest::newRow("semicolon, LF") << ";"
                                       << "\n";
        QTest::newRow("comma, LF") << ","
                                   << "\n";
    }
    // A header row, Windows-1252 letters, an apostrophe, a value holding a comma, the collection's
    // "DVD" in other capitals and a new media name used twice.
    void importsThroughTheWizard() {
        QFETCH(QString, separator);
        QFETCH(QString, ends);
        // The DVD media ID and the media count are read from the file before the import, to
        // compare after it.
        const QString dvd = ExchangeTools::sqlite(m_ksv, "SELECT MedID FROM Media WHERE MedNamn='DVD'")
                                .toArray()[0]
                                .toObject()
                                .value("MedID")
                                .toVariant()
                                .toString();
        const int mediaBefore = ExchangeTools::sqlite(m_ksv, "SELECT count(*) AS n FROM Media")
                                    .toArray()[0]
                                    .toObject()
                                    .value("n")
                                    .toInt();
        QVERIFY(!dvd.isEmpty());
        // Five rows including the header. "dvd" must match the existing DVD, Betamax appears twice
        // but should create one media row, and the empty media value in the last row should give
        // 0.
        const QString path = csv({{"Title", "Media", "Year", "Director"},
                                  {"Amélie", "dvd", "2001", "Jean-Pierre Jeunet"},
                                  {"Price €5", "Betamax", "1999", ""},
                                  {"It's a Wonderful Life", "Betamax", "1946", "Frank Capra"},
                                  {"Crouching Tiger, Hidden Dragon", "", "2000", "Ang Lee"}},
                                 separator, ends);
        RecordingWorking working;
        auto w = wizard(working);
        chooseFile(*w, path, separator);
        QCOMPARE(w->step(), 2);
        // The header still counts here, since Skip First Row is only set later.
        QCOMPARE(child<QLabel>(w.get(), "lblCount")->text(),
                 QStringLiteral("The csv file you selected contains 5 movies."));
        // No question is asked because every row has four values.
        QVERIFY(m_prompter->texts().isEmpty());

        QStringList preview;
        // Picker entry 1 shows the column number padded to "    1", then the column's first three
        // values. entry(5) is null because the file has only four columns.
        inPicker(*w, CsvTarget::FilmNamn, [&](frmImportCSVSelect& picker) {
            QTreeWidgetItem* e = picker.entry(1);
            preview << e->text(0) << e->text(1) << e->text(2) << e->text(3);
            QVERIFY(!picker.entry(5));
            click(picker.findChild<QTreeWidget*>(QStringLiteral("lvwStd")), e);
        });
        QCOMPARE(preview, (QStringList{"    1", "Title", "Amélie", "Price €5"}));
        QCOMPARE(w->fieldRow(CsvTarget::FilmNamn)->text(1), QStringLiteral("1"));
        assign(*w, CsvTarget::Media, 2);
        assign(*w, CsvTarget::ProduktionsÅr, 3);
        assign(*w, CsvTarget::Regissör, 4);
        QCOMPARE(w->fieldRow(CsvTarget::Regissör)->text(1), QStringLiteral("4"));
        // With the header skipped, four movies are imported and numbered 1 to 4.
        child<QCheckBox>(w.get(), "chkSkipFirstRow")->setChecked(true);
        // Assigning columns alone marks nothing unsaved.
        QVERIFY(!m_host->windowTitle().endsWith(QStringLiteral(" *")));

        // cmdStd_3 is Finish.
        child<QPushButton>(w.get(), "cmdStd_3")->click();
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QVERIFY(!w->isVisible());
        QCOMPARE(m_prompter->calls.last().text, QStringLiteral("CSV Import was successful"));
        QCOMPARE(working.label, QStringLiteral("Please wait while importing CSV data..."));
        // For this five-row file the range is 1 to 6, and the first step is numbered 1 of 5 even
        // though it shows Amélie, the first row after the header.
        QCOMPARE(working.minimum, 1);
        QCOMPARE(working.maximum, 6);
        QCOMPARE(working.texts.value(0), QStringLiteral("(1/5)  Amélie"));
        QCOMPARE(working.closes, 1);
        // Both flags false means the main window was disabled and the wizard hidden at every step;
        // afterwards the main window is enabled again.
        QVERIFY(!working.mainEnabledMeanwhile && !working.wizardShownMeanwhile);
        QVERIFY(m_main->isEnabled());
        QCOMPARE(m_reloads, 1);
        // movieAdded fires once per imported movie, in file order.
        QCOMPARE(m_added, (QList<qint32>{1, 2, 3, 4}));
        // The import leaves the collection unsaved, with a star in the title and Save enabled.
        QVERIFY(m_host->windowTitle().endsWith(QStringLiteral(" *")));
        QVERIFY(m_host->saveEnabled());

        const QJsonArray rows = sql("SELECT MovFilmNr,MovFilmNamn,MovMedID,MovProdAr,MovRegissor FROM Filmer "
                                    "ORDER BY MovFilmNr");
        QCOMPARE(column(rows, "MovFilmNr"), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(column(rows, "MovFilmNamn"), (QStringList{"Amélie", "Price €5", "It's a Wonderful Life",
                                                           "Crouching Tiger, Hidden Dragon"}));
        QCOMPARE(column(rows, "MovProdAr"), (QStringList{"2001", "1999", "1946", "2000"}));
        QCOMPARE(column(rows, "MovRegissor"),
                 (QStringList{"Jean-Pierre Jeunet", "", "Frank Capra", "Ang Lee"}));
        // media[1] equals media[2] and Betamax's ID, so the second Betamax reused the media row
        // the first one created; the count grows by exactly one.
        const QStringList media = column(rows, "MovMedID");
        QCOMPARE(media[0], dvd);
        QCOMPARE(media[1], media[2]);
        QCOMPARE(media[3], QStringLiteral("0")); // no media
        QCOMPARE(column(sql("SELECT MedID FROM Media WHERE MedNamn='Betamax'"), "MedID"),
                 QStringList{media[1]});
        QCOMPARE(sql("SELECT count(*) AS n FROM Media")[0].toObject().value("n").toInt(), mediaBefore + 1);
    }

    // A CR LF file whose rows differ in length: one question; Yes limits the columns to the fewest.
    void unevenRowsAskOnce() {
        // Rows of 3, 2 and 3 values with CR LF ends; the third row's first value holds a comma.
        const QString path = csv({{"A", "x", "y"}, {"B", "x"}, {"C, with comma", "x", "y"}}, ",", "\r\n");
        RecordingWorking working;
        auto w = wizard(working);
        // Answering No keeps the wizard on step 1 with focus in the file name, so the user can
        // pick another file.
        m_prompter->answer(Prompter::Answer::No);
        chooseFile(*w, path, ",");
        QCOMPARE(w->step(), 1);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(w.get(), "txtFileName"));
        // Next asks again; Yes moves on, and texts then holds the two identical questions.
        m_prompter->answer(Prompter::Answer::Yes);
        child<QPushButton>(w.get(), "cmdStd_2")->click();
        QCOMPARE(w->step(), 2);
        QCOMPARE(m_prompter->texts().size(), 2);
        QVERIFY(m_prompter->texts()[1].startsWith(
            QStringLiteral("CSV-file is corrupt.\nEvery row does not have")));
        QStringList third;
        // Cut to two columns, the picker has no entry 3. Entry 2's second to fourth columns are
        // the three rows' second values.
        inPicker(*w, CsvTarget::Custom1, [&](frmImportCSVSelect& picker) {
            QVERIFY(!picker.entry(3));
            third = QStringList{picker.entry(2)->text(1), picker.entry(2)->text(2), picker.entry(2)->text(3)};
            click(picker.findChild<QTreeWidget*>(QStringLiteral("lvwStd")), picker.entry(2));
        });
        QCOMPARE(third, (QStringList{"x", "x", "x"}));
        assign(*w, CsvTarget::FilmNamn, 1);
        child<QPushButton>(w.get(), "cmdStd_3")->click();
        QCOMPARE(w->result(), int(QDialog::Accepted));
        const QJsonArray rows = sql("SELECT MovFilmNr,MovFilmNamn,MovCustom1 FROM Filmer ORDER BY MovFilmNr");
        // All three rows are imported, including the shorter one; the comma stays inside the third
        // title.
        QCOMPARE(column(rows, "MovFilmNr"), (QStringList{"1", "2", "3"}));
        QCOMPARE(column(rows, "MovFilmNamn"), (QStringList{"A", "B", "C, with comma"}));
        QCOMPARE(column(rows, "MovCustom1"), (QStringList{"x", "x", "x"}));
    }

    // Buttons by step, a missing file, the required title, the picker's Deselect and Exit, Cancel.
    void stepsAndChecks() {
        RecordingWorking working;
        auto w = wizard(working);
        auto* fileName = child<QLineEdit>(w.get(), "txtFileName");
        auto* back = child<QPushButton>(w.get(), "cmdStd_1");
        auto* next = child<QPushButton>(w.get(), "cmdStd_2");
        auto* finish = child<QPushButton>(w.get(), "cmdStd_3");
        QCOMPARE(w->windowTitle(), QStringLiteral("Kestrova CSV Import Wizard"));
        // On step 1 with no file name, Back, Next and Finish are all disabled.
        QVERIFY(!back->isEnabled() && !next->isEnabled() && !finish->isEnabled());
        // Blank text does not enable Next.
        QTest::keyClicks(fileName, QStringLiteral("  "));
        QVERIFY(!next->isEnabled());
        // Any other text enables Next; the named file does not exist, so Next warns and returns
        // focus to the file name.
        QTest::keyClicks(fileName, m_env->scratch(QStringLiteral("absent.csv")));
        QVERIFY(next->isEnabled());
        next->click();
        QCOMPARE(m_prompter->calls.last().text, QStringLiteral("File not found"));
        QCOMPARE(m_prompter->calls.last().icon, Prompter::Icon::Warning);
        QCOMPARE(w->step(), 1);
        QCOMPARE(QApplication::focusWidget(), fileName);

        fileName->clear();
        // One row gives the singular "1 movie".
        QTest::keyClicks(fileName, csv({{"one", "1"}}, ";", "\n"));
        next->click();
        QCOMPARE(w->step(), 2);
        QCOMPARE(child<QLabel>(w.get(), "lblCount")->text(),
                 QStringLiteral("The csv file you selected contains 1 movie."));
        // On step 2 only Back and Finish work; back on step 1 only Next does.
        QVERIFY(back->isEnabled() && !next->isEnabled() && finish->isEnabled());
        back->click();
        QCOMPARE(w->step(), 1);
        QVERIFY(!back->isEnabled() && next->isEnabled() && !finish->isEnabled());
        next->click();
        QCOMPARE(w->step(), 2);

        // Finish without a title column is refused before any import starts: the wizard stays open
        // and the working window is never closed.
        finish->click();
        QCOMPARE(m_prompter->calls.last().text,
                 QStringLiteral("Ksv fields with a star must be assigned a CSV value"));
        QVERIFY(w->isVisible());
        QCOMPARE(working.closes, 0);

        assign(*w, CsvTarget::FilmNamn, 2);
        QCOMPARE(w->fieldRow(CsvTarget::FilmNamn)->text(1), QStringLiteral("2"));
        bool selected = false, deselectEnabled = false, afterDeselect = true;
        int chosen = 0;
        // Reopening the picker for an assigned field preselects that entry and enables Deselect.
        // Deselect clears both, SelectedCSVNo becomes -1, and Exit leaves the field unassigned.
        inPicker(*w, CsvTarget::FilmNamn, [&](frmImportCSVSelect& picker) {
            auto* deselect = picker.findChild<QPushButton*>(QStringLiteral("cmdDeselect"));
            selected = picker.entry(2)->isSelected();
            deselectEnabled = deselect->isEnabled();
            deselect->click();
            afterDeselect = deselect->isEnabled() || picker.entry(2)->isSelected();
            chosen = picker.SelectedCSVNo();
            picker.findChild<QPushButton*>(QStringLiteral("cmdExit"))->click();
        });
        QVERIFY(selected && deselectEnabled && !afterDeselect);
        QCOMPARE(chosen, -1);
        QCOMPARE(w->fieldRow(CsvTarget::FilmNamn)->text(1), QString());

        // cmdStd_0 is Cancel: nothing was imported, so nothing is unsaved and the working window
        // was never used.
        child<QPushButton>(w.get(), "cmdStd_0")->click();
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QCOMPARE(working.closes, 0);
        QVERIFY(!m_host->windowTitle().endsWith(QStringLiteral(" *")));
    }

    // An error half-way: the movies saved so far stay and are shown, the main window works again.
    void errorHalfWayKeepsRows() {
        const QString path = csv({{"one"}, {"two"}, {"three"}, {"four"}}, ";", "\n");
        RecordingWorking working;
        // The third step throws: two movies stay saved, the message carries the error text and the
        // routine name, and the wizard still closes the working window and reloads once.
        working.throwAt = 3;
        auto w = wizard(working);
        chooseFile(*w, path, ";");
        assign(*w, CsvTarget::FilmNamn, 1);
        child<QPushButton>(w.get(), "cmdStd_3")->click();
        QVERIFY(m_prompter->calls.last().text.contains(QStringLiteral("disk gone")));
        QVERIFY(m_prompter->calls.last().text.endsWith(QStringLiteral("frmImportCSV_cmdStd_Click")));
        QVERIFY(!w->isVisible());
        QVERIFY(m_main->isEnabled());
        QCOMPARE(working.closes, 1);
        QCOMPARE(m_reloads, 1);
        QVERIFY(m_host->windowTitle().endsWith(QStringLiteral(" *")));
        QCOMPARE(column(sql("SELECT MovFilmNamn FROM Filmer ORDER BY MovFilmNr"), "MovFilmNamn"),
                 (QStringList{"one", "two"}));
    }

    // The working window as the import drives it: the user can neither close it nor press it away.
    void workingWindowClosesOnlyByItsCaller() {
        // The real working window, driven directly as the import would drive it.
        WorkingWindowProgress working;
        working.open(QStringLiteral("Please wait while importing CSV data..."), 1, 10);
        frmWorking& d = working.window();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Working"));
        QCOMPARE(d.label(), QStringLiteral("Please wait while importing CSV data..."));
        // One update sets both the progress bar value and the phase text.
        working.update(3, 10, QStringLiteral("(3/9)  Amélie"));
        QCOMPARE(d.findChild<QProgressBar*>(QStringLiteral("prgStd"))->value(), 3);
        QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("txtPhase"))->text(),
                 QStringLiteral("(3/9)  Amélie"));
        // Neither close() nor Escape hides it; only the progress object's close does.
        d.close();
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(d.isVisible());
        working.close();
        QVERIFY(!d.isVisible());
    }

    // For each extension there are five command-line rows and three dialog rows; replaced is true
    // only when an older export sits at the target. Command-line runs write to scratch, dialogs to
    // the program's User folder.
    void overwriteMatrix_data() {
        QTest::addColumn<bool>("cli");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("says");
        for (const char* ext : {".csv", ".xml"}) {
            const QString e = QString::fromLatin1(ext);
            QTest::newRow(qPrintable("cli" + e + ", older export"))
                << true << e << "older export" << true << "exported 1 movies";
            QTest::newRow(qPrintable("cli" + e + ", the source itself"))
                << true << e << "source" << false << "is the collection being exported";
            QTest::newRow(qPrintable("cli" + e + ", another collection"))
                << true << e << "other collection" << false << "is a collection file";
            QTest::newRow(qPrintable("cli" + e + ", a new .ksv name"))
                << true << e << "ksv name" << false << "is the name of a collection file";
            QTest::newRow(qPrintable("cli" + e + ", empty collection"))
                << true << e << "empty" << false << "the existing file is unchanged";
            QTest::newRow(qPrintable("dialog" + e + ", older export"))
                << false << e << "older export" << true << "Finished";
            QTest::newRow(qPrintable("dialog" + e + ", a collection under that name"))
                << false << e << "other collection" << false << "is a collection file";
            QTest::newRow(qPrintable("dialog" + e + ", empty collection"))
                << false << e << "empty" << false << "was left as it was";
        }
    }
    // Each way to export against what may already be at the target: only a complete new export ever
    // replaces a file; every refusal or empty export leaves every file as it was and says why.
    void overwriteMatrix() {
        QFETCH(bool, cli);
        QFETCH(QString, extension);
        QFETCH(QString, target);
        QFETCH(bool, replaced);
        QFETCH(QString, says);
        Database& db = m_file->db();
        // For "empty" the collection keeps no movies; the save lets the command-line tool read the
        // inserted movie from disk.
        if (target != u"empty")
            db.execute(QStringLiteral("INSERT INTO Filmer(MovFilmNr,MovFilmNamn) VALUES (1,'Amélie')"));
        m_file->Save();
        const QString other = m_env->newCollection(QStringLiteral("other.ksv"));
        QString path = cli ? m_env->scratch(QStringLiteral("Movies") + extension)
                           : Paths::inProgramFolder(QStringLiteral("User/Movies") + extension);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // "source" aims at the collection itself, "ksv name" at a new .ksv path that does not
        // exist, and "other collection" at a copy of a collection file. Older export and empty
        // targets hold a short text file.
        if (target == u"source")
            path = m_ksv;
        else if (target == u"ksv name")
            path = m_env->scratch(QStringLiteral("new.ksv"));
        else if (target == u"other collection")
            QVERIFY(QFile::copy(other, path));
        else
            QVERIFY(writeFile(path, "an older export\r\n"));
        // An absent file reads as "(none)", so an export that created a file where none was would
        // no longer compare equal.
        const auto bytes = [](const QString& f) {
            QFile file(f);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
        };
        const QByteArray before = bytes(path), source = bytes(m_ksv), otherBefore = bytes(other);
        // Hidden files are listed too, so a leftover temporary file shows up in the final
        // comparison.
        const QStringList folder = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);

        QString message;
        if (cli) {
            const ExchangeTools::Run r = ExchangeTools::run(
                QStringLiteral(KESTROVA_CLI),
                {extension == u".csv" ? QStringLiteral("export-csv") : QStringLiteral("export-xml"), m_ksv,
                 path});
            message = QString::fromUtf8(r.out) + r.err;
            // Only an older export and an empty collection end with code 0; every refusal exits
            // with 1.
            QCOMPARE(r.code, target == u"older export" || target == u"empty" ? 0 : 1);
        } else {
            // The dialog exports under its preset name Movies into the User folder, and its result
            // is the last message shown.
            std::unique_ptr<QDialog> dialog;
            if (extension == u".xml")
                dialog = std::make_unique<frmExportXML>(db);
            else
                dialog = std::make_unique<frmExportCSV>(db);
            dialog->show();
            child<QPushButton>(dialog.get(), "cmdExport")->click();
            message = m_prompter->calls.value(m_prompter->calls.size() - 1).text;
        }
        QVERIFY2(message.contains(says), qPrintable(message));
        const QByteArray after = bytes(path);
        // A replaced file differs from before, holds the ASCII start of "Amélie" in either
        // encoding, and ends with CR LF, after the closing Movies tag for XML.
        if (replaced) {
            QVERIFY(after != before);
            QVERIFY(after.contains("Am"));
            QVERIFY(after.endsWith(extension == u".csv" ? QByteArray("\r\n") : QByteArray("</Movies>\r\n")));
        } else {
            QCOMPARE(after, before);
        }
        // In every row the exported collection and the other collection file stay byte for byte
        // the same.
        QCOMPARE(bytes(m_ksv), source);
        QCOMPARE(bytes(other), otherBefore);
        // No temporary file is left behind, nothing else appeared.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), folder);
    }

    // A full disk while the export is written (injected: the write fails as on a full disk): the
    // message says so, the older export stays whole, no temporary file is left.
    void fullDiskWhileExporting_data() {
        QTest::addColumn<QString>("extension");
        QTest::newRow("CSV") << ".csv";
        QTest::newRow("XML") << ".xml";
    }
    void fullDiskWhileExporting() {
        QFETCH(QString, extension);
        Database& db = m_file->db();
        // 3000 movies with a 250-character genre each make the export need more than one write, so
        // the second write exists to fail.
        for (int i = 1; i <= 3000; ++i)
            db.execute(
                QStringLiteral("INSERT INTO Filmer(MovFilmNr,MovFilmNamn,MovGenreText) VALUES (?,?,?)"),
                {i, QStringLiteral("Movie %1").arg(i), QString(250, u'g')});
        const QString path = Paths::inProgramFolder(QStringLiteral("User/Movies") + extension);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(writeFile(path, "an older export\r\n"));
        int writes = 0;
        // The first piece goes out, the second finds the disk full.
        ExportFile::setWriteFailureHook(
            [&](qint64 written) { return ++writes > 1 && written > 0 ? ENOSPC : 0; });
        std::unique_ptr<QDialog> dialog;
        if (extension == u".xml")
            dialog = std::make_unique<frmExportXML>(db);
        else
            dialog = std::make_unique<frmExportCSV>(db);
        dialog->show();
        child<QPushButton>(dialog.get(), "cmdExport")->click();
        // The hook is removed right after the click so it cannot affect later writes.
        ExportFile::setWriteFailureHook({});
        // More than one write proves the failure really happened during the export.
        QVERIFY(writes > 1);
        const QString message = m_prompter->calls.value(m_prompter->calls.size() - 1).text;
        QVERIFY2(message.contains(
                     QStringLiteral("The disk is full: %1 was not written. The existing file is unchanged.")
                         .arg(path)),
                 qPrintable(message));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("an older export\r\n"));
        // Only the older export remains in the folder, so no temporary file survived.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(path).fileName()});
    }

    // The CSV dialog's character set: Windows-1252 counts the values it cannot carry, UTF-8 keeps them.
    void csvDialogCharacterSet_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("message");
        // Both characters Windows-1252 lacks become "?", but the message counts one value, because
        // they sit in the same title; the trailing comma separates the title from the next field.
        QTest::newRow("Windows-1252")
            << "Windows-1252" << QByteArray("Caf\xe9 ?? \x80,")
            << "Finished\n\n1 value had characters that Windows-1252 cannot hold: they "
               "were written with \"?\" in their place. Export in UTF-8 to keep them.";
        QTest::newRow("UTF-8") << "UTF-8" << QByteArray("Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xe2\x82\xac,")
                               << "Finished";
    }
    void csvDialogCharacterSet() {
        QFETCH(QString, chosen);
        QFETCH(QByteArray, line);
        QFETCH(QString, message);
        m_file->db().execute(QStringLiteral("INSERT INTO Filmer(MovFilmNr,MovFilmNamn) VALUES (1,?)"),
                             {QString::fromUtf8("Café 日本 €")});
        frmExportCSV dialog(m_file->db());
        dialog.show();
        auto* encodings = child<QComboBox>(&dialog, "cboEncoding");
        // Windows-1252 is the first entry in the list.
        QCOMPARE(encodings->itemText(0), QStringLiteral("Windows-1252"));
        encodings->setCurrentIndex(encodings->findText(chosen));
        child<QPushButton>(&dialog, "cmdExport")->click();
        QCOMPARE(m_prompter->calls.last().text, message);
        QFile f(Paths::inProgramFolder(QStringLiteral("User/Movies.csv")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // On failure the written start is shown in hex, so the byte mismatch is visible.
        QVERIFY2(f.readAll().startsWith(line), qPrintable(QString::fromLatin1(line.toHex())));
    }

    void exportDialogs_data() {
        QTest::addColumn<bool>("xml");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("extension");
        QTest::newRow("CSV") << false << "Export to CSV"
                             << ".csv";
        QTest::newRow("XML") << true << "Export to XML"
                             << ".xml";
    }
    void exportDialogs() {
        QFETCH(bool, xml);
        QFETCH(QString, caption);
        QFETCH(QString, extension);
        m_file->db().execute(QStringLiteral("INSERT INTO Filmer(MovFilmNr,MovFilmNamn) VALUES (1,'Amélie')"));
        std::unique_ptr<QDialog> dialog;
        if (xml)
            dialog = std::make_unique<frmExportXML>(m_file->db());
        else
            dialog = std::make_unique<frmExportCSV>(m_file->db());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QCOMPARE(dialog->windowTitle(), caption);
        auto* name = child<QLineEdit>(dialog.get(), "txtFileName");
        // The preset name is selected, so typing replaces it.
        QCOMPARE(name->selectedText(), QStringLiteral("Movies"));
        auto* exportButton = child<QPushButton>(dialog.get(), "cmdExport");
        const QDir user(Paths::inProgramFolder(QStringLiteral("User")));

        exportButton->click();
        QCOMPARE(m_prompter->calls.last().text, QStringLiteral("Finished"));
        QFile file(user.filePath(QStringLiteral("Movies") + extension));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Am"));
        file.close();

        // A name already ending in the extension is written as it stands; the file is removed
        // first so its return proves the export wrote it.
        name->setText(QStringLiteral("Movies") + extension);
        QVERIFY(QFile::remove(file.fileName()));
        exportButton->click();
        QVERIFY(file.exists()); // no second extension
        // The blank name and the name with a slash each give exactly one warning and put focus
        // back in the name. The prompter is cleared each time, so the text checked afterwards
        // belongs to "sub/Movies".
        for (const QString& bad : {QStringLiteral("  "), QStringLiteral("sub/Movies")}) {
            name->setText(bad);
            m_prompter->clear();
            exportButton->click();
            QCOMPARE(m_prompter->calls.size(), 1);
            QCOMPARE(m_prompter->calls[0].icon, Prompter::Icon::Warning);
            QCOMPARE(QApplication::focusWidget(), name);
        }
        QCOMPARE(m_prompter->calls[0].text, QStringLiteral("The filename may not contain \\ or /."));
        // Neither refused name created a file, and the repeated exports left a single file.
        QCOMPARE(user.entryList(QDir::Files), QStringList{QStringLiteral("Movies") + extension});
        QVERIFY(dialog->isVisible());
        child<QPushButton>(dialog.get(), "cmdCancel")->click();
        QVERIFY(!dialog->isVisible());
    }
};

// QTEST_MAIN creates the QApplication that the widgets and modal pickers need.
QTEST_MAIN(tst_ImportWizard)
#include "tst_ImportWizard.moc"

/*
 * Runs the two-page CSV import wizard over one CsvImport that outlives both pages. Page one
 * collects the file name, separator and character set; Next hands them to the import, whose file
 * check asks its questions through message boxes. Only when that check passes does page two show,
 * with each field row displaying the column the import holds for it. A click on a row opens the
 * column picker and stores its choice in the import. Finish checks the starred fields, then hides
 * the wizard, disables the main window and runs the import with progress in the working window,
 * restoring the main window whether the run returns or throws.
 */
#include "exchange/ui/frmImportCSV.h"

#include "exchange/ui/WorkingProgress.h"
#include "exchange/ui/frmImportCSVSelect.h"
#include "store/CollectionFile.h"
#include "store/Felrapport.h"
#include "store/Paths.h"
#include "store/Prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kestrova {

namespace {

// Column widths below are written in twips and divided by this: 3000 gives 200 pixels, 1500 gives
// 100.
constexpr int kTwipsPerPixel = 15;
// Each field row keeps its CsvTarget as an int under this role, so sorting the list does not break
// the link between a row and its target.
constexpr int kTargetRole = Qt::UserRole;

QPushButton* button(const QString& caption, int index, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    // Cancel, Back, Next and Finish get the indexes 0 to 3 in that order.
    b->setObjectName(QStringLiteral("cmdStd_%1").arg(index));
    b->setAutoDefault(false);
    return b;
}

// The file check's questions as message boxes.
class PromptedCsvQuestions : public CsvImportQuestions {
public:
    // Only Yes lets the check go on with uneven rows; the shape itself is not used here.
    bool continueUneven(const CsvFileShape&, const QString& text) override {
        return Prompter::current().ask(text, Prompter::defaultTitle(), Prompter::Buttons::YesNo,
                                       Prompter::Icon::Question) == Prompter::Answer::Yes;
    }
    void refused(const QString& text) override { Prompter::current().message(text, Prompter::Icon::Warning); }
};

} // namespace

frmImportCSV::frmImportCSV(CollectionFile& collection, WorkingProgress& working, MainWindowHooks hooks,
                           QWidget* parent)
    : QDialog(parent), m_collection(collection), m_working(working), m_hooks(std::move(hooks)),
      m_import(collection.db()) {
    setObjectName(QStringLiteral("frmImportCSV"));
    setWindowTitle(QStringLiteral("Kestrova CSV Import Wizard"));
    auto* layout = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("lblStep"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    layout->addWidget(m_caption);

    m_steps = new QStackedWidget(this);
    // The order matters: showStep maps step 1 to index 0 and step 2 to index 1.
    m_steps->addWidget(buildFilePage());

    m_steps->addWidget(buildFieldsPage());
    layout->addWidget(m_steps, 1);

    layout->addLayout(buildButtons());

    // textEdited fires for typing only, not for setText, so browse calls fileNameEdited itself.
    connect(m_fileName, &QLineEdit::textEdited, this, &frmImportCSV::fileNameEdited);
    connectReported(m_fields, &QTreeWidget::itemClicked, this, QStringLiteral("frmImportCSV_lvwFields_Click"),
                    &frmImportCSV::assignColumn);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connectReported(m_back, &QPushButton::clicked, this, QStringLiteral("frmImportCSV_cmdStd_Click"),
                    [this] { showStep(1); });
    connect(m_next, &QPushButton::clicked, this, &frmImportCSV::next);
    connect(m_finish, &QPushButton::clicked, this, &frmImportCSV::finish);

    resize(480, 400);
    // The rows must exist before next() walks them to show each field's column.
    LoadMovieFields();
    showStep(1);
    m_next->setEnabled(false);
}

// Step 1: the file, its separator and its character set.
QWidget* frmImportCSV::buildFilePage() {
    auto* page1 = new QWidget;
    auto* grid = new QGridLayout(page1);
    auto* fileLabel = new QLabel(QStringLiteral("CSV filename"), page1);
    m_fileName = new QLineEdit(page1);
    m_fileName->setObjectName(QStringLiteral("txtFileName"));
    fileLabel->setBuddy(m_fileName);
    auto* browseButton = new QPushButton(QStringLiteral("&Browse"), page1);
    browseButton->setObjectName(QStringLiteral("cmdBrowse"));
    browseButton->setAutoDefault(false);
    auto* separatorLabel = new QLabel(QStringLiteral("Value separator"), page1);
    m_separator = new QComboBox(page1);
    m_separator->setObjectName(QStringLiteral("cboSeparator"));
    // Editable, so a separator outside the list can be typed; next() passes the current text as it
    // stands.
    m_separator->setEditable(true);
    m_separator->addItems({QStringLiteral(";"), QStringLiteral(",")});
    m_separator->setCurrentIndex(0);
    separatorLabel->setBuddy(m_separator);
    auto* encodingLabel = new QLabel(QStringLiteral("Character set"), page1);
    m_encoding = new QComboBox(page1);
    m_encoding->setObjectName(QStringLiteral("cboEncoding"));
    // Automatic comes first and is the starting choice.
    for (const CsvEncoding e : {CsvEncoding::Automatic, CsvEncoding::Utf8, CsvEncoding::Windows1252})
        m_encoding->addItem(csvEncodingName(e), int(e));
    m_encoding->setToolTip(QStringLiteral("Automatic reads a file as UTF-8 when it is valid UTF-8, else as "
                                          "Windows-1252."));
    encodingLabel->setBuddy(m_encoding);
    grid->addWidget(fileLabel, 0, 0, 1, 2);
    grid->addWidget(m_fileName, 1, 0);
    grid->addWidget(browseButton, 1, 1);
    grid->addWidget(separatorLabel, 2, 0, 1, 2);
    grid->addWidget(m_separator, 3, 0, Qt::AlignLeft);
    grid->addWidget(encodingLabel, 4, 0, 1, 2);
    grid->addWidget(m_encoding, 5, 0, Qt::AlignLeft);
    grid->setRowStretch(6, 1);
    connect(browseButton, &QPushButton::clicked, this, &frmImportCSV::browse);
    return page1;
}

// Step 2: which CSV field goes into which field of a movie.
QWidget* frmImportCSV::buildFieldsPage() {
    auto* page2 = new QWidget;
    auto* v = new QVBoxLayout(page2);
    m_fields = new QTreeWidget(page2);
    m_fields->setObjectName(QStringLiteral("lvwStd"));
    m_fields->setRootIsDecorated(false);
    m_fields->setAllColumnsShowFocus(true);
    m_fields->setHeaderLabels({QStringLiteral("Ksv field"), QStringLiteral("CSV field no")});
    m_fields->setColumnWidth(0, 3000 / kTwipsPerPixel);
    m_fields->setColumnWidth(1, 1500 / kTwipsPerPixel);
    m_fields->setSortingEnabled(true);
    // Rows end up ordered by caption, so code finds a row by its stored target, never by position.
    m_fields->sortByColumn(0, Qt::AscendingOrder);
    auto* hint =
        new QLabel(QStringLiteral("Click on an item in the list to assign a CSV field. A star (*) means "
                                  "it's a required field."),
                   page2);
    hint->setWordWrap(true);
    m_count = new QLabel(page2);
    m_count->setObjectName(QStringLiteral("lblCount"));
    m_skipFirst = new QCheckBox(
        QStringLiteral("Do not import the first row. (Check this if the first row contains field titles.)"),
        page2);
    m_skipFirst->setObjectName(QStringLiteral("chkSkipFirstRow"));
    v->addWidget(m_fields, 1);
    v->addWidget(hint);
    v->addWidget(m_count);
    v->addWidget(m_skipFirst);
    return page2;
}

QHBoxLayout* frmImportCSV::buildButtons() {
    auto* row = new QHBoxLayout;
    m_cancel = button(QStringLiteral("&Cancel"), 0, this);
    m_back = button(QStringLiteral("&Back"), 1, this);
    m_next = button(QStringLiteral("&Next"), 2, this);
    m_finish = button(QStringLiteral("Finish"), 3, this);
    row->addWidget(m_cancel);
    row->addStretch();
    for (QPushButton* b : {m_back, m_next, m_finish})
        row->addWidget(b);
    return row;
}

void frmImportCSV::LoadMovieFields() {
    runReported(QStringLiteral("frmImportCSV_LoadMovieFields"), [&] {
        m_fields->clear();
        for (const CsvTargetField& f : CsvImport::fields(m_collection.db())) {
            auto* item = new QTreeWidgetItem(m_fields, {f.caption, QString()});
            item->setData(0, kTargetRole, int(f.target));
        }
    });
}

QTreeWidgetItem* frmImportCSV::fieldRow(CsvTarget target) const {
    // Linear search over the rows; returns null when no row carries the target.
    for (int i = 0; i < m_fields->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_fields->topLevelItem(i);
        if (item->data(0, kTargetRole).toInt() == int(target))
            return item;
    }
    return nullptr;
}

void frmImportCSV::showStep(int step) {
    m_step = step;
    m_steps->setCurrentIndex(step - 1);
    m_caption->setText(step == 1 ? QStringLiteral("Step 1 - Select CSV file")
                                 : QStringLiteral("Step 2 - Apply fields"));
    // Next can be pressed only on step 1 and only with a name that is not blank.
    m_next->setEnabled(step == 1 && !m_fileName->text().trimmed().isEmpty());
    m_back->setEnabled(step == 2);
    m_finish->setEnabled(step == 2);
}

void frmImportCSV::fileNameEdited() {
    if (m_step == 1)
        m_next->setEnabled(!m_fileName->text().trimmed().isEmpty());
}

void frmImportCSV::browse() {
    runReported(QStringLiteral("frmImportCSV_cmdBrowse_Click"), [&] {
        const QString path = Prompter::current().openFile(
            QStringLiteral("Select CSV-file"), Paths::programFolder(), {QStringLiteral("CSV-files (*.csv)")});
        // An empty path means the dialog was left without a file, and the name field stays as it
        // was.
        if (path.isEmpty())
            return;
        m_fileName->setText(path);
        fileNameEdited();
        // Focus moves to Next only when it can be pressed and is on screen.
        if (m_next->isEnabled() && m_next->isVisible())
            m_next->setFocus();
    });
}

void frmImportCSV::next() {
    // Stays false when the analysis throws, so the wizard remains on step 1.
    bool ok = false;
    runReported(QStringLiteral("frmImportCSV_AnalyzeFileOK"), [&] {
        // The trimmed name is used, the same test that enables Next.
        m_import.setFileName(m_fileName->text().trimmed());
        m_import.setSeparator(m_separator->currentText());
        m_import.setEncoding(CsvEncoding(m_encoding->currentData().toInt()));
        PromptedCsvQuestions questions;
        ok = m_import.AnalyzeFileOK(questions);
    });
    if (!ok) {
        m_fileName->setFocus();
        return;
    }
    m_count->setText(m_import.countText());
    // The analysis clears columns the file no longer has.
    for (int i = 0; i < m_fields->topLevelItemCount(); ++i)
        showColumn(m_fields->topLevelItem(i));
    showStep(2);
}

void frmImportCSV::showColumn(QTreeWidgetItem* row) {
    const int column = m_import.column(CsvTarget(row->data(0, kTargetRole).toInt()));
    // -1 means no column is assigned, shown as an empty cell.
    row->setText(1, column == -1 ? QString() : QString::number(column));
}

void frmImportCSV::assignColumn(QTreeWidgetItem* row) {
    if (!row)
        return;
    const auto target = CsvTarget(row->data(0, kTargetRole).toInt());
    // The picker opens on the field's current column.
    frmImportCSVSelect picker(m_import, m_import.column(target), this);
    picker.exec();
    // The picker's result is stored however exec ended, and the row then shows it.
    m_import.setColumn(target, picker.SelectedCSVNo());
    showColumn(row);
}

void frmImportCSV::finish() {
    runReported(QStringLiteral("frmImportCSV_cmdStd_Click"), [&] {
        bool starred = false;
        // Run under its own report name; if the check does not return, starred stays false and the
        // import does not start.
        runReported(QStringLiteral("frmImportCSV_StarCheck"), [&] { starred = m_import.StarCheck(); });
        if (!starred) {
            Prompter::current().message(QStringLiteral("Ksv fields with a star must be assigned a CSV value"),
                                        Prompter::Icon::None);
            return;
        }
        importRows();
    });
}

void frmImportCSV::importRows() {
    QWidget* main = parentWidget();
    // The wizard is hidden for the run, and accept or reject afterwards closes it for good.
    hide();
    if (main)
        main->setEnabled(false);
    // The range runs from 1 to the line count plus one, and progress updates can still change the
    // maximum.
    m_working.open(QStringLiteral("Please wait while importing CSV data..."), 1, m_import.lineCount() + 1);
    // Lets the working window paint before the long run starts.
    QApplication::processEvents();
    // Whatever happens, the movies saved so far are in the collection: the main window shows them.
    const auto restore = [&] {
        if (m_hooks.reload)
            m_hooks.reload();
        if (main)
            main->setEnabled(true);
        m_working.close();
    };
    CsvImport::Callbacks callbacks;
    callbacks.progress = [this](int value, int maximum, const QString& text) {
        m_working.update(value, maximum, text);
        // Keeps the working window painting between rows; the disabled main window cannot take
        // input meanwhile.
        QApplication::processEvents();
    };
    callbacks.changed = [this] { m_collection.setChanged(); };
    callbacks.movieSaved = [this](qint32 filmNr) {
        if (m_hooks.movieAdded)
            m_hooks.movieAdded(filmNr);
    };
    // Read at Finish time, so the box can be changed up to the last moment.
    m_import.setSkipFirstRow(m_skipFirst->isChecked());
    try {
        m_import.run(callbacks);
    } catch (...) {
        restore();
        reject();
        throw;
    }
    restore();
    Prompter::current().message(QStringLiteral("CSV Import was successful"), Prompter::Icon::Information);
    accept();
}

} // namespace kestrova

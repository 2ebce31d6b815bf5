/*
 * The print wizard dialog. The constructor reads the six custom-field captions, turns them into
 * the field entries, builds the "What to print" list, the design rows and the buttons, and only
 * then selects the first list row and the predefined design. design() reads the boxes into a
 * ReportDesign. prepare() checks that design, fills the print.dat table and builds a Report, which
 * printReport shows in a print preview and savePdf writes to a file. loadDesign and saveDesign
 * move designs between the boxes and .rpd files in the Reports folder through RpdFile.
 */
#include "printing/ui/frmPrintOut.h"

#include "mainwindow/Icons.h"
#include "model/System.h"
#include "printing/ReportFields.h"
#include "printing/ReportRenderer.h"
#include "store/Felrapport.h"
#include "store/Paths.h"
#include "store/Prompter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kestrova {

namespace {

// Prefix of the procedure names handed to connectReported and runReported with each handler.
const QString kProcedure = QStringLiteral("frmPrintOut_");

// Buttons are not auto-default, so Enter goes to the button set as default (Print) and not to
// whichever button has focus.
QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Object names with a 1-based suffix, e.g. numbered("cboField", 0) gives "cboField_1".
QString numbered(const char* name, int i) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i + 1);
}

// Index 0 is the blank "no order" entry. design() casts the index to SortOrder and sortRowChosen
// stores int(SortOrder::Ascending), so these texts must stay in that enum's order.
const QStringList& orderTexts() {
    static const QStringList texts{QStringLiteral(" "), QStringLiteral("Ascending"),
                                   QStringLiteral("Descending")};
    return texts;
}

QStringList designFilters() {
    return {QStringLiteral("Kestrova Report design files (*.rpd)")};
}

} // namespace

// The captions are read before any tab is built, because m_entries comes from them and buildRow
// fills every field box with m_entries.
frmPrintOut::frmPrintOut(Database& db, const QAbstractItemModel* visibleList, QWidget* parent)
    : QDialog(parent), m_db(db), m_list(visibleList) {
    setObjectName(QStringLiteral("frmPrintOut"));
    setWindowTitle(QStringLiteral("Kestrova Print Wizard"));
    setWindowIcon(Icons::windowIcon());
    System system(db);
    system.GetSystemParams();
    m_captions = {system.Custom1Caption(), system.Custom2Caption(), system.Custom3Caption(),
                  system.Custom4Caption(), system.Custom5Caption(), system.Custom6Caption()};
    for (const ReportFields::Entry& e : ReportFields::entries(m_captions))
        m_entries << e.text;

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    m_report = new QComboBox(this);
    m_report->setObjectName(QStringLiteral("cboReport"));
    m_report->addItem(QStringLiteral("Movie list"));
    m_caption = new QLineEdit(this);
    m_caption->setObjectName(QStringLiteral("txtCaption"));
    auto* reportLabel = new QLabel(QStringLiteral("Select report"), this);
    reportLabel->setBuddy(m_report);
    auto* captionLabel = new QLabel(QStringLiteral("Report caption"), this);
    captionLabel->setBuddy(m_caption);
    top->addWidget(reportLabel, 0, 0);
    top->addWidget(m_report, 0, 1);
    top->addWidget(captionLabel, 1, 0);
    top->addWidget(m_caption, 1, 1);
    layout->addLayout(top);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabStd"));
    m_tabs->addTab(buildWhatTab(), QStringLiteral("What to print"));
    m_tabs->addTab(buildDesignTab(), QStringLiteral("Report design"));
    layout->addWidget(m_tabs);
    layout->addLayout(buildButtons());
    connectControls();
    // Room for all ten rows of an own design, which the predefined one hides.
    setMinimumSize(sizeHint());
    m_what->setCurrentRow(0);
    whatChosen(0);
    // setChecked does not emit clicked, the signal connectControls wired. usePredefined therefore
    // runs by hand to fill the rows and lock the field boxes.
    m_predefined->setChecked(true);
    usePredefined();
}

frmPrintOut::~frmPrintOut() {
    // A preview still open goes before the printer it draws on.
    qDeleteAll(findChildren<QPrintPreviewDialog*>(Qt::FindDirectChildrenOnly));
}

// The rows are added in PrintWhat order. prepare casts the row index to PrintWhat and whatChosen
// compares it with int(PrintWhat::VisibleList), so this order must follow that enum.
QWidget* frmPrintOut::buildWhatTab() {
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* label = new QLabel(QStringLiteral("What to print"), tab);
    m_what = new QListWidget(tab);
    m_what->setObjectName(QStringLiteral("lstWhat"));
    for (const PrintWhat w :
         {PrintWhat::AllMovies, PrintWhat::VisibleList, PrintWhat::LentOut, PrintWhat::Recommended})
        m_what->addItem(ReportData::whatText(w));
    label->setBuddy(m_what);
    layout->addWidget(label);
    layout->addWidget(m_what);
    return tab;
}

QWidget* frmPrintOut::buildDesignTab() {
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    m_predefined = new QRadioButton(QStringLiteral("Use pre-defined report design"), tab);
    m_predefined->setObjectName(QStringLiteral("optPredefined"));
    m_own = new QRadioButton(QStringLiteral("Design your own report"), tab);
    m_own->setObjectName(QStringLiteral("optOwn"));
    layout->addWidget(m_predefined);
    layout->addWidget(m_own);
    auto* countRow = new QHBoxLayout;
    m_count = new QComboBox(tab);
    m_count->setObjectName(QStringLiteral("cboCount"));
    // Entry i holds the number i + 1, so a count is always the box's index plus one.
    for (int i = 1; i <= ReportDesign::MaxColumns; ++i)
        m_count->addItem(QString::number(i));
    auto* countLabel = new QLabel(QStringLiteral("Number of fields"), tab);
    countLabel->setBuddy(m_count);
    countRow->addWidget(countLabel);
    countRow->addWidget(m_count);
    countRow->addStretch();
    layout->addLayout(countRow);
    // The sort options sit in the rows of a grid, not in one frame: a group keeps one of them on.
    m_sortGroup = new QButtonGroup(this);
    auto* grid = new QGridLayout;
    const QStringList headings{QString(), QStringLiteral("Database field"), QStringLiteral("Left position"),
                               QStringLiteral("Width"), QStringLiteral("Sorting and sortorder")};
    for (int c = 0; c < headings.size(); ++c)
        grid->addWidget(new QLabel(headings[c], tab), 0, c, 1, c == 4 ? 2 : 1);
    for (int i = 0; i < ReportDesign::MaxColumns; ++i)
        buildRow(i, grid, tab);
    layout->addLayout(grid);
    auto* files = new QHBoxLayout;
    m_load = button(QStringLiteral("&Load report design"), "cmdLoad", tab);
    m_save = button(QStringLiteral("&Save report design"), "cmdSave", tab);
    files->addWidget(m_load);
    files->addWidget(m_save);
    files->addStretch();
    layout->addLayout(files);
    return tab;
}

// Row i sits in grid row i + 1, below the headings. Its sort button gets id i in m_sortGroup, and
// design() reads that id back as the sort row.
void frmPrintOut::buildRow(int i, QGridLayout* grid, QWidget* tab) {
    Row& r = m_rows[size_t(i)];
    r.label = new QLabel(QStringLiteral("Field %1").arg(i + 1), tab);
    r.field = new QComboBox(tab);
    r.field->setObjectName(numbered("cboField", i));
    r.field->addItems(m_entries);
    r.label->setBuddy(r.field);
    r.left = new QLineEdit(tab);
    r.left->setObjectName(numbered("txtLeft", i));
    r.width = new QLineEdit(tab);
    r.width->setObjectName(numbered("txtWidth", i));
    for (QLineEdit* box : {r.left, r.width})
        box->setMaximumWidth(80);
    r.sort = new QRadioButton(tab);
    r.sort->setObjectName(numbered("optSort", i));
    r.sort->setAccessibleName(QStringLiteral("Sort by field %1").arg(i + 1));
    m_sortGroup->addButton(r.sort, i);
    r.order = new QComboBox(tab);
    r.order->setObjectName(numbered("cboSortOrder", i));
    r.order->addItems(orderTexts());
    const QList<QWidget*> cells{r.label, r.field, r.left, r.width, r.sort, r.order};
    for (int c = 0; c < cells.size(); ++c)
        grid->addWidget(cells[c], i + 1, c);
}

// Cancel is wired here straight to reject. The other buttons go through connectReported in
// connectControls.
QLayout* frmPrintOut::buildButtons() {
    auto* row = new QHBoxLayout;
    m_pdf = button(QStringLiteral("Save as P&DF..."), "cmdSavePdf", this);
    m_print = button(QStringLiteral("&Print"), "cmdPrint", this);
    m_print->setDefault(true);
    auto* cancel = button(QStringLiteral("&Cancel"), "cmdCancel", this);
    row->addWidget(m_pdf);
    row->addStretch();
    row->addWidget(m_print);
    row->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

void frmPrintOut::connectControls() {
    const QString click = kProcedure + QStringLiteral("cmdStd_Click");
    const QString combo = kProcedure + QStringLiteral("cboStd_Click");
    connectReported(m_print, &QPushButton::clicked, this, click, &frmPrintOut::printReport);
    connectReported(m_pdf, &QPushButton::clicked, this, click, &frmPrintOut::savePdf);
    connectReported(m_load, &QPushButton::clicked, this, kProcedure + QStringLiteral("LoadReportDesign"),
                    &frmPrintOut::loadDesign);
    connectReported(m_save, &QPushButton::clicked, this, click, &frmPrintOut::saveDesign);
    connectReported(m_what, &QListWidget::currentRowChanged, this,
                    kProcedure + QStringLiteral("lstWhat_Click"), &frmPrintOut::whatChosen);
    connectReported(m_predefined, &QRadioButton::clicked, this, kProcedure + QStringLiteral("optStd_Click"),
                    &frmPrintOut::usePredefined);
    connectReported(m_own, &QRadioButton::clicked, this, kProcedure + QStringLiteral("optStd_Click"),
                    &frmPrintOut::useOwnDesign);
    connectReported(m_count, &QComboBox::activated, this, combo, &frmPrintOut::countChosen);
    connectReported(m_sortGroup, &QButtonGroup::idClicked, this, kProcedure + QStringLiteral("optSort_Click"),
                    &frmPrintOut::sortRowChosen);
    // Each order box gets a lambda that captures its own row index, because activated does not
    // carry the row.
    for (int i = 0; i < ReportDesign::MaxColumns; ++i)
        connectReported(m_rows[size_t(i)].order, &QComboBox::activated, this, combo,
                        [this, i] { sortOrderChosen(i); });
}

// The choices

void frmPrintOut::whatChosen(int row) {
    // Row -1 (no selection) is ignored. For the visible-list choice the caption keeps whatever
    // text it already holds.
    if (row >= 0 && row != int(PrintWhat::VisibleList))
        m_caption->setText(m_what->item(row)->text());
}

// A field text that is missing from m_entries leaves that box's choice as it was. Every order box
// is blanked, and then only the sort row gets d.order and a checked sort button. Nothing is
// enabled or disabled here; callers do that afterwards.
void frmPrintOut::showDesign(const ReportDesign& d) {
    m_count->setCurrentIndex(d.count - 1);
    for (int i = 0; i < ReportDesign::MaxColumns; ++i) {
        Row& r = m_rows[size_t(i)];
        const ReportColumn& c = d.columns[size_t(i)];
        const int entry = int(m_entries.indexOf(c.field));
        if (entry >= 0)
            r.field->setCurrentIndex(entry);
        r.left->setText(c.left);
        r.width->setText(c.width);
        r.order->setCurrentIndex(0);
    }
    m_rows[size_t(d.sortRow)].sort->setChecked(true);
    m_rows[size_t(d.sortRow)].order->setCurrentIndex(int(d.order));
}

// The same six widgets, in the same order as the grid columns of buildRow.
QList<QWidget*> frmPrintOut::cells(const Row& r) {
    return {r.label, r.field, r.left, r.width, r.sort, r.order};
}

// Rows beyond the predefined count are hidden. Position, width and sort stay editable, but each
// field box is locked. The count box and the file buttons are disabled.
void frmPrintOut::usePredefined() {
    const ReportDesign d = ReportDesign::predefined();
    showDesign(d);
    m_count->setEnabled(false);
    for (int i = 0; i < ReportDesign::MaxColumns; ++i) {
        for (QWidget* w : cells(m_rows[size_t(i)])) {
            w->setVisible(i < d.count);
            w->setEnabled(true);
        }
        m_rows[size_t(i)].field->setEnabled(false);
    }
    m_load->setEnabled(false);
    m_save->setEnabled(false);
}

// All rows become visible, and countChosen then enables the rows up to the current count and
// clears the rest. The rows that stay keep the predefined values as a starting point. Sorting
// moves to row 0, ascending.
void frmPrintOut::useOwnDesign() {
    m_count->setEnabled(true);
    for (const Row& r : m_rows)
        for (QWidget* w : cells(r))
            w->setVisible(true);
    countChosen();
    m_rows[0].sort->setChecked(true);
    sortRowChosen(0);
    m_load->setEnabled(true);
    m_save->setEnabled(true);
}

// The field box goes back to the first entry.
void frmPrintOut::clearRow(int i) {
    Row& r = m_rows[size_t(i)];
    r.field->setCurrentIndex(0);
    r.left->clear();
    r.width->clear();
    r.order->setCurrentIndex(0);
}

void frmPrintOut::countChosen() {
    // E.g. count box index 2 gives count 3: rows 0 to 2 are enabled, and row 3 onward is disabled
    // and cleared.
    const int count = m_count->currentIndex() + 1;
    for (int i = 0; i < ReportDesign::MaxColumns; ++i) {
        for (QWidget* w : cells(m_rows[size_t(i)]))
            w->setEnabled(i < count);
        if (i >= count)
            clearRow(i);
    }
}

void frmPrintOut::sortRowChosen(int row) {
    // Only the chosen row carries an order, Ascending. Every other order box is blanked.
    for (int i = 0; i < ReportDesign::MaxColumns; ++i)
        m_rows[size_t(i)].order->setCurrentIndex(i == row ? int(SortOrder::Ascending) : 0);
}

void frmPrintOut::sortOrderChosen(int row) {
    // Picking any entry in a row's order box blanks the other rows' boxes and moves the sort
    // button to that row. This keeps at most one order in effect.
    for (int i = 0; i < ReportDesign::MaxColumns; ++i)
        if (i != row)
            m_rows[size_t(i)].order->setCurrentIndex(0);
    m_rows[size_t(row)].sort->setChecked(true);
}

// All rows are read, including those beyond the count.
ReportDesign frmPrintOut::design() const {
    ReportDesign d;
    d.caption = m_caption->text();
    d.count = m_count->currentIndex() + 1;
    for (int i = 0; i < ReportDesign::MaxColumns; ++i) {
        const Row& r = m_rows[size_t(i)];
        d.columns[size_t(i)] = {r.field->currentText(), r.left->text(), r.width->text()};
    }
    // checkedId is -1 when no sort button is on, and max turns that into row 0.
    d.sortRow = std::max(0, m_sortGroup->checkedId());
    d.order = SortOrder(m_rows[size_t(d.sortRow)].order->currentIndex());
    return d;
}

// Printing

std::optional<Report> frmPrintOut::prepare() {
    // The design is checked before any data is touched. On a fault the user gets a warning, the
    // design tab (index 1) is shown, focus goes to the faulty row's box, and nothing is returned.
    const ReportDesign d = design();
    if (const std::optional<DesignFault> fault = checkDesign(d)) {
        Prompter::current().message(fault->message, Prompter::Icon::Warning);
        const Row& r = m_rows[size_t(fault->row)];
        m_tabs->setCurrentIndex(1);
        // Field faults focus the field box and Left faults the position box. Any other fault
        // focuses the width box.
        QWidget* box = fault->box == DesignFault::Box::Field  ? static_cast<QWidget*>(r.field)
                       : fault->box == DesignFault::Box::Left ? static_cast<QWidget*>(r.left)
                                                              : static_cast<QWidget*>(r.width);
        box->setFocus();
        return std::nullopt;
    }
    std::optional<Report> report;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor when the block ends, even by an exception. The block
        // closes before the "nothing to print" message, so that message shows with the normal
        // cursor.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        PrintOutTable table(Paths::inProgramFolder(QStringLiteral("print.dat")));
        // Emptied first, so a print that fails leaves no rows for the next.
        table.replaceRows({});
        // No list selection (-1) counts as row 0. The visible-list choice reads the main window's
        // model only when one was given; with a null model it falls back to collectionRows.
        const PrintWhat what = PrintWhat(std::max(0, m_what->currentRow()));
        const std::vector<PrintRow> rows = what == PrintWhat::VisibleList && m_list
                                               ? ReportData::listRows(*m_list, d)
                                               : ReportData::collectionRows(m_db, what, d, m_captions);
        // With no rows no report is built, and the message below is shown instead.
        if (!rows.empty())
            report = ReportData::build(table, rows, d, m_captions, QLocale());
    }
    if (!report)
        Prompter::current().message(QStringLiteral("There's nothing to print"));
    return report;
}

void frmPrintOut::printReport() {
    std::optional<Report> report;
    // An exception in prepare is reported under "PrintDataNew" and leaves report empty, so nothing
    // is shown.
    runReported(kProcedure + QStringLiteral("PrintDataNew"), [&] { report = prepare(); });
    if (!report)
        return;
    // The lambda below holds its own shared pointer. A later print that replaces m_shown therefore
    // does not free the report an open preview still paints from.
    m_shown = std::make_shared<Report>(std::move(*report));
    // The printer is made once and reused, so the settings chosen in one preview's dialogs carry
    // over to the next.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        ReportRenderer::setUpPage(*m_printer);
    }
    // The preview is a child of this dialog and deletes itself on close; the destructor removes
    // any that are still open.
    auto* preview = new QPrintPreviewDialog(m_printer.get(), this);
    preview->setObjectName(QStringLiteral("rptPrintOutNew"));
    preview->setWindowTitle(m_shown->caption);
    preview->setWindowIcon(Icons::windowIcon());
    preview->resize(880, 533);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    const std::shared_ptr<Report> shown = m_shown;
    connect(preview, &QPrintPreviewDialog::paintRequested, preview, [shown](QPrinter* p) {
        runReported(QStringLiteral("rptPrintOutNew_Paint"), [&] {
            // From and to pages are passed only when the user picked a page range; otherwise both
            // are 0.
            const bool range = p->printRange() == QPrinter::PageRange;
            ReportRenderer(*shown).print(*p, range ? p->fromPage() : 0, range ? p->toPage() : 0);
        });
    });
    // open() returns at once, so the wizard stays usable while the preview is up.
    preview->open();
}

void frmPrintOut::savePdf() {
    std::optional<Report> report;
    runReported(kProcedure + QStringLiteral("PrintDataNew"), [&] { report = prepare(); });
    if (!report)
        return;
    // The User folder is created if missing, so the save dialog can start in it.
    const QString folder = Paths::inProgramFolder(QStringLiteral("User"));
    QDir().mkpath(folder);
    QString path = Prompter::current().saveFile(QStringLiteral("Save as PDF"), folder,
                                                report->caption.trimmed() + QStringLiteral(".pdf"),
                                                {QStringLiteral("PDF files (*.pdf)")});
    if (path.trimmed().isEmpty())
        return;
    // A name without a suffix gets ".pdf", e.g. "Movies" becomes "Movies.pdf". "Movies.txt" is
    // kept as it is. The existing-file check runs on the final name.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    if (QFileInfo::exists(path) &&
        Prompter::current().ask(QStringLiteral("File exists. Do you want to replace the existing file?"),
                                Prompter::defaultTitle(), Prompter::Buttons::YesNo,
                                Prompter::Icon::Question) != Prompter::Answer::Yes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    ReportRenderer(*report).writePdf(path);
}

// Design files

QString frmPrintOut::reportsFolder() const {
    // The folder is created on each call, so the file dialogs always open in a folder that exists.
    const QString folder = Paths::inProgramFolder(QStringLiteral("Reports"));
    QDir().mkpath(folder);
    return folder;
}

void frmPrintOut::loadDesign() {
    const QString path =
        Prompter::current().openFile(QStringLiteral("Open report design"), reportsFolder(), designFilters());
    if (path.isEmpty())
        return;
    RpdContent content;
    // The file is read with the current field count. Any status other than Loaded only warns, and
    // the boxes stay as they were.
    const RpdFile::Status status = RpdFile::read(path, m_count->currentIndex() + 1, content);
    if (status != RpdFile::Status::Loaded) {
        Prompter::current().message(status == RpdFile::Status::WrongVersion
                                        ? QStringLiteral("Report design has the wrong version number")
                                        : QStringLiteral("Error in report design"),
                                    Prompter::Icon::Warning);
        return;
    }
    ReportDesign d = design();
    // The file's content is applied over the design the boxes hold now. countChosen then enables
    // the rows for the loaded count and clears those beyond it.
    RpdFile::apply(content, m_entries, d);
    m_caption->setText(d.caption);
    showDesign(d);
    countChosen();
    Prompter::current().message(QStringLiteral("Report design loaded ok"));
}

void frmPrintOut::saveDesign() {
    QString path = Prompter::current().saveFile(QStringLiteral("Save report design"), reportsFolder(),
                                                QString(), designFilters());
    if (path.trimmed().isEmpty())
        return;
    // Same suffix rule as savePdf, with ".rpd". The written design includes every row, enabled or
    // not.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".rpd");
    if (QFileInfo::exists(path) &&
        Prompter::current().ask(QStringLiteral("File exists. Do you want to replace the existing file?"),
                                Prompter::defaultTitle(), Prompter::Buttons::YesNo,
                                Prompter::Icon::Question) != Prompter::Answer::Yes)
        return;
    RpdFile::write(path, design());
    Prompter::current().message(QStringLiteral("Report design saved"));
}

} // namespace kestrova

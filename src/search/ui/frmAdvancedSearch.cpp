/*
 * Three dialogs work on one shared criteria list and database, both passed by reference and owned
 * by the caller. The main window shows the readable search string and closes through Search or
 * Exit, with m_doSearch recording which one. Its Add and Delete buttons open the Add and Remove
 * dialogs modally. Those dialogs change the shared Criterias directly, so the main window re-reads
 * it after each one returns. Most handlers run through connectReported or runReported under a
 * handler name string.
 */
#include "search/ui/frmAdvancedSearch.h"

#include "TextIds.h"
#include "store/Database.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"
#include "store/TextTable.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrova {

namespace {

// Turning off autoDefault stops a push button from becoming the dialog's Enter target when it gets
// focus, so Enter only reaches the button given setDefault.
QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The caller must keep criterias and db alive for the dialog's lifetime, because only references
// to them are stored.
frmAdvancedSearch::frmAdvancedSearch(Criterias& criterias, Database& db,
                                     const std::array<QString, 6>& captions, QWidget* parent)
    : QDialog(parent), m_criterias(criterias), m_db(db), m_captions(captions) {
    setObjectName(QStringLiteral("frmAdvancedSearch"));
    setWindowTitle(QStringLiteral("Advanced search"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Search string"), this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtSearchString"));
    m_text->setReadOnly(true);
    QFont bold = m_text->font();
    bold.setBold(true);
    m_text->setFont(bold);
    label->setBuddy(m_text);
    layout->addWidget(label);
    layout->addWidget(m_text);
    auto* row = new QHBoxLayout;
    m_add = button(QStringLiteral("&Add criterion"), "cmdAdd", this);
    auto* remove = button(QStringLiteral("&Delete criterion"), "cmdDelete", this);
    auto* resetButton = button(QStringLiteral("&Reset search string"), "cmdReset", this);
    m_search = button(QStringLiteral("&Search"), "cmdSearch", this);
    // Enter starts the search, since button() turned off autoDefault on every other button.
    m_search->setDefault(true);
    auto* exit = button(QStringLiteral("&Exit"), "cmdExit", this);
    for (QPushButton* b : {m_add, remove, resetButton, m_search, exit})
        row->addWidget(b);
    layout->addLayout(row);
    connectReported(m_add, &QPushButton::clicked, this, QStringLiteral("frmAdvancedSearch_cmdAdd_Click"),
                    &frmAdvancedSearch::addCriterion);
    connectReported(remove, &QPushButton::clicked, this, QStringLiteral("frmAdvancedSearch_cmdDelete_Click"),
                    &frmAdvancedSearch::deleteCriterion);
    connectReported(resetButton, &QPushButton::clicked, this,
                    QStringLiteral("frmAdvancedSearch_cmdReset_Click"), &frmAdvancedSearch::reset);
    // m_doSearch is set before the dialog closes, so after exec the caller can tell Search from
    // Exit even though both end the dialog.
    connect(m_search, &QPushButton::clicked, this, [this] {
        m_doSearch = true;
        QDialog::accept();
    });
    connect(exit, &QPushButton::clicked, this, [this] {
        m_doSearch = false;
        reject();
    });
    resize(560, 320);
    // Refreshing here shows any criteria left from earlier in the program's run.
    refresh();
}

// The text is rebuilt from the criteria each time. Focus goes to Add when the list is empty and to
// Search otherwise.
void frmAdvancedSearch::refresh() {
    runReported(QStringLiteral("frmAdvancedSearch_Form_Activate"), [&] {
        m_text->setPlainText(AdvancedSearch::searchString(m_criterias, m_db));
        (m_criterias.Count() == 0 ? m_add : m_search)->setFocus();
    });
}

// Refresh runs whatever the Add dialog's result was, because that dialog appends to m_criterias
// itself.
void frmAdvancedSearch::addCriterion() {
    frmAdvancedSearchAdd dialog(m_criterias, m_db, m_captions, this);
    dialog.exec();
    refresh();
}

void frmAdvancedSearch::deleteCriterion() {
    frmAdvancedSearchRemove dialog(m_criterias, m_db, this);
    dialog.exec();
    refresh();
}

// Only a Yes answer clears the list.
void frmAdvancedSearch::reset() {
    if (Prompter::current().ask(HämtaText(Txt::AreYouSureYouWantTo), Prompter::defaultTitle(),
                                Prompter::Buttons::YesNo, Prompter::Icon::Question) != Prompter::Answer::Yes)
        return;
    // Remove counts from 1, so removal runs from the last index down: with 3 criteria it calls
    // Remove(3), Remove(2), Remove(1), and no index shifts under the loop.
    for (int i = m_criterias.Count(); i >= 1; --i)
        m_criterias.Remove(i);
    refresh();
}

// m_fields keeps the unsorted list from SearchFields::all. The combo holds a sorted copy whose
// item data is each field's id.
frmAdvancedSearchAdd::frmAdvancedSearchAdd(Criterias& criterias, Database& db,
                                           const std::array<QString, 6>& captions, QWidget* parent)
    : QDialog(parent), m_criterias(criterias), m_db(db), m_fields(SearchFields::all(captions)) {
    setObjectName(QStringLiteral("frmAdvancedSearchAdd"));
    setWindowTitle(QStringLiteral("Advanced search - Add criterion"));
    auto* layout = new QVBoxLayout(this);
    auto* info = new QLabel(
        QStringLiteral("To add a criterion, fill in the boxes below and press the button 'Add criterion'."),
        this);
    info->setWordWrap(true);
    layout->addWidget(info);
    auto* form = new QFormLayout;
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("cboField"));
    m_condition = new QComboBox(this);
    m_condition->setObjectName(QStringLiteral("cboCondition"));
    m_value = new QComboBox(this);
    m_value->setObjectName(QStringLiteral("cboValue"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("txtValue"));
    m_text->setMaxLength(50);
    auto* valueStack = new QWidget(this);
    auto* stackLayout = new QHBoxLayout(valueStack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    stackLayout->addWidget(m_value);
    stackLayout->addWidget(m_text);
    // The text box starts hidden. fieldChosen shows either it or the value combo, depending on the
    // field kind.
    m_text->hide();
    form->addRow(QStringLiteral("&Field"), m_field);
    form->addRow(QStringLiteral("Con&dition"), m_condition);
    form->addRow(QStringLiteral("&Value"), valueStack);
    qobject_cast<QLabel*>(form->labelForField(valueStack))->setBuddy(m_value);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* add = button(QStringLiteral("&Add criterion"), "cmdAdd", this);
    add->setDefault(true);
    auto* cancel = button(QStringLiteral("&Cancel"), "cmdCancel", this);
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &frmAdvancedSearchAdd::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The field list sorted for display; "<Select field>" first and chosen.
    QList<SearchField> sorted = m_fields;
    // The sort is stable and ordered by caption only, so equal captions keep their relative order
    // and are still told apart by the id stored as item data.
    std::stable_sort(sorted.begin(), sorted.end(), [](const SearchField& a, const SearchField& b) {
        return a.caption.localeAwareCompare(b.caption) < 0;
    });
    // The placeholder's data is -1, which matches no field id, so chosenField returns null while
    // it is selected.
    m_field->addItem(HämtaText(Txt::SelectField), -1);
    for (const SearchField& f : sorted)
        m_field->addItem(f.caption, int(f.id));
    m_field->setCurrentIndex(0);
    // The signal is connected after the combo is filled and set, so construction does not run
    // fieldChosen, and the condition and value boxes start empty.
    connect(m_field, &QComboBox::currentIndexChanged, this, &frmAdvancedSearchAdd::fieldChosen);
}

// This reads the current item's id and finds the matching entry in m_fields. The returned pointer
// points into m_fields and stays valid while the dialog exists.
const SearchField* frmAdvancedSearchAdd::chosenField() const {
    const int id = m_field->currentData().toInt();
    for (const SearchField& f : m_fields) {
        if (int(f.id) == id)
            return &f;
    }
    return nullptr;
}

void frmAdvancedSearchAdd::fieldChosen() {
    runReported(QStringLiteral("frmAdvancedSearchAdd_cboField_Click"), [&] {
        m_condition->clear();
        m_value->clear();
        const SearchField* f = chosenField();
        if (!f)
            return;
        m_condition->addItems(SearchFields::conditions(f->kind));
        m_listMode = f->kind == SearchFieldKind::List;
        m_value->setVisible(m_listMode);
        m_text->setVisible(!m_listMode);
        m_text->clear();
        // Numeric fields start with no condition chosen, so accept refuses until the user picks
        // one. Text and list fields preselect the first entry.
        m_condition->setCurrentIndex(f->kind == SearchFieldKind::Numeric ? -1 : 0);
        if (m_listMode) {
            m_value->addItems(SearchFields::listValues(f->id, m_db));
            // No list value is preselected, so an untouched list yields an empty value and is
            // refused.
            m_value->setCurrentIndex(-1);
        }
    });
}

// Checks run in order: field chosen, a numeric movie id, condition, then a non-empty value. Each
// failure shows the message with that text id, moves focus to the widget at fault and keeps the
// dialog open.
void frmAdvancedSearchAdd::accept() {
    runReported(QStringLiteral("frmAdvancedSearchAdd_cmdAdd_Click"), [&] {
        const SearchField* f = chosenField();
        const auto refuse = [](int text, QWidget* focus) {
            Prompter::current().message(HämtaText(text), Prompter::Icon::Information);
            focus->setFocus();
        };
        if (!f) {
            refuse(252, m_field);
            return;
        }
        const QString typed = m_text->text();
        if (f->id == SearchFieldId::MovieId) {
            bool numeric = false;
            // Surrounding blanks are trimmed before parsing, so " 42 " passes, while "4a" and an
            // empty box fail.
            typed.trimmed().toLongLong(&numeric);
            if (!numeric) {
                refuse(253, m_text);
                m_text->selectAll();
                return;
            }
        }
        if (m_condition->currentIndex() < 0) {
            refuse(254, m_condition);
            return;
        }
        const QString value =
            m_listMode ? (m_value->currentIndex() < 0 ? QString() : m_value->currentText()) : typed;
        if (value.isEmpty()) {
            refuse(255, m_listMode ? static_cast<QWidget*>(m_value) : m_text);
            return;
        }
        // For actors, spoken languages and subtitles, an unknown name yields an empty stored
        // value. In that case nothing is added, but the dialog still closes as accepted.
        const QString stored = SearchFields::storedValue(f->id, value, m_db);
        if (!stored.isEmpty())
            m_criterias.Add(f->id, f->caption, SearchFields::conditionOf(m_condition->currentText()), stored);
        QDialog::accept();
    });
}

// db is used only while the dialog is built, to describe each criterion. Items are added in list
// order, so combo row i stands for criterion i+1.
frmAdvancedSearchRemove::frmAdvancedSearchRemove(Criterias& criterias, Database& db, QWidget* parent)
    : QDialog(parent), m_criterias(criterias) {
    setObjectName(QStringLiteral("frmAdvancedSearchRemove"));
    setWindowTitle(QStringLiteral("Advanced search - Remove criterion"));
    auto* layout = new QVBoxLayout(this);
    auto* info =
        new QLabel(QStringLiteral("To remove a criterion, select the criterion from the box below and press "
                                  "the button 'Remove criterion'."),
                   this);
    info->setWordWrap(true);
    layout->addWidget(info);
    auto* form = new QFormLayout;
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("cboCriteria"));
    form->addRow(QStringLiteral("&Criterion"), m_list);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* remove = button(QStringLiteral("&Remove criterion"), "cmdRemove", this);
    remove->setDefault(true);
    auto* cancel = button(QStringLiteral("&Cancel"), "cmdCancel", this);
    buttons->addStretch();
    buttons->addWidget(remove);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(remove, &QPushButton::clicked, this, &frmAdvancedSearchRemove::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    runReported(QStringLiteral("frmAdvancedSearchRemove_Form_Load"), [&] {
        for (const Criteria& c : criterias)
            m_list->addItem(AdvancedSearch::describe(c, db));
        m_list->setCurrentIndex(m_list->count() ? 0 : -1);
    });
}

// With nothing selected the click does nothing and the dialog stays open. Otherwise the 0-based
// combo index is turned into Remove's 1-based index.
void frmAdvancedSearchRemove::accept() {
    const int index = m_list->currentIndex();
    if (index < 0)
        return;
    m_criterias.Remove(index + 1);
    QDialog::accept();
}

} // namespace kestrova

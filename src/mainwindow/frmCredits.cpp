/*
 * Edits a movie's credits in a private Credits collection. The constructor fills that collection
 * from the given credits, builds and connects the controls, loads the person choices and the list,
 * and ends in the blank "new" state. Choosing a row fills the type, person and comment fields.
 * Spara adds a credit when no row is selected and otherwise rewrites the selected one, both in the
 * collection and in its row. TaBort removes one credit and Töm removes all of them. m_filling is
 * raised whenever the code itself changes the list or the fields, so the change handlers ignore
 * those changes.
 */
#include "mainwindow/frmCredits.h"

#include "mainwindow/Icons.h"
#include "mainwindow/WebPages.h"
#include "mainwindow/WindowFit.h"
#include "mainwindow/frmUnderhall.h"
#include "model/Credit.h"
#include "model/CreditedPeople.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kestrova {

namespace {

// An entry's index is also its credit type ID, stored as the combo's data. Index 0, a blank, means
// no type, and Spara refuses it.
const char* const kCreditTypes[] = {" ",
                                    "Directed by",
                                    "Produced by",
                                    "Written by",
                                    "Screenplay by",
                                    "Story by",
                                    "Screen story by",
                                    "Adaptation by",
                                    "Original music by",
                                    "Cinematography by",
                                    "Based on book by",
                                    "Character by"};

// Column order of the list. TypeID and PersonID are hidden columns that carry the IDs that
// onRowChosen reads back.
enum Column { Text, ZEMAb, IMDb, Comment, TypeID, PersonID };

} // namespace

frmCredits::frmCredits(Database& db, const Credits& credits, const QString& movieName, qint32 movieID,
                       std::function<void()> changed, QWidget* parent)
    : QDialog(parent), m_db(db), m_credits(std::make_unique<Credits>(db)), m_movieID(movieID),
      m_changed(std::move(changed)) {
    setObjectName(QStringLiteral("frmCredits"));
    setWindowIcon(Icons::windowIcon());
    // A blank or whitespace-only movie name gives the generic title.
    setWindowTitle(movieName.trimmed().isEmpty() ? QStringLiteral("Credits...")
                                                 : QStringLiteral("Credits for ") + movieName);
    // The dialog works on its own collection, filled field by field from the given credits; the
    // given collection is only read.
    for (const Credit& c : credits)
        m_credits->Add(c.ID, c.FilmNr, c.CreditTypeID, c.CreditedPeopleID, c.Comment, c.CreditTypeName,
                       c.CreditedPeopleName, c.IMDbID, c.ZEMAbID);

    connectControls(buildControls());

    runReported(QStringLiteral("frmCredits_Form_Load"), [&] {
        loadPeople();
        showList();
    });
    // Called outside runReported, so the dialog starts with no row chosen and Save and Delete
    // disabled.
    Ny();
}

// The list, the fields and the buttons in their layout; the person editor's button is returned for
// its connection.
QPushButton* frmCredits::buildControls() {
    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("lvwStd"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Credit"), QStringLiteral("ZEMAb ID"), QStringLiteral("IMDb ID"),
                             QStringLiteral("Comment"), QStringLiteral("CretID"), QStringLiteral("CrepID")});
    // Widths are in twips: 3600, 900, 800 and 2800 become 240, 60, 53 and 186 pixels, each widened
    // to its header caption if needed.
    const int widths[] = {3600, 900, 800, 2800};
    // Never narrower than the caption ("ZEMAb ID" does not fit 900 twips).
    for (int i = 0; i < 4; ++i)
        m_list->setColumnWidth(i, std::max(widths[i] / 15, m_list->header()->sectionSizeHint(i)));
    m_list->setColumnHidden(TypeID, true);
    m_list->setColumnHidden(PersonID, true);
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("cboType"));
    // Each of the 12 captions gets its own index as data, so findData on a type ID finds its
    // entry.
    for (int i = 0; i < 12; ++i)
        m_type->addItem(QString::fromLatin1(kCreditTypes[i]), i);
    m_person = new QComboBox;
    m_person->setObjectName(QStringLiteral("cboPerson"));
    m_comment = new QLineEdit;
    m_comment->setObjectName(QStringLiteral("txtComment"));
    m_comment->setMaxLength(100);
    auto* edit = new QPushButton(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("cmdEdit"));
    edit->setAutoDefault(false);
    m_imgIMDb = new QToolButton;
    m_imgIMDb->setObjectName(QStringLiteral("imgIMDb"));
    m_imgZEMAb = new QToolButton;
    m_imgZEMAb->setObjectName(QStringLiteral("imgZEMAb"));
    // The link buttons start disabled with the inactive icon. onPersonChosen enables them only
    // when the chosen person has a page.
    for (QToolButton* b : {m_imgIMDb, m_imgZEMAb}) {
        b->setAutoRaise(true);
        b->setEnabled(false);
        b->setIcon(Icons::linkIcon(false));
    }
    // m_cmd order: 0 New, 1 Save, 2 Delete, 3 Clear all, 4 Exit.
    static const char* const captions[] = {"&New", "&Save", "&Delete", "&Clear all", "&Exit"};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        m_cmd[i] = new QPushButton(QString::fromLatin1(captions[i]));
        m_cmd[i]->setObjectName(QStringLiteral("cmdStd_%1").arg(i));
        m_cmd[i]->setAutoDefault(false);
        buttons->addWidget(m_cmd[i]);
    }
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Type of credit")), 0, 0);
    fields->addWidget(m_type, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Person to credit")), 1, 0);
    auto* personRow = new QHBoxLayout;
    personRow->addWidget(m_person, 1);
    personRow->addWidget(edit);
    personRow->addWidget(m_imgIMDb);
    personRow->addWidget(m_imgZEMAb);
    fields->addLayout(personRow, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Comment")), 2, 0);
    fields->addWidget(m_comment, 2, 1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_list, 1);
    v->addLayout(fields);
    v->addLayout(buttons);
    resize(620, 420);
    WindowFit::fitTitle(*this);
    return edit;
}

void frmCredits::connectControls(QPushButton* edit) {
    // The handler skips a null item, which occurs after clear() or setCurrentItem(nullptr), and
    // skips any change made while m_filling is set.
    connectReported(m_list, &QTreeWidget::currentItemChanged, this,
                    QStringLiteral("frmCredits_lvwStd_ItemClick"), [this](QTreeWidgetItem* item) {
                        if (!m_filling && item)
                            onRowChosen(item);
                    });
    connectReported(m_person, &QComboBox::activated, this, QStringLiteral("frmCredits_cboPerson_Click"),
                    &frmCredits::onPersonChosen);
    // activated and textEdited fire only on user actions, so filling the fields from code does not
    // enable Save.
    connect(m_type, &QComboBox::activated, this, [this] { m_cmd[1]->setEnabled(true); });
    connect(m_comment, &QLineEdit::textEdited, this, [this] { m_cmd[1]->setEnabled(true); });
    connectReported(edit, &QPushButton::clicked, this, QStringLiteral("frmCredits_cmdEdit_Click"),
                    &frmCredits::editPeople);
    // Looks up the chosen person and opens its IMDb or ZEMAb page. Nothing opens if the lookup
    // fails or the page address comes back empty. Both link buttons share this lambda by copy.
    const auto personPage = [this](bool imdb) {
        CreditedPeople p(m_db);
        if (!p.Finns(m_person->currentData().toInt()))
            return;
        const QString url = imdb ? WebPages::imdbPerson(p.IMDbID) : WebPages::servicePerson(p.ZEMAbID);
        if (!url.isEmpty())
            WebPages::open(url);
    };
    connectReported(m_imgIMDb, &QToolButton::clicked, this, QStringLiteral("frmCredits_imgIMDb_Click"),
                    [personPage] { personPage(true); });
    connectReported(m_imgZEMAb, &QToolButton::clicked, this, QStringLiteral("frmCredits_imgZEMAb_Click"),
                    [personPage] { personPage(false); });
    connectReported(m_cmd[0], &QPushButton::clicked, this, QStringLiteral("frmCredits_Ny"), &frmCredits::Ny);
    connectReported(m_cmd[1], &QPushButton::clicked, this, QStringLiteral("frmCredits_Spara"),
                    &frmCredits::Spara);
    connectReported(m_cmd[2], &QPushButton::clicked, this, QStringLiteral("frmCredits_TaBort"),
                    &frmCredits::TaBort);
    connectReported(m_cmd[3], &QPushButton::clicked, this, QStringLiteral("frmCredits_Töm"),
                    &frmCredits::Töm);
    // Exit accepts without saving anything itself; the caller reads ChangesMade and takes the
    // edited credits.
    connect(m_cmd[4], &QPushButton::clicked, this, &QDialog::accept);
}

frmCredits::~frmCredits() = default;

// Hands the edited collection to the caller and puts an empty one in its place, so m_credits is
// never null. A second call returns the empty one.
std::unique_ptr<Credits> frmCredits::takeCredits() {
    auto out = std::move(m_credits);
    m_credits = std::make_unique<Credits>(m_db);
    return out;
}

// The first entry, a blank with ID 0, is the "no person" choice that Spara refuses. Each person's
// name comes from column 1 and its ID from column 0.
void frmCredits::loadPeople() {
    m_person->clear();
    m_person->addItem(QStringLiteral(" "), 0);
    const QueryResult people = CreditedPeoples(m_db).GetCreditedPeople();
    for (int r = 0; r < people.rowCount(); ++r)
        m_person->addItem(people.text(1, r), qint32(people.number(0, r)));
}

void frmCredits::showList() {
    // Rebuilding the list fires currentItemChanged. The rollback keeps m_filling raised until the
    // end of the function, even if something throws, so those signals do not refill the fields.
    const QScopedValueRollback<bool> filling(m_filling, true);
    m_list->clear();
    for (const Credit& c : *m_credits) {
        auto* item = new QTreeWidgetItem(
            m_list, {c.CreditTypeName + QStringLiteral(" ") + c.CreditedPeopleName, c.ZEMAbID, c.IMDbID,
                     c.Comment, QString::number(c.CreditTypeID), QString::number(c.CreditedPeopleID)});
        // The credit's ID is kept in column 0's user data; Spara and TaBort use it to find the
        // credit in the collection.
        item->setData(0, Qt::UserRole, c.ID);
    }
    // No row is left current, so the next Save adds a new credit.
    m_list->setCurrentItem(nullptr);
}

void frmCredits::onRowChosen(QTreeWidgetItem* item) {
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        // findData returns -1 for an ID the combo lacks, for example a person no longer listed,
        // and max(0, ...) falls back to the blank entry.
        m_type->setCurrentIndex(std::max(0, m_type->findData(item->text(TypeID).toInt())));
        m_person->setCurrentIndex(std::max(0, m_person->findData(item->text(PersonID).toInt())));
        m_comment->setText(item->text(Comment));
    }
    // Runs outside the filling scope to set the link buttons. It also enables Save, so Save is
    // disabled only after it; reversing the order would leave Save enabled for an unchanged row.
    onPersonChosen();
    m_cmd[1]->setEnabled(false);
    m_cmd[2]->setEnabled(true);
}

void frmCredits::onPersonChosen() {
    m_cmd[1]->setEnabled(true);
    CreditedPeople p(m_db);
    const bool found = p.Finns(m_person->currentData().toInt());
    // A link is enabled only when a person was found and WebPages gives a non-empty address for
    // its ID.
    const bool imdb = found && !WebPages::imdbPerson(p.IMDbID).isEmpty();
    const bool zemab = found && !WebPages::servicePerson(p.ZEMAbID).isEmpty();
    m_imgIMDb->setEnabled(imdb);
    m_imgIMDb->setIcon(Icons::linkIcon(imdb));
    m_imgZEMAb->setEnabled(zemab);
    m_imgZEMAb->setIcon(Icons::linkIcon(zemab));
}

void frmCredits::Ny() {
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        // Clearing both the current row and the selection makes the next Spara add rather than
        // overwrite.
        m_list->setCurrentItem(nullptr);
        m_list->clearSelection();
        m_type->setCurrentIndex(0);
        m_person->setCurrentIndex(0);
        m_comment->clear();
    }
    m_cmd[1]->setEnabled(false);
    m_cmd[2]->setEnabled(false);
}

void frmCredits::Spara() {
    const qint32 personID = m_person->currentData().toInt();
    const qint32 typeID = m_type->currentData().toInt();
    if (personID == 0) {
        Prompter::current().message(QStringLiteral("You must select a person to credit"));
        return;
    }
    if (typeID == 0) {
        Prompter::current().message(QStringLiteral("You must select credit type"));
        return;
    }
    CreditedPeople person(m_db);
    // The lookup's result is not checked; only the person's Name, IMDbID and ZEMAbID are copied
    // into the credit.
    person.Finns(personID);
    QTreeWidgetItem* row = m_list->currentItem();
    // A current row that is not selected counts as none, so the credit is added.
    if (row && !row->isSelected())
        row = nullptr;
    if (!row) {
        // The new credit takes its type name from the combo's caption. The list is then rebuilt
        // and the fields cleared for the next entry.
        const qint32 id = m_credits->ConsiderAvailableIDInCollection(m_credits->GetAvailableID());
        m_credits->Add(id, m_movieID, typeID, personID, m_comment->text(), m_type->currentText(), person.Name,
                       person.IMDbID, person.ZEMAbID);
        showList();
        Ny();
    } else {
        // The credit is found by its ID as a string key and changed in place. Its row's texts are
        // then set to match, instead of rebuilding the list, so the row stays current.
        Credit& c = m_credits->Item(QString::number(row->data(0, Qt::UserRole).toInt()));
        c.Comment = m_comment->text();
        c.CreditTypeID = typeID;
        c.CreditTypeName = m_type->currentText();
        c.CreditedPeopleID = personID;
        c.CreditedPeopleName = person.Name;
        c.IMDbID = person.IMDbID;
        c.ZEMAbID = person.ZEMAbID;
        row->setText(Text, c.CreditTypeName + QStringLiteral(" ") + c.CreditedPeopleName);
        row->setText(ZEMAb, c.ZEMAbID);
        row->setText(IMDb, c.IMDbID);
        row->setText(Comment, c.Comment);
        row->setText(TypeID, QString::number(typeID));
        row->setText(PersonID, QString::number(personID));
        m_cmd[1]->setEnabled(false);
    }
    // Any save marks the dialog as changed, whether it added or rewrote a credit.
    m_changesMade = true;
}

void frmCredits::TaBort() {
    QTreeWidgetItem* row = m_list->currentItem();
    // Only a selected row can be deleted.
    if (!row || !row->isSelected())
        return;
    if (Prompter::current().ask(QStringLiteral("Do you want to delete '") + row->text(0) +
                                    QStringLiteral("' ?"),
                                Prompter::defaultTitle(), Prompter::Buttons::YesNo,
                                Prompter::Icon::Question) != Prompter::Answer::Yes)
        return;
    // Removed by the credit's ID as a string key, then the list is rebuilt from the collection.
    m_credits->Remove(QString::number(row->data(0, Qt::UserRole).toInt()));
    showList();
    Ny();
    m_changesMade = true;
}

void frmCredits::Töm() {
    // A warning: the default answer is No.
    if (Prompter::current().ask(QStringLiteral("Do you want to clear all credits for this movie?"),
                                Prompter::defaultTitle(), Prompter::Buttons::YesNo,
                                Prompter::Icon::Warning) != Prompter::Answer::Yes)
        return;
    // Removes the first entry until Count() reaches zero.
    while (m_credits->Count())
        m_credits->Remove(0);
    showList();
    Ny();
    m_changesMade = true;
}

void frmCredits::editPeople() {
    // The person editor works on the same collection and starts on the chosen person. Afterwards
    // the person choices are reloaded and the collection refreshed, since names may have changed.
    // The list is rebuilt and the fields reset because the old combo entries are gone. This does
    // not set ChangesMade.
    frmUnderhall editor(m_db, frmUnderhall::CreditedPeopleKind, m_changed, this);
    editor.setCredits(m_credits.get());
    editor.setSelectedItem(m_person->currentData().toInt());
    editor.exec();
    loadPeople();
    m_credits->RefreshCollection();
    showList();
    Ny();
}

} // namespace kestrova

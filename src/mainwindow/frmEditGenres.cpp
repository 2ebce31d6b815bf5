/*
 * Edits the genre table straight in the database. The sorted list shows each genre's name with Yes
 * or No for enabled and system, and keeps the genre ID in column 0's user data. Choosing a row
 * fills the name box and the check box; a system genre shows the lock icon and its name box is
 * disabled. Spara inserts a genre when no row is selected and otherwise updates the selected one,
 * TaBort deletes one and Töm deletes all. After each successful database change m_changed is
 * called if it is set. m_filling keeps the code's own changes from counting as edits.
 */
#include "mainwindow/frmEditGenres.h"

#include "TextIds.h"
#include "mainwindow/Icons.h"
#include "mainwindow/WebPages.h"
#include "mainwindow/WindowFit.h"
#include "model/Film.h"
#include "model/Genre.h"
#include "store/Database.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"
#include "store/TextTable.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kestrova {

namespace {
// The list cells hold these exact words, and onRowChosen reads flags back by comparing with "Yes",
// so both must change together.
QString yesNo(bool b) {
    return b ? QStringLiteral("Yes") : QStringLiteral("No");
}
} // namespace

frmEditGenres::frmEditGenres(Database& db, std::function<void()> changed, QWidget* parent)
    : QDialog(parent), m_db(db), m_changed(std::move(changed)) {
    setObjectName(QStringLiteral("frmEditGenres"));
    setWindowIcon(Icons::windowIcon());
    setWindowTitle(QStringLiteral("Edit genres"));
    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("lvwStd"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({HämtaText(Txt::Name), QStringLiteral("Enabled"), QStringLiteral("System")});
    // 2400 / 15 = 160 and 1200 / 15 = 80 pixels.
    m_list->setColumnWidth(0, 2400 / 15);
    m_list->setColumnWidth(1, 1200 / 15);
    // With sorting on, a new item takes its place by name; the ID travels with the item in its
    // user data.
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("txtName"));
    m_name->setMaxLength(30);
    m_enabled = new QCheckBox(QStringLiteral("Enabled"));
    m_enabled->setObjectName(QStringLiteral("chkEnabled"));
    m_lock = new QLabel;
    m_lock->setObjectName(QStringLiteral("imgLock"));
    // A standard 16 by 16 warning icon stands for the lock; it is hidden until a system genre is
    // chosen.
    m_lock->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    m_lock->setToolTip(QStringLiteral("System genre"));
    m_lock->hide();
    static const char* const captions[] = {"&New", "&Save", "&Delete", "&Clear all", "&Exit", "&Help"};
    auto* buttons = new QHBoxLayout;
    // m_cmd order: 0 New, 1 Save, 2 Delete, 3 Clear all, 4 Exit, 5 Help.
    for (int i = 0; i < 6; ++i) {
        m_cmd[i] = new QPushButton(QString::fromLatin1(captions[i]));
        m_cmd[i]->setObjectName(QStringLiteral("cmdStd_%1").arg(i));
        m_cmd[i]->setAutoDefault(false);
        buttons->addWidget(m_cmd[i]);
    }
    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("Name")));
    fields->addWidget(m_name, 1);
    fields->addWidget(m_lock);
    fields->addWidget(m_enabled);
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_list, 1);
    v->addLayout(fields);
    v->addLayout(buttons);
    resize(420, 440);
    WindowFit::fitTitle(*this);

    connectReported(m_list, &QTreeWidget::currentItemChanged, this,
                    QStringLiteral("frmEditGenres_lvwStd_ItemClick"), [this](QTreeWidgetItem* item) {
                        if (!m_filling && item)
                            onRowChosen(item);
                    });
    // These signals fire only on user actions; onEdited also checks m_filling.
    connect(m_name, &QLineEdit::textEdited, this, [this] { onEdited(); });
    connect(m_enabled, &QCheckBox::clicked, this, [this] { onEdited(); });
    connectReported(m_cmd[0], &QPushButton::clicked, this, QStringLiteral("frmEditGenres_Ny"),
                    &frmEditGenres::Ny);
    connectReported(m_cmd[1], &QPushButton::clicked, this, QStringLiteral("frmEditGenres_Spara"),
                    &frmEditGenres::Spara);
    connectReported(m_cmd[2], &QPushButton::clicked, this, QStringLiteral("frmEditGenres_TaBort"),
                    &frmEditGenres::TaBort);
    connectReported(m_cmd[3], &QPushButton::clicked, this, QStringLiteral("frmEditGenres_Töm"),
                    &frmEditGenres::Töm);
    connect(m_cmd[4], &QPushButton::clicked, this, &QDialog::accept);
    connectReported(m_cmd[5], &QPushButton::clicked, this, QStringLiteral("frmEditGenres_Hjälp"),
                    [] { WebPages::open(WebPages::helpPage()); });
    runReported(QStringLiteral("frmEditGenres_Form_Load"), [&] { load(); });
    Ny();
}

void frmEditGenres::load() {
    const QScopedValueRollback<bool> filling(m_filling, true);
    m_list->clear();
    const QueryResult rows = Genres(m_db).GetGenres();
    for (int r = 0; r < rows.rowCount(); ++r) {
        // Columns are read by name: genName, genEnabled and genSystem, with a non-zero number
        // counting as Yes.
        auto* item = new QTreeWidgetItem(m_list, {rows.text(QStringLiteral("genName"), r),
                                                  yesNo(rows.number(QStringLiteral("genEnabled"), r) != 0),
                                                  yesNo(rows.number(QStringLiteral("genSystem"), r) != 0)});
        item->setData(0, Qt::UserRole, qint32(rows.number(QStringLiteral("genID"), r)));
    }
    m_list->setCurrentItem(nullptr);
}

void frmEditGenres::onRowChosen(QTreeWidgetItem* item) {
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        m_name->setText(item->text(0));
        m_enabled->setChecked(item->text(1) == u"Yes");
        const bool system = item->text(2) == u"Yes";
        m_lock->setVisible(system);
        // Only the name is locked for a system genre; its Enabled check box stays usable.
        m_name->setEnabled(!system);
    }
    m_cmd[0]->setEnabled(true);
    m_cmd[1]->setEnabled(false);
    m_cmd[2]->setEnabled(true);
}

void frmEditGenres::onEdited() {
    if (!m_filling)
        m_cmd[1]->setEnabled(true);
}

void frmEditGenres::Ny() {
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        m_list->setCurrentItem(nullptr);
        m_list->clearSelection();
        m_lock->hide();
        m_name->setEnabled(true);
        m_name->clear();
        m_enabled->setChecked(true);
    }
    // Focus goes to the empty name box so the next genre can be typed at once.
    m_name->setFocus();
    m_cmd[1]->setEnabled(false);
    m_cmd[2]->setEnabled(false);
}

void frmEditGenres::Spara() {
    const QString name = m_name->text().trimmed();
    QTreeWidgetItem* row = m_list->currentItem();
    // A current row that is not selected counts as none, so a new genre is inserted.
    if (row && !row->isSelected())
        row = nullptr;
    // A genre without a name could never be told apart in the pickers.
    if (name.isEmpty()) {
        Prompter::current().message(QStringLiteral("Genre must have a name"));
        m_name->setFocus();
        return;
    }
    Genre existing(m_db);
    // existing keeps the found genre's ID so an update can tell whether the name belongs to the
    // genre being edited.
    const bool taken = existing.FinnsMedNamn(name);
    Genre genre(m_db);
    if (!row) {
        if (taken) {
            Prompter::current().message(QStringLiteral("Genre already exists"));
            m_name->selectAll();
            m_name->setFocus();
            return;
        }
        // The number is taken before SaveNew, and genre.ID is then stored in the new item's user
        // data.
        genre.GetNextAvailableNumber();
        genre.Name = name;
        genre.Enabled = m_enabled->isChecked();
        genre.SaveNew();
        // The new item is added while filling, then the list is left with no current row and the
        // name cleared. The Enabled box keeps its state.
        const QScopedValueRollback<bool> filling(m_filling, true);
        auto* item = new QTreeWidgetItem(m_list, {name, yesNo(genre.Enabled), yesNo(false)});
        item->setData(0, Qt::UserRole, genre.ID);
        m_list->scrollToItem(item);
        m_list->setCurrentItem(nullptr);
        m_list->clearSelection();
        m_name->clear();
    } else {
        const qint32 id = row->data(0, Qt::UserRole).toInt();
        // Any change to a genre that a movie uses is refused here, whatever was edited.
        if (Film(m_db).FinnsFilmMedGenre(id)) {
            Prompter::current().message(
                QStringLiteral("You can not disable a genre that is added to a movie"));
            return;
        }
        // Two genres of one name could not be told apart.
        if (taken && existing.ID != id) {
            Prompter::current().message(QStringLiteral("Genre already exists"));
            m_name->selectAll();
            m_name->setFocus();
            return;
        }
        // The genre is reloaded by ID. A system genre keeps its stored name whatever the box
        // holds.
        genre.Finns(id);
        if (!genre.System)
            genre.Name = name;
        genre.Enabled = m_enabled->isChecked();
        genre.Update();
        {
            const QScopedValueRollback<bool> filling(m_filling, true);
            // The row is updated in place and stays current, so the next Save updates the same
            // genre.
            row->setText(0, genre.Name);
            row->setText(1, yesNo(genre.Enabled));
            m_list->setCurrentItem(row);
        }
        m_list->setFocus();
    }
    // Called after both an insert and an update.
    if (m_changed)
        m_changed();
    m_cmd[3]->setEnabled(true);
    m_cmd[1]->setEnabled(false);
    m_cmd[2]->setEnabled(true);
    m_cmd[0]->setEnabled(true);
}

void frmEditGenres::TaBort() {
    QTreeWidgetItem* row = m_list->currentItem();
    // Only a selected row can be deleted.
    if (!row || !row->isSelected())
        return;
    Genre genre(m_db);
    // A genre no longer in the database is left alone, and its row stays in the list.
    if (!genre.Finns(row->data(0, Qt::UserRole).toInt()))
        return;
    if (genre.System) {
        Prompter::current().message(QStringLiteral("You can not remove a system genre"));
        return;
    }
    if (Film(m_db).FinnsFilmMedGenre(genre.ID)) {
        Prompter::current().message(QStringLiteral("You can not remove genres added to a movie"));
        return;
    }
    genre.Remove();
    if (m_changed)
        m_changed();
    // Deleting the item also takes it out of the tree.
    delete row;
    Ny();
}

void frmEditGenres::Töm() {
    if (Prompter::current().ask(
            QStringLiteral("You are about to remove all user-defined genres\nDo you want to continue?"),
            Prompter::defaultTitle(), Prompter::Buttons::YesNo,
            Prompter::Icon::Warning) != Prompter::Answer::Yes)
        return;
    // The query looks for any MovieGenre row whose genre is not a system genre; a valid scalar
    // means such a row came back.
    const bool used = m_db.scalar(QStringLiteral("SELECT TOP 1 mgID FROM MovieGenre LEFT JOIN Genre "
                                                 "ON MovieGenre.mgGenreID=Genre.genID WHERE genSystem=0"))
                          .isValid();
    if (used) {
        Prompter::current().message(
            QStringLiteral("You must first remove all user-defined genres from your movies."));
        return;
    }
    // After deleting, the list is reloaded from the database, not edited item by item.
    Genres(m_db).DeleteAllGenres();
    if (m_changed)
        m_changed();
    load();
    Ny();
}

} // namespace kestrova

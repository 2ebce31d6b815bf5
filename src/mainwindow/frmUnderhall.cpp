/*
 * Implements the maintenance dialog for one kind of name list: a plain lookup table, the actors,
 * or the people to credit. The kind is clamped to 1..13 and picks a KindInfo row holding captions,
 * messages, the lookup table and the movie column linked to it. Ladda fills the list and stores
 * each row's id under Qt::UserRole. Choosing a row copies it into the fields. Saving sends the
 * fields to one of three per-kind savers, then showSaved updates the list in place. Delete refuses
 * rows that movies still use, and Clear all empties the table and its links in one transaction.
 * m_filling is raised whenever the code itself changes the list or the fields, so the handlers do
 * not treat those changes as user edits. m_changed is called after each database change.
 */
#include "mainwindow/frmUnderhall.h"

#include "TextIds.h"
#include "mainwindow/Icons.h"
#include "mainwindow/WebPages.h"
#include "mainwindow/WindowFit.h"
#include "mainwindow/clsToolTipFactory.h"
#include "model/Actor.h"
#include "model/Credit.h"
#include "model/CreditedPeople.h"
#include "model/Film.h"
#include "model/LookupRecord.h"
#include "store/Database.h"
#include "store/Felrapport.h"
#include "store/Prompter.h"
#include "store/TextTable.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kestrova {

namespace {

using Icon = Prompter::Icon;

// Each text field pairs a HämtaText number with a literal that is used when the number is -1.
struct KindInfo {
    int caption;             // text number, or -1 for the literal
    const char* captionText; // when caption is -1
    int column;
    const char* columnText;
    const char* duplicate;
    int inUse;
    const char* inUseText;
    int clear;
    const LookupTable* table; // kinds with a plain lookup table
    const char* link;         // the movie column that links the table, or nullptr
};

const KindInfo& info(int kind) {
    // Kind n is row n - 1. Rows 1 to 7 and 9 to 12 have a lookup table, while the actor row and
    // the credited-people row have none.
    static const KindInfo kinds[] = {
        {36, nullptr, 306, nullptr, "Person already listed in database", 193, nullptr, 229,
         &LookupTables::Personer, "MovPerID"},
        {31, nullptr, 113, nullptr, "Subtitle already listed in database", 194, nullptr, 230,
         &LookupTables::Undertexter, nullptr},
        {34, nullptr, 311, nullptr, "Tape type already listed in database", 195, nullptr, 231,
         &LookupTables::Bandtyper, "MovBatID"},
        {35, nullptr, 312, nullptr, "Tape length already listed in database", 196, nullptr, 232,
         &LookupTables::Bandlangder, "MovBalID"},
        {30, nullptr, 191, nullptr, "Writer already listed in database", 197, nullptr, 233,
         &LookupTables::Forfattare, "MovFofID"},
        {32, nullptr, 114, nullptr, "Rating already listed in database", 198, nullptr, 234,
         &LookupTables::Aldersgranser, "MovAlgID"},
        {33, nullptr, 44, nullptr, "Dubbing already listed in database", 199, nullptr, 235,
         &LookupTables::Dubbningar, "MovDubID"},
        {47, nullptr, -1, "Actor/Actress", "Actor already listed in database", 200, nullptr, 236, nullptr,
         nullptr},
        {48, nullptr, 118, nullptr, "Media already listed in database", 201, nullptr, 237,
         &LookupTables::Media, "MovMedID"},
        {49, nullptr, 313, nullptr, "Region already listed in database", 202, nullptr, 238,
         &LookupTables::Regioner, "MovRegID"},
        {50, nullptr, 115, nullptr, "Picture format already listed in database", 203, nullptr, 239,
         &LookupTables::Bildformat, "MovBifID"},
        {51, nullptr, 211, nullptr, "Sound format already listed in database", 204, nullptr, 240,
         &LookupTables::Ljudformat, "MovLjfID"},
        {-1, "People to credit", -1, "Person to credit", "Person already listed", -1,
         "You can't delete people credited on a movie.", -1, nullptr, nullptr},
    };
    // There is no range check here; the constructor's clamp is what keeps kind within 1..13.
    return kinds[kind - 1];
}

QString text(int number, const char* literal) {
    // Example: text(36, nullptr) looks up text 36, while text(-1, "People to credit") returns the
    // literal.
    return number >= 0 ? HämtaText(number) : QString::fromUtf8(literal);
}

// A row of any plain lookup table.
struct Record : LookupRecord {
    Record(Database& db, const LookupTable& t) : LookupRecord(db, t) {}
};

bool allDigits(const QString& s) {
    // Only ASCII 0 to 9 count as digits, and an empty string is rejected.
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The link table rows and movie links that point at a row of each kind; Clear all drops them with
// the rows so a later row with a reused key never inherits a cleared one's movies.
void clearLinks(Database& db, int kind) {
    // Subtitles, Languages and Actors keep their movie links in row tables, which are emptied
    // whole. Languages also resets the movie's dubbing column.
    switch (kind) {
    case frmUnderhall::Subtitles:
        db.execute(QStringLiteral("DELETE FROM UndertexterRad"));
        break;
    case frmUnderhall::Languages:
        db.execute(QStringLiteral("DELETE FROM DubbningarRad"));
        db.execute(QStringLiteral("UPDATE Filmer SET MovDubID=0"));
        break;
    case frmUnderhall::Actors:
        db.execute(QStringLiteral("DELETE FROM SkadespelareRad"));
        break;
    default:
        if (const char* link = info(kind).link)
            db.execute(QStringLiteral("UPDATE Filmer SET %1=0").arg(QLatin1String(link)));
        break;
    }
}

} // namespace

frmUnderhall::frmUnderhall(Database& db, int kind, std::function<void()> changed, QWidget* parent)
    : QDialog(parent), m_db(db), m_kind(std::clamp(kind, 1, 13)), m_changed(std::move(changed)) {
    setObjectName(QStringLiteral("frmUnderhåll"));
    setWindowIcon(Icons::windowIcon());
    const KindInfo& k = info(m_kind);
    setWindowTitle(text(k.caption, k.captionText));

    // The widgets are built before layOut places them, and connectControls runs last because it
    // needs every widget to exist.
    buildFields();
    buildList();
    layOut(buildButtons());
    connectControls();

    // A failed load is reported, but the dialog still opens with whatever rows were added.
    runReported(QStringLiteral("frmEdit_Form_Load"), [&] { Ladda(); });
    // New, Save and Delete stay off until a row is chosen or a field is edited.
    m_cmd[0]->setEnabled(false);
    m_cmd[1]->setEnabled(false);
    m_cmd[2]->setEnabled(false);
    m_name->setFocus();
}

void frmUnderhall::buildFields() {
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("txtStd_0"));
    // Credited people may have names of up to 100 characters; every other kind allows 50.
    m_name->setMaxLength(m_kind == CreditedPeopleKind ? 100 : 50);
    // These widgets are parented to the dialog directly, so they are deleted with it even when
    // layOut leaves them out of the layout.
    m_imdb = new QLineEdit(this); // owned by the window even where a kind does not lay it out
    m_imdb->setObjectName(QStringLiteral("txtStd_1"));
    m_imdb->setMaxLength(10);
    m_zemab = new QLineEdit(this);
    m_zemab->setObjectName(QStringLiteral("txtStd_2"));
    m_zemab->setMaxLength(10);
    m_imgIMDb = new QToolButton(this);
    m_imgIMDb->setObjectName(QStringLiteral("imgIMDb"));
    m_imgZEMAb = new QToolButton(this);
    m_imgZEMAb->setObjectName(QStringLiteral("imgZEMAb"));
    for (QToolButton* b : {m_imgIMDb, m_imgZEMAb}) {
        b->setAutoRaise(true);
        b->setEnabled(false);
        b->setIcon(Icons::linkIcon(false));
    }
    m_imgIMDb->setToolTip(QStringLiteral("IMDb"));
    m_imgZEMAb->setToolTip(QStringLiteral("ZEMAb"));
    m_importance = new QComboBox(this);
    m_importance->setObjectName(QStringLiteral("cboStd_0"));
    // The item index equals the importance, so currentIndex() is read back as the value.
    for (int i = 0; i <= 9; ++i)
        m_importance->addItem(QString::number(i), i);
    clsToolTipFactory tips;
    tips.setScheme(clsToolTipFactory::Scheme::Standard);
    tips.AssignToolTip(m_importance,
                       QStringLiteral("Importance.\r\nHigher value gives a higher importance.\r\n"
                                      "Importance controls the sorting in your movie cast list."));
}

void frmUnderhall::buildList() {
    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("lvwStd"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSortingEnabled(true);
    const KindInfo& k = info(m_kind);
    const QString column = text(k.column, k.columnText);
    // The column order matters: onRowChosen and showSaved read and write ZEMAb in column 1 and
    // IMDb in column 2, and actors keep importance in column 3.
    if (hasIds()) {
        QStringList headers{column, QStringLiteral("ZEMAb"), QStringLiteral("IMDb")};
        if (m_kind == Actors)
            headers << QStringLiteral("Imp");
        m_list->setHeaderLabels(headers);
        m_list->setColumnWidth(0, 160);
        m_list->setColumnWidth(1, 60);
        m_list->setColumnWidth(2, 60);
    } else {
        m_list->setHeaderLabels({column});
    }
    m_list->sortByColumn(0, Qt::AscendingOrder);
}

QHBoxLayout* frmUnderhall::buildButtons() {
    static const char* const captions[] = {"&New", "&Save", "&Delete", "&Clear all", "OK", "&Help"};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        m_cmd[i] = new QPushButton(QString::fromLatin1(captions[i]));
        m_cmd[i]->setObjectName(QStringLiteral("cmdStd_%1").arg(i));
        m_cmd[i]->setAutoDefault(false);
        buttons->addWidget(m_cmd[i]);
    }
    // Only OK is a default button. Enter for Save is handled in keyPressEvent instead.
    m_cmd[4]->setDefault(true);
    return buttons;
}

void frmUnderhall::layOut(QHBoxLayout* buttons) {
    auto* fields = new QGridLayout;
    auto* nameLabel =
        new QLabel(HämtaText(Txt::Name).isEmpty() ? QStringLiteral("Name") : HämtaText(Txt::Name));
    nameLabel->setBuddy(m_name);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(m_name, 0, 1, 1, 3);
    if (hasIds()) {
        fields->addWidget(new QLabel(QStringLiteral("IMDb")), 1, 0);
        fields->addWidget(m_imdb, 1, 1);
        fields->addWidget(m_imgIMDb, 1, 2);
        fields->addWidget(new QLabel(QStringLiteral("ZEMAb")), 2, 0);
        fields->addWidget(m_zemab, 2, 1);
        fields->addWidget(m_imgZEMAb, 2, 2);
        if (m_kind == Actors) {
            fields->addWidget(new QLabel(QStringLiteral("Importance")), 3, 0);
            fields->addWidget(m_importance, 3, 1);
        }
    }
    for (QWidget* w : {static_cast<QWidget*>(m_imdb), static_cast<QWidget*>(m_zemab),
                       static_cast<QWidget*>(m_imgIMDb), static_cast<QWidget*>(m_imgZEMAb)})
        w->setVisible(hasIds());
    m_importance->setVisible(m_kind == Actors);
    auto* v = new QVBoxLayout(this);
    v->addLayout(fields);
    v->addWidget(m_list, 1);
    v->addLayout(buttons);
    resize(hasIds() ? 480 : 360, 420);
    WindowFit::fitTitle(*this);
}

void frmUnderhall::connectControls() {
    // textEdited fires only when the user types, not on setText. textChanged fires for both, so
    // the link buttons also follow the values filled in from a chosen row.
    connect(m_name, &QLineEdit::textEdited, this, [this] { onEdited(); });
    connect(m_imdb, &QLineEdit::textEdited, this, [this] { onEdited(); });
    connect(m_zemab, &QLineEdit::textEdited, this, [this] { onEdited(); });
    connect(m_imdb, &QLineEdit::textChanged, this, [this] { updatePictures(); });
    connect(m_zemab, &QLineEdit::textChanged, this, [this] { updatePictures(); });
    connect(m_importance, &QComboBox::activated, this, [this] { onEdited(); });
    // The handler is skipped while the code itself moves the current item, and when the list is
    // cleared and the item is null.
    const auto chosen = [this](QTreeWidgetItem* item) {
        if (!m_filling && item)
            onRowChosen(item);
    };
    connectReported(m_list, &QTreeWidget::currentItemChanged, this,
                    QStringLiteral("frmEdit_lvwStd_ItemClick"), chosen);
    // Handling itemClicked as well means that clicking the row that is already current reloads its
    // values into the fields.
    connectReported(m_list, &QTreeWidget::itemClicked, this, QStringLiteral("frmEdit_lvwStd_Click"), chosen);
    connectReported(m_imgIMDb, &QToolButton::clicked, this, QStringLiteral("frmEdit_imgIMDb_Click"), [this] {
        // A leading or embedded "tt" is stripped, and nothing opens when the service returns an
        // empty address.
        const QString url = WebPages::imdbPerson(m_imdb->text().trimmed().remove(QStringLiteral("tt")));
        if (!url.isEmpty())
            WebPages::open(url);
    });
    connectReported(m_imgZEMAb, &QToolButton::clicked, this, QStringLiteral("frmEdit_imgZEMAb_Click"),
                    [this] {
                        const QString url = WebPages::servicePerson(m_zemab->text().trimmed());
                        if (!url.isEmpty())
                            WebPages::open(url);
                    });
    connectReported(m_cmd[0], &QPushButton::clicked, this, QStringLiteral("frmEdit_Ny"), &frmUnderhall::Ny);
    connectReported(m_cmd[1], &QPushButton::clicked, this, QStringLiteral("frmEdit_Spara"),
                    &frmUnderhall::Spara);
    connectReported(m_cmd[2], &QPushButton::clicked, this, QStringLiteral("frmEdit_TaBort"),
                    &frmUnderhall::TaBort);
    connectReported(m_cmd[3], &QPushButton::clicked, this, QStringLiteral("frmEdit_Töm"), &frmUnderhall::Töm);
    connect(m_cmd[4], &QPushButton::clicked, this, [this] {
        // With m_hideOnly set, the dialog is only hidden, so the caller can show it again without
        // building it anew.
        if (m_hideOnly)
            hide();
        else
            accept();
    });
    connectReported(m_cmd[5], &QPushButton::clicked, this, QStringLiteral("frmEdit_Hjälp"),
                    [] { WebPages::open(WebPages::helpPage()); });
}

frmUnderhall::~frmUnderhall() = default;

void frmUnderhall::keyPressEvent(QKeyEvent* event) {
    // Enter counts only without modifiers; the keypad flag is ignored. When Save is off or the
    // name is blank, the key falls through to the dialog and its default OK button.
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && m_cmd[1]->isEnabled() && !m_name->text().trimmed().isEmpty()) {
        m_cmd[1]->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmUnderhall::markChanged() {
    // The callback may be empty.
    if (m_changed)
        m_changed();
}

// The id is stored even when no row matches; an id of 0 never matches a row.
void frmUnderhall::setSelectedItem(qint32 id) {
    m_selectedItem = id;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (id && item->data(0, Qt::UserRole).toInt() == id) {
            {
                const QScopedValueRollback<bool> filling(m_filling, true);
                // The current item is moved under m_filling so the connected handler stays out,
                // and onRowChosen is then called exactly once, directly.
                m_list->setCurrentItem(item);
            }
            onRowChosen(item);
            m_name->setCursorPosition(int(m_name->text().size()));
            m_cmd[0]->setEnabled(true);
            m_cmd[2]->setEnabled(true);
            return;
        }
    }
}

void frmUnderhall::Ladda() {
    // m_filling keeps the currentItemChanged signals fired by clear and insertion from filling the
    // fields.
    const QScopedValueRollback<bool> filling(m_filling, true);
    m_list->clear();
    if (m_kind == Actors) {
        kestrova::Actors actors(m_db);
        const QueryResult r = actors.HämtaSkådespelarna();
        for (int i = 0; i < r.rowCount(); ++i) {
            // For actors, query column 0 is the name, 1 the id, 2 the IMDb ID and 3 the
            // importance. The ZEMAb column is left empty.
            auto* item = new QTreeWidgetItem(m_list, {r.text(0, i), QString(), r.text(2, i), r.text(3, i)});
            item->setData(0, Qt::UserRole, qint32(r.number(1, i)));
        }
    } else if (m_kind == CreditedPeopleKind) {
        CreditedPeoples people(m_db);
        const QueryResult r = people.GetCreditedPeople();
        for (int i = 0; i < r.rowCount(); ++i) {
            // Credited people come with the id in query column 0, the name in 1, IMDb in 2 and
            // ZEMAb in 3, placed in the list as name, ZEMAb, IMDb.
            auto* item = new QTreeWidgetItem(m_list, {r.text(1, i), r.text(3, i), r.text(2, i)});
            item->setData(0, Qt::UserRole, qint32(r.number(0, i)));
        }
    } else {
        const LookupTable& t = *info(m_kind).table;
        const QueryResult r = lookupReadAll(m_db, t);
        for (int i = 0; i < r.rowCount(); ++i) {
            auto* item = new QTreeWidgetItem(m_list, {r.text(t.name, i)});
            item->setData(0, Qt::UserRole, qint32(r.number(t.id, i)));
        }
    }
    // No row is current after a load, so a Delete press finds nothing.
    m_list->setCurrentItem(nullptr);
    m_list->clearSelection();
}

void frmUnderhall::lockName(bool locked) {
    m_name->setReadOnly(locked);
    m_name->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
    QPalette p = m_name->palette();
    // A locked name gets the window background colour, so it reads as not editable.
    p.setColor(QPalette::Base, locked ? palette().color(QPalette::Window) : palette().color(QPalette::Base));
    m_name->setPalette(p);
}

void frmUnderhall::onRowChosen(QTreeWidgetItem* item) {
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        m_cmd[0]->setEnabled(true);
        m_cmd[1]->setEnabled(false);
        m_name->setText(item->text(0));
        if (hasIds()) {
            m_zemab->setText(item->text(1));
            m_imdb->setText(item->text(2));
        }
        if (m_kind == Actors)
            m_importance->setCurrentIndex(std::clamp(item->text(3).toInt(), 0, 9));
    }
    lockName(false);
    // For these kinds, the table marks built-in rows as System: their name is locked and they
    // cannot be deleted. A name that is not found in the table also disables Delete.
    if (m_kind >= MediaKind && m_kind <= AudioFormats) {
        Record record(m_db, *info(m_kind).table);
        if (record.Finns(item->text(0))) {
            lockName(record.System);
            m_cmd[2]->setEnabled(!record.System);
        } else {
            m_cmd[2]->setEnabled(false);
        }
    } else {
        if (m_kind == CreditedPeopleKind)
            m_latestAddition = item->data(0, Qt::UserRole).toInt();
        m_cmd[2]->setEnabled(true);
    }
}

void frmUnderhall::onEdited() {
    if (!m_filling)
        m_cmd[1]->setEnabled(true);
}

void frmUnderhall::updatePictures() {
    // The link buttons turn on only for exactly 7 ASCII digits: "0012345" qualifies, but "12345"
    // and "tt0012345" do not.
    const auto seven = [](const QString& t) { return t.size() == 7 && allDigits(t); };
    const bool imdb = seven(m_imdb->text());
    const bool zemab = seven(m_zemab->text());
    m_imgIMDb->setEnabled(imdb);
    m_imgIMDb->setIcon(Icons::linkIcon(imdb));
    m_imgZEMAb->setEnabled(zemab);
    m_imgZEMAb->setIcon(Icons::linkIcon(zemab));
}

void frmUnderhall::Ny() {
    m_cmd[1]->setEnabled(false);
    m_cmd[2]->setEnabled(false);
    // Clearing the current row means the next save counts as a new row, because Spara treats no
    // selected row as an addition.
    m_list->setCurrentItem(nullptr);
    m_list->clearSelection();
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        m_name->clear();
        m_imdb->clear();
        m_zemab->clear();
    }
    lockName(false);
    m_name->setFocus();
}

bool frmUnderhall::checkIMDb() {
    const QString imdb = m_imdb->text().trimmed();
    // The trimmed text is written back, so the savers read the same value that was checked.
    m_imdb->setText(imdb);
    if (imdb.isEmpty())
        return true;
    // Examples: "12a4567" fails as not numeric, "12345" fails as too short, and "12345678" passes.
    const QString problem = !allDigits(imdb)  ? QStringLiteral("IMDb ID must be numeric")
                            : imdb.size() < 7 ? QStringLiteral("Invalid IMDb ID length")
                                              : QString();
    if (problem.isEmpty())
        return true;
    Prompter::current().message(problem);
    m_imdb->setFocus();
    return false;
}

void frmUnderhall::Spara() {
    const QString name = m_name->text().trimmed();
    // The comma check runs on the trimmed name before the empty check.
    if (name.contains(u',')) {
        Prompter::current().message(
            QStringLiteral("Names may not contain comma signs (,).\nIf this movie has several "
                           "credits with the same type, add each name individually."));
        return;
    }
    // A blank name would add a row nobody can see or choose.
    if (name.isEmpty()) {
        m_name->setFocus();
        return;
    }
    QTreeWidgetItem* row = m_list->currentItem();
    // A current item that is no longer selected, as after clearSelection, counts as no row, and
    // the save adds a new one.
    if (row && !row->isSelected())
        row = nullptr;
    const qint32 chosen = row ? row->data(0, Qt::UserRole).toInt() : 0;
    // Each saver returns nullopt after showing its own message, and then nothing is marked
    // changed.
    const std::optional<qint32> id = m_kind == Actors               ? saveActor(row, name, chosen)
                                     : m_kind == CreditedPeopleKind ? saveCreditedPerson(row, name, chosen)
                                                                    : saveRecord(row, name, chosen);
    if (!id)
        return;
    markChanged();
    showSaved(row, name, *id);
}

void frmUnderhall::sayDuplicate() {
    Prompter::current().message(QString::fromUtf8(info(m_kind).duplicate));
    m_name->setFocus();
}

std::optional<qint32> frmUnderhall::saveActor(QTreeWidgetItem* row, const QString& name, qint32 id) {
    if (!checkIMDb())
        return std::nullopt;
    Actor actor(m_db);
    actor.IMDbID = m_imdb->text();
    actor.Importance = m_importance->currentIndex();
    actor.ActNyttNamn = name;
    if (row) {
        // An edited actor is checked for duplicates only when its name changed. ActNamn carries
        // the old name and ActNyttNamn the new one.
        if (row->text(0) != name && actor.Finns(name)) {
            sayDuplicate();
            return std::nullopt;
        }
        actor.ActNamn = row->text(0);
        actor.IMDbID = m_imdb->text();
        actor.Importance = m_importance->currentIndex();
        actor.Ny = false;
    } else {
        if (actor.Finns(name)) {
            sayDuplicate();
            return std::nullopt;
        }
        actor.IMDbID = m_imdb->text();
        actor.Importance = m_importance->currentIndex();
        // A new actor gets the next free number, which is returned so showSaved can store it in
        // the new row.
        id = actor.GetNextAvailableNumber();
        actor.Ny = true;
    }
    actor.Save();
    return id;
}

std::optional<qint32> frmUnderhall::saveCreditedPerson(QTreeWidgetItem* row, const QString& name, qint32 id) {
    if (!checkIMDb())
        return std::nullopt;
    CreditedPeople person(m_db);
    if (!row) {
        if (person.FinnsMedNamn(name)) {
            sayDuplicate();
            return std::nullopt;
        }
        id = person.GetAvailableID();
        // Insert takes ZEMAb before IMDb, while Update below takes IMDb before ZEMAb. Only
        // additions set m_latestAddition here.
        person.Insert(id, name, m_zemab->text().trimmed(), m_imdb->text());
        m_latestAddition = id;
    } else {
        person.Update(id, name, m_imdb->text(), m_zemab->text().trimmed());
    }
    return id;
}

std::optional<qint32> frmUnderhall::saveRecord(QTreeWidgetItem* row, const QString& name, qint32 id) {
    Record record(m_db, *info(m_kind).table);
    // The name is checked against the table for new rows and edited rows alike.
    if (record.Finns(name)) {
        sayDuplicate();
        return std::nullopt;
    }
    record.NyttNamn = name;
    if (row) {
        // Namn is the current name that Save looks up, and NyttNamn is the name it writes.
        record.Namn = row->text(0);
        record.Ny = false;
    } else {
        record.Ny = true;
        id = record.GetNextAvailableNumber();
    }
    record.Save();
    return id;
}

// The list after a save: a new row at the end with the form emptied for the next, or the edited row
// chosen again.
void frmUnderhall::showSaved(QTreeWidgetItem* row, const QString& name, qint32 id) {
    {
        // The list changes run under m_filling so the moves of the current item do not refill the
        // fields.
        const QScopedValueRollback<bool> filling(m_filling, true);
        const bool added = !row;
        if (added) {
            row = new QTreeWidgetItem(m_list);
            row->setData(0, Qt::UserRole, id);
        }
        row->setText(0, name);
        if (hasIds()) {
            // IMDb goes in column 2 and ZEMAb in column 1, matching the headers built in
            // buildList.
            row->setText(2, m_imdb->text());
            row->setText(1, m_zemab->text().trimmed());
        }
        if (m_kind == Actors)
            row->setText(3, QString::number(m_importance->currentIndex()));
        m_list->scrollToItem(row);
        // After an addition, the row is left unselected and the name is cleared for the next
        // entry. An edited row stays current and the list takes focus.
        if (added) {
            m_list->setCurrentItem(nullptr);
            m_list->clearSelection();
            m_name->clear();
            m_imdb->clear();
            m_name->setFocus();
        } else {
            m_list->setCurrentItem(row);
            m_list->setFocus();
        }
    }
    m_cmd[3]->setEnabled(true);
    m_cmd[0]->setEnabled(true);
    m_cmd[2]->setEnabled(true);
    // Save turns off until the next edit.
    m_cmd[1]->setEnabled(false);
}

bool frmUnderhall::inUse(qint32 id, const QString& name) {
    Film film(m_db);
    switch (m_kind) {
    case Subtitles:
        // Subtitles have no movie column and are checked only through their row table.
        return film.FinnsFilmMedUndertext(id);
    case Actors: {
        Actor actor(m_db);
        // The actor's name is first resolved to ActID, and an unknown name counts as not in use.
        return actor.Finns(name) && film.FinnsFilmMedSkådespelare(actor.ActID);
    }
    case Languages:
        // A language is in use either as a movie's dubbing value or as one of its spoken
        // languages.
        return film.FinnsFilmMedID(QStringLiteral("MovDubID"), QString::number(id)) ||
               film.FinnsFilmMedSpråk(id);
    case CreditedPeopleKind: {
        CreditedPeople person(m_db);
        if (person.IsCreditedPersonUsed(id))
            return true;
        // Besides the database, the credits held in m_credits are checked when that list is set.
        if (m_credits) {
            for (const Credit& c : *m_credits)
                if (c.CreditedPeopleID == id)
                    return true;
        }
        return false;
    }
    default:
        // The other kinds are checked by the movie column named in their KindInfo link.
        return film.FinnsFilmMedID(QString::fromLatin1(info(m_kind).link), QString::number(id));
    }
}

void frmUnderhall::TaBort() {
    QTreeWidgetItem* row = m_list->currentItem();
    if (!row || !row->isSelected())
        return;
    const QString name = row->text(0);
    qint32 id = row->data(0, Qt::UserRole).toInt();
    const KindInfo& k = info(m_kind);
    if (k.table) {
        Record record(m_db, *k.table);
        if (!record.Finns(name))
            return;
        // For table kinds, the id is taken from the table row found by name rather than from the
        // list.
        id = record.ID;
    }
    if (inUse(id, name)) {
        // For credited people, this is the literal from the table, because their text number is
        // -1.
        Prompter::current().message(text(k.inUse, k.inUseText));
        return;
    }
    if (m_kind == Actors) {
        Actor actor(m_db);
        actor.ActNamn = name;
        actor.Remove();
    } else if (m_kind == CreditedPeopleKind) {
        CreditedPeople(m_db).Delete(id);
    } else {
        Record record(m_db, *k.table);
        record.Namn = name;
        record.Remove();
    }
    markChanged();
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        // Deleting the item removes it from the tree. m_filling keeps the resulting change of
        // current row from refilling the fields.
        delete row;
        m_list->setCurrentItem(nullptr);
        m_list->clearSelection();
        m_name->clear();
        m_imdb->clear();
    }
    m_cmd[2]->setEnabled(false);
    m_name->setFocus();
}

void frmUnderhall::Töm() {
    // For credited people, only those not in use are removed. Every other kind loses its whole
    // table and its links.
    const QString question = m_kind == CreditedPeopleKind
                                 ? QStringLiteral("You're about to remove all people without credit.")
                                 : HämtaText(info(m_kind).clear);
    if (Prompter::current().ask(question + QStringLiteral("\n") + HämtaText(Txt::DoYouWantToContinue),
                                Prompter::defaultTitle(), Prompter::Buttons::YesNo,
                                Icon::Warning) != Prompter::Answer::Yes)
        return;
    {
        // All deletes run inside one transaction that is committed after the last one.
        Transaction tx(m_db);
        if (m_kind == CreditedPeopleKind) {
            CreditedPeople person(m_db);
            for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
                const qint32 id = m_list->topLevelItem(i)->data(0, Qt::UserRole).toInt();
                // The name is not needed here, because the credited-people check uses only the id.
                if (!inUse(id, QString()))
                    person.Delete(id);
            }
        } else {
            clearLinks(m_db, m_kind);
            if (m_kind == Actors)
                kestrova::Actors(m_db).TömSkådespelare();
            else
                lookupClearTable(m_db, *info(m_kind).table);
        }
        tx.commit();
    }
    markChanged();
    // The list is reloaded from the database, since for credited people the rows still in use
    // remain.
    Ladda();
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        m_name->clear();
        m_imdb->clear();
        m_zemab->clear();
    }
    m_cmd[0]->setEnabled(true);
    m_cmd[1]->setEnabled(false);
    m_cmd[2]->setEnabled(false);
    m_name->setFocus();
}

} // namespace kestrova

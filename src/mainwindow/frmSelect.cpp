/*
 * Runs a picker dialog for one of three lists: cast, subtitles or spoken languages. In add mode,
 * load lists every entry from the database and preselects those already present in m_current. In
 * remove mode, it lists only the entries of m_current. The caller reads the selected rows through
 * chosen after the dialog closes. The Edit button opens the maintenance dialog for the same list,
 * marks m_lookupsEdited, and reloads the list.
 */
#include "mainwindow/frmSelect.h"

#include "TextIds.h"
#include "mainwindow/Icons.h"
#include "mainwindow/WindowFit.h"
#include "mainwindow/frmUnderhall.h"
#include "model/Actor.h"
#include "model/LookupRecord.h"
#include "store/Felrapport.h"
#include "store/TextTable.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kestrova {

// Any typ value other than Remove is treated as Add.
frmSelect::frmSelect(Database& db, Variant variant, int typ, QList<Entry> current,
                     std::function<void()> changed, QWidget* parent)
    : QDialog(parent), m_db(db), m_variant(variant), m_typ(typ == Remove ? Remove : Add),
      m_current(std::move(current)), m_changed(std::move(changed)) {
    // This table, editorKind's table and the caption tables are all indexed by the Variant value.
    // Their order must follow Cast, Subtitles, spoken languages.
    static const char* const names[] = {"frmSelectActor", "frmSelectSubtitles", "frmSelectSpokenLanguages"};
    setObjectName(QString::fromLatin1(names[int(variant)]));
    setWindowIcon(Icons::windowIcon());
    static const int captions[][2] = {{292, 293}, {296, 297}, {294, 295}};
    static const int columns[] = {107, 113, 44};
    // m_typ - 1 picks the column, so Add and Remove are used here as 1 and 2.
    setWindowTitle(HämtaText(captions[int(variant)][m_typ - 1]));
    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("lvwStd"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({HämtaText(columns[int(variant)])});
    // The width is 2500 / 15, which is 166 pixels.
    m_list->setColumnWidth(0, 2500 / 15);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sorting is on, so rows appear by name whatever order load adds them in.
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(HämtaText(Txt::Cancel));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* edit = new QPushButton(HämtaText(Txt::Edit_27));
    edit->setObjectName(QStringLiteral("cmdEdit"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connectReported(edit, &QPushButton::clicked, this, objectName() + QStringLiteral("_cmdEdit_Click"),
                    [this] {
                        frmUnderhall editor(m_db, editorKind(), m_changed, this);
                        editor.exec();
                        // Reloading reads the database again, and the selection is reset from
                        // m_current. Picks made before Edit are therefore replaced.
                        m_lookupsEdited = true;
                        load();
                    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(edit);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_list, 1);
    v->addLayout(buttons);
    resize(260, 360);
    WindowFit::fitTitle(*this);
    runReported(objectName() + QStringLiteral("_Form_Load"), [&] { load(); });
}

int frmSelect::editorKind() const {
    static const int kinds[] = {frmUnderhall::Actors, frmUnderhall::Subtitles, frmUnderhall::Languages};
    return kinds[int(m_variant)];
}

void frmSelect::load() {
    m_list->clear();
    const auto add = [&](qint32 id, const QString& name) {
        auto* item = new QTreeWidgetItem(m_list, {name});
        item->setData(0, Qt::UserRole, id);
        return item;
    };
    // Remove mode shows only the entries the caller passed, with no database read.
    if (m_typ == Remove) {
        for (const Entry& e : std::as_const(m_current))
            add(e.id, e.name);
        return;
    }
    QueryResult rows;
    int idColumn = 0, nameColumn = 1;
    if (m_variant == Variant::Cast) {
        rows = kestrova::Actors(m_db).HämtaSkådespelarna();
        // The actor query returns the name in column 0 and the id in column 1. The two lookup
        // tables find their columns by name instead.
        idColumn = 1;
        nameColumn = 0;
    } else {
        const LookupTable& t =
            m_variant == Variant::Subtitles ? LookupTables::Undertexter : LookupTables::Dubbningar;
        rows = lookupReadAll(m_db, t);
        idColumn = rows.columnIndex(t.id);
        nameColumn = rows.columnIndex(t.name);
    }
    for (int r = 0; r < rows.rowCount(); ++r) {
        const qint32 id = qint32(rows.number(idColumn, r));
        QTreeWidgetItem* item = add(id, rows.text(nameColumn, r));
        // A row is preselected when its id matches any current entry. A duplicate id among the
        // entries still selects only that row.
        for (const Entry& e : std::as_const(m_current))
            if (e.id == id)
                item->setSelected(true);
    }
}

// Returns the entries in display order, which is sorted by name, each with the id stored on its
// row.
QList<frmSelect::Entry> frmSelect::chosen() const {
    QList<Entry> out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (item->isSelected())
            out.append({item->data(0, Qt::UserRole).toInt(), item->text(0)});
    }
    return out;
}

} // namespace kestrova

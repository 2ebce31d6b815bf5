/*
 * A modal dialog that lists the genre table as check boxes, sorted by name, with the movie's
 * current genres already checked. Disabled genres are left out unless the movie already holds
 * them. After OK, the caller reads checked(), which returns the id and name of each ticked row, in
 * the list's sorted order.
 */
#include "mainwindow/frmGenre.h"

#include "TextIds.h"
#include "mainwindow/Icons.h"
#include "mainwindow/WindowFit.h"
#include "model/Genre.h"
#include "store/TextTable.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kestrova {

frmGenre::frmGenre(Database& db, const QString& movieName, const Genres& current, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmGenre"));
    setWindowIcon(Icons::windowIcon());
    // A blank or all-space movie name gives just "Genres"; otherwise the name appears in quotes,
    // for example "Genres for 'Alien'".
    setWindowTitle(movieName.trimmed().isEmpty()
                       ? QStringLiteral("Genres")
                       : QStringLiteral("Genres for '") + movieName + QStringLiteral("'"));
    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("lvwStd"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Genre")});
    // 3600 divided by 15 gives a column width of 240 pixels.
    m_list->setColumnWidth(0, 3600 / 15);
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);
    // Holds the ids of the movie's current genres, for both the filter below and the initial check
    // state.
    QSet<qint32> held;
    for (const Genre& g : current)
        held.insert(g.ID);
    Genres genres(db);
    const QueryResult rows = genres.GetGenres();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const qint32 id = qint32(rows.number(QStringLiteral("genID"), r));
        const bool enabled = rows.number(QStringLiteral("genEnabled"), r) != 0;
        // For example, a disabled genre with id 7 is listed only if the movie already has genre 7,
        // and then it appears checked.
        if (!enabled && !held.contains(id))
            continue;
        auto* item = new QTreeWidgetItem(m_list, {rows.text(QStringLiteral("genName"), r)});
        // The genre id travels with the row in the user role, and checked() reads it back from
        // there.
        item->setData(0, Qt::UserRole, id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, held.contains(id) ? Qt::Checked : Qt::Unchecked);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(HämtaText(Txt::Cancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_list, 1);
    v->addWidget(buttons);
    resize(280, 420);
    WindowFit::fitTitle(*this);
}

// Walks the rows in their current sorted order. An empty list is returned when nothing is ticked.
QList<frmGenre::Entry> frmGenre::checked() const {
    QList<Entry> out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            out.append({item->data(0, Qt::UserRole).toInt(), item->text(0)});
    }
    return out;
}

} // namespace kestrova

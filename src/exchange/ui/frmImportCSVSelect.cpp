/*
 * Lets the user pick one column of the CSV file being imported and hands its number back through
 * SelectedCSVNo, with -1 meaning none. The constructor builds the list, and LoadCSVData fills it
 * with one entry per column holding that column's values from the first three rows. showEvent then
 * marks the column passed in as selected without choosing it. A click or activation stores the
 * entry's number and accepts. Deselect or Esc sets -1 and keeps the dialog open. Exit rejects,
 * leaving whatever m_selected holds at that moment.
 */
#include "exchange/ui/frmImportCSVSelect.h"

#include "exchange/CsvImport.h"
#include "store/Felrapport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kestrova {

namespace {

constexpr int kTwipsPerPixel = 15;

// Padded so that the list, sorted as text, runs in numeric order.
QString numberText(int n) {
    // Numbers below 10 get four spaces and the others two, and a space sorts before a digit: 9
    // gives "    9" and 10 gives "  10", so 9 comes first.
    return (n < 10 ? QStringLiteral("    ") : QStringLiteral("  ")) + QString::number(n);
}

} // namespace

frmImportCSVSelect::frmImportCSVSelect(const CsvImport& import, int selectCSVItemWithNo, QWidget* parent)
    : QDialog(parent), m_import(import), m_selected(selectCSVItemWithNo) {
    setObjectName(QStringLiteral("frmImportCSVSelect"));
    setWindowTitle(QStringLiteral("Select CSV field"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvwStd"));
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({QStringLiteral("CSV number"), QStringLiteral("1st CSV item"),
                             QStringLiteral("2nd CSV item"), QStringLiteral("3rd CSV item")});
    // 1000 / 15 gives 66 pixels for the number column, and 2000 / 15 gives 133 for each value
    // column.
    m_list->setColumnWidth(0, 1000 / kTwipsPerPixel);
    for (int c = 1; c < 4; ++c)
        m_list->setColumnWidth(c, 2000 / kTwipsPerPixel);
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_deselect = new QPushButton(QStringLiteral("&Deselect"), this);
    m_deselect->setObjectName(QStringLiteral("cmdDeselect"));
    auto* exit = new QPushButton(QStringLiteral("&Exit"), this);
    exit->setObjectName(QStringLiteral("cmdExit"));
    // Neither button is an auto default, so Enter in the list activates the entry instead of
    // pressing a button.
    for (QPushButton* b : {m_deselect, exit}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    layout->addLayout(row);
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { choose(item); });
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { choose(item); });
    connect(m_deselect, &QPushButton::clicked, this, &frmImportCSVSelect::deselect);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 300);
    LoadCSVData();
}

void frmImportCSVSelect::LoadCSVData() {
    runReported(QStringLiteral("frmImportCSVSelect_LoadCSVData"), [&] {
        m_list->clear();
        // Fewer than three rows, or a row shorter than the column count, leave blank cells, since
        // value() returns an empty string past the end.
        const QList<QStringList> rows = m_import.firstRows(3);
        for (int n = 1; n <= m_import.NumberOfDataValues(); ++n) {
            QStringList texts{numberText(n)};
            for (int r = 0; r < 3; ++r)
                texts << (r < rows.size() ? rows[r].value(n - 1) : QString());
            auto* item = new QTreeWidgetItem(m_list, texts);
            // The plain number in UserRole is what entry() and choose() read, whatever the padded
            // text or the sort order.
            item->setData(0, Qt::UserRole, n);
        }
    });
}

QTreeWidgetItem* frmImportCSVSelect::entry(int number) const {
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == number)
            return item;
    }
    return nullptr;
}

void frmImportCSVSelect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A number with no entry also gives nullptr, which leaves Deselect disabled.
    QTreeWidgetItem* current = m_selected == -1 ? nullptr : entry(m_selected);
    m_list->clearSelection();
    if (current) {
        // Current without a click: only a click (or Enter) chooses.
        const QSignalBlocker block(m_list);
        m_list->setCurrentItem(current);
        current->setSelected(true);
        m_list->scrollToItem(current);
    }
    m_deselect->setEnabled(current != nullptr);
    m_list->setFocus();
}

void frmImportCSVSelect::keyPressEvent(QKeyEvent* event) {
    // Esc is "&Deselect", as the dialog's cancel button; it does nothing while that is disabled.
    if (event->key() == Qt::Key_Escape) {
        if (m_deselect->isEnabled())
            deselect();
        // Not passing Esc on to QDialog keeps it from rejecting, so the dialog stays open.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmImportCSVSelect::choose(QTreeWidgetItem* item) {
    if (!item)
        return;
    m_selected = item->data(0, Qt::UserRole).toInt();
    accept();
}

void frmImportCSVSelect::deselect() {
    m_selected = -1;
    m_list->clearSelection();
    m_deselect->setEnabled(false);
    m_list->setFocus();
}

} // namespace kestrova

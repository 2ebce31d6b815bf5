/*
 * Shows the movie list as a read-only table with single whole-row selection, where one fill column
 * takes up the viewport width the other shown columns leave. The fill column has a base width, the
 * one the user dragged or one set through setFillColumnBaseWidth. fill() widens it by the spare
 * width whenever the viewport or another column is resized. m_filling keeps fill's own resize from
 * being taken as a new base. Home and End jump to the first and last row in visual order.
 */
#include "mainwindow/MovieListView.h"

#include <QHeaderView>
#include <QScopedValueRollback>

namespace kestrova {

MovieListView::MovieListView(QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("lvwStd"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // A width the user drags is the column's own; the spare share is added on top of it.
    // Another column that grows or shrinks takes its width from the title's spare share or gives it back.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // sectionResized also fires for the resize fill() makes itself; without this guard that
        // widened width would become the base.
        if (m_filling)
            return;
        if (logical == m_fillColumn)
            m_baseWidth = size;
        else
            fill();
    });
}

int MovieListView::fillColumnBaseWidth() const {
    // A negative base means none is known yet, so the column's current width serves.
    return m_baseWidth >= 0 ? m_baseWidth : horizontalHeader()->sectionSize(m_fillColumn);
}

void MovieListView::setFillColumnBaseWidth(int width) {
    m_baseWidth = width;
    fill();
}

void MovieListView::fill() {
    QHeaderView* h = horizontalHeader();
    if (h->isSectionHidden(m_fillColumn))
        return;
    const int base = fillColumnBaseWidth();
    int others = 0;
    for (int c = 0; c < h->count(); ++c) {
        if (c != m_fillColumn && !h->isSectionHidden(c))
            others += h->sectionSize(c);
    }
    // Example: viewport 1000, other shown columns 600, base 250 gives spare 150, so the column
    // becomes 400. With others at 900 the spare is negative and the column stays at 250, never
    // below its base.
    const int spare = viewport()->width() - others - base;
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        h->resizeSection(m_fillColumn, base + std::max(0, spare));
    }
    // Storing the base fixes it, so the next fill does not start from the widened width.
    m_baseWidth = base;
}

void MovieListView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fill();
}

QModelIndex MovieListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if ((action == MoveHome || action == MoveEnd) && model() && model()->rowCount() > 0) {
        // Home and End map the first or last visual row to its logical row, so after sorting they
        // reach the row shown at the top or bottom. The current column is kept, or the leftmost
        // shown column is used when there is none or it is hidden.
        const int visualRow = action == MoveHome ? 0 : model()->rowCount() - 1;
        const int row = verticalHeader()->logicalIndex(visualRow);
        int column = currentIndex().column();
        if (column < 0 || horizontalHeader()->isSectionHidden(column)) {
            // The leftmost column shown.
            for (int v = 0; v < horizontalHeader()->count(); ++v) {
                column = horizontalHeader()->logicalIndex(v);
                if (!horizontalHeader()->isSectionHidden(column))
                    break;
            }
        }
        return model()->index(row, column);
    }
    return QTableView::moveCursor(action, modifiers);
}

} // namespace kestrova

#pragma once

#include <QAbstractItemView>
#include <QTest>

namespace kestrova {

// Clicks a row of a list view as a user does: the left button on the viewport, at the row's cell.
// False when that cell is not on screen (a click there would land elsewhere).
inline bool clickListRow(QAbstractItemView* list, int row, int column = 0,
                         Qt::KeyboardModifiers modifiers = {}) {
    const QRect rect = list->visualRect(list->model()->index(row, column));
    if (!list->viewport()->rect().contains(rect.center()))
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
    return true;
}

} // namespace kestrova

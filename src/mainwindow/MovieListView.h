#pragma once

#include <QTableView>

namespace kestrova {

// The movie list lvwStd: whole rows, one at a time, and a title column that takes the width the other
// columns leave free. Home and End go to the first and last movie; a plain table would go to the first
// and last column of the row.
class MovieListView : public QTableView {
    Q_OBJECT
public:
    explicit MovieListView(QWidget* parent = nullptr);

    // The column that takes the spare width, and its width apart from that share.
    void setFillColumn(int column) { m_fillColumn = column; }
    int fillColumnBaseWidth() const;
    void setFillColumnBaseWidth(int width);
    // Applies the spare width again (after columns were shown, hidden or resized by the program).
    void fill();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_fillColumn = 0;
    int m_baseWidth = -1; // -1: the section's own width
    bool m_filling = false;
};

} // namespace kestrova

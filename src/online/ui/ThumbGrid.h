#pragma once

#include <QWidget>
#include <array>

class QLabel;

namespace kestrova {

// The 2 x 6 cells of a movie's online images (place 0 top left, 6 bottom left), each showing the small
// version of its place, and a frame around the chosen cell. Arrow keys move the frame: right and left
// one place, down from the top row and up from the bottom row.
class ThumbGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCells = 12;

    explicit ThumbGrid(QWidget* parent = nullptr);

    // Shows the file in the cell; an empty or unreadable file empties it.
    void setPicture(int cell, const QString& file);
    bool hasPicture(int cell) const;
    void clearAll();

    // The framed cell; -1 while the frame is hidden.
    int selected() const { return m_selected; }
    void select(int cell);
    void hideFrame();
    QLabel* cell(int i) const { return m_cells[size_t(i)]; }

signals:
    void clicked(int cell);
    void doubleClicked(int cell);
    void moved(int cell);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::array<QLabel*, kCells> m_cells{};
    int m_selected = -1;
};

} // namespace kestrova

/*
 * Implements a grid of small picture cells, six per row, that reports clicks, double clicks and
 * arrow-key moves as cell indexes without changing its own selection. The owner decides which cell
 * is framed by calling select() or hideFrame(). Keyboard navigation works only while a cell is
 * selected.
 */
#include "online/ui/ThumbGrid.h"

#include <QEvent>
#include <QGridLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace kestrova {

namespace {

const QSize kMini(42, 60);

// Both styles use a two-pixel border, transparent when unselected, so framing a cell does not
// change its content area.
QString frameStyle(bool framed) {
    return framed ? QStringLiteral("QLabel { border: 2px solid #1060d0; background: white; }")
                  : QStringLiteral("QLabel { border: 2px solid transparent; background: #e8e8e8; }");
}

} // namespace

ThumbGrid::ThumbGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("grdThumbs"));
    // Strong focus lets the grid receive arrow keys after a click.
    setFocusPolicy(Qt::StrongFocus);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    for (int i = 0; i < kCells; ++i) {
        auto* l = new QLabel;
        l->setObjectName(QStringLiteral("imgThumb_%1").arg(i));
        l->setFixedSize(kMini + QSize(4, 4));
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(frameStyle(false));
        // Cell events go to this widget's eventFilter, which maps the label back to its index.
        l->installEventFilter(this);
        grid->addWidget(l, i / 6, i % 6);
        m_cells[size_t(i)] = l;
    }
}

void ThumbGrid::setPicture(int i, const QString& file) {
    if (i < 0 || i >= kCells)
        return;
    QLabel* l = m_cells[size_t(i)];
    QImage image;
    if (!file.isEmpty()) {
        // Caps the decoding memory, in megabytes, for all image readers in the process.
        QImageReader::setAllocationLimit(256);
        QImageReader reader(file);
        image = reader.read();
    }
    // An empty path or an unreadable file leaves the cell empty, so hasPicture reports false for
    // it.
    if (image.isNull()) {
        l->clear();
        return;
    }
    l->setPixmap(QPixmap::fromImage(image.scaled(kMini, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool ThumbGrid::hasPicture(int i) const {
    return i >= 0 && i < kCells && !m_cells[size_t(i)]->pixmap().isNull();
}

void ThumbGrid::clearAll() {
    for (QLabel* l : m_cells)
        l->clear();
}

void ThumbGrid::select(int i) {
    if (i < 0 || i >= kCells)
        return;
    if (m_selected >= 0)
        m_cells[size_t(m_selected)]->setStyleSheet(frameStyle(false));
    m_selected = i;
    m_cells[size_t(i)]->setStyleSheet(frameStyle(true));
}

void ThumbGrid::hideFrame() {
    if (m_selected >= 0)
        m_cells[size_t(m_selected)]->setStyleSheet(frameStyle(false));
    m_selected = -1;
}

bool ThumbGrid::eventFilter(QObject* watched, QEvent* event) {
    const auto it = std::find(m_cells.begin(), m_cells.end(), watched);
    if (it == m_cells.end())
        return QWidget::eventFilter(watched, event);
    const int i = int(it - m_cells.begin());
    // A press takes focus and emits clicked, and is consumed so the label does not handle it.
    if (event->type() == QEvent::MouseButtonPress) {
        setFocus();
        emit clicked(i);
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        emit doubleClicked(i);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ThumbGrid::keyPressEvent(QKeyEvent* event) {
    // Without a selection, arrow keys are passed on unhandled.
    if (m_selected < 0)
        return QWidget::keyPressEvent(event);
    int next = m_selected;
    switch (event->key()) {
    case Qt::Key_Right:
        next = std::min(m_selected + 1, kCells - 1);
        break;
    case Qt::Key_Left:
        next = std::max(m_selected - 1, 0);
        break;
    case Qt::Key_Down:
        // Up and Down move by one row of six: from 4, Down gives 10; from 8, Down stays on 8 and
        // emits nothing.
        next = m_selected < 6 ? m_selected + 6 : m_selected;
        break;
    case Qt::Key_Up:
        next = m_selected >= 6 ? m_selected - 6 : m_selected;
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    // Only a real move is emitted; the owner must call select to show it.
    if (next != m_selected)
        emit moved(next);
}

} // namespace kestrova

#include "mainwindow/WindowFit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace kestrova {

namespace {

// The icon at the left and the minimise, maximise and close buttons at the right of a title bar.
constexpr int kTitleBarAllowance = 140;

QScreen* screenOf(const QWidget& window, QPoint at) {
    QScreen* screen = QGuiApplication::screenAt(at);
    return screen ? screen : window.screen();
}

} // namespace

void WindowFit::fitTitle(QWidget& window) {
    QFont bold = window.font();
    bold.setBold(true);
    int needed = QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + kTitleBarAllowance;
    if (QScreen* screen = window.screen())
        needed = std::min(needed, screen->availableGeometry().width() * 3 / 4);
    if (window.width() < needed)
        window.resize(needed, window.height());
}

void WindowFit::placeOnScreen(QWidget& window, QPoint wanted) {
    QScreen* screen = screenOf(window, wanted);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int border = window.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // The layout may widen the window when it is shown.
    const QSize outer = window.size().expandedTo(window.sizeHint()) + QSize(2 * border, title + 2 * border);
    const int x = std::max(area.left(), std::min(wanted.x(), area.right() + 1 - outer.width()));
    const int y = std::max(area.top(), std::min(wanted.y(), area.bottom() + 1 - outer.height()));
    window.move(x, y);
}

} // namespace kestrova

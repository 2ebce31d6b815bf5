/*
 * Gives input controls coloured balloon tips. The factory turns its two colour values into a
 * BalloonTip attached to each control. That BalloonTip watches the control's events and opens a
 * frameless label below it on a tooltip request. The label hides when the mouse leaves or the
 * control is hidden, on a click, a key press or focus loss, or when its timer runs out. A
 * file-wide pointer to the balloon last shown keeps at most one balloon open across all controls.
 * After each AssignToolTip the factory's colours go back to their defaults.
 */
#include "mainwindow/clsToolTipFactory.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <algorithm>

namespace kestrova {

namespace {
constexpr quint32 kDefaultFore = 0x80FFFF; // light yellow
// Long lines wrap here; the message's own line breaks always break.
constexpr int kWrapWidth = 320;
constexpr int kShowMs = 10000;
// One balloon shows at a time.
QPointer<BalloonTip> s_showing;
} // namespace

// Red is the lowest byte and blue the third: 0x00112233 gives QColor(0x33, 0x22, 0x11), and
// fromColor packs it back the same way, dropping alpha.
QColor clsToolTipFactory::toColor(quint32 c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

quint32 clsToolTipFactory::fromColor(const QColor& c) {
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

clsToolTipFactory::clsToolTipFactory() {
    resetColors();
}

void clsToolTipFactory::resetColors() {
    m_foreColor = kDefaultFore;
    // The background is read from the application palette each time colours reset, so a palette
    // change shows in tips made later.
    m_backColor = fromColor(QApplication::palette().color(QPalette::Button));
}

void clsToolTipFactory::setScheme(Scheme scheme) {
    const bool standard = scheme == Scheme::Standard;
    // A scheme is also undone by the reset after the next AssignToolTip, so it is set again before
    // each tip.
    m_foreColor = standard ? 0x00FFFF : 0x000000;
    m_backColor = standard ? 0xFF0000 : 0x3BD0F6;
}

void clsToolTipFactory::AssignToolTip(QWidget* target, const QString& message) {
    // A null target makes no balloon, but the colours are still reset below.
    if (target) {
        // One balloon per control: a later one replaces it.
        for (BalloonTip* old : target->findChildren<BalloonTip*>(QString(), Qt::FindDirectChildrenOnly))
            delete old;
        // The balloon's QObject parent is the target, so it is deleted with the control.
        new BalloonTip(target, message, toColor(m_foreColor), toColor(m_backColor));
    }
    resetColors();
}

BalloonTip::BalloonTip(QWidget* target, const QString& message, const QColor& fore, const QColor& back)
    : QObject(target), m_target(target), m_message(message), m_fore(fore), m_back(back) {
    setObjectName(QStringLiteral("BalloonTip"));
    // Single-shot, so the balloon hides once, kShowMs after the latest show.
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &BalloonTip::hide);
    target->installEventFilter(this);
}

BalloonTip::~BalloonTip() {
    // The tip window has no parent and is not deleted with the target, so it goes here; the
    // QPointer is null if it is already gone.
    delete m_window;
}

QLabel* BalloonTip::shown() const {
    return m_window && m_window->isVisible() ? m_window.data() : nullptr;
}

bool BalloonTip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::ToolTip:
            show();
            // Consuming the ToolTip event keeps the plain tooltip from showing as well.
            return true;
        case QEvent::Leave:
        case QEvent::Hide:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::FocusOut:
            // These events still go on to the target: hiding does not consume them.
            hide();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void BalloonTip::show() {
    // Hides the balloon of any other control first.
    if (s_showing && s_showing != this)
        s_showing->hide();
    s_showing = this;
    // The window is built on the first show and reused, so its colours and text are fixed then.
    if (!m_window) {
        m_window = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        m_window->setObjectName(QStringLiteral("ToolTipBalloon"));
        // Plain text, so markup in the message is shown as written.
        m_window->setTextFormat(Qt::PlainText);
        m_window->setFrameShape(QFrame::Box);
        m_window->setMargin(4);
        m_window->setAutoFillBackground(true);
        QPalette pal = m_window->palette();
        // All three colour groups, so the colours hold while the application is inactive.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(group, QPalette::Window, m_back);
            pal.setColor(group, QPalette::WindowText, m_fore);
        }
        m_window->setPalette(pal);
        QString text = m_message;
        // A CRLF pair becomes one LF, so each Windows line break gives a single break.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_window->setText(text);
        // Wraps only when the unwrapped width exceeds kWrapWidth: a message 400 wide is wrapped at
        // a fixed 320, while one 200 wide keeps its own width.
        m_window->setWordWrap(m_window->sizeHint().width() > kWrapWidth);
        if (m_window->wordWrap())
            m_window->setFixedWidth(kWrapWidth);
        m_window->adjustSize();
    }
    // Centred below the control, kept on its screen.
    QPoint at = m_target->mapToGlobal(QPoint(m_target->width() / 2, m_target->height() + 2));
    at.rx() -= m_window->width() / 2;
    if (QScreen* screen = m_target->screen()) {
        const QRect area = screen->availableGeometry();
        // The max keeps the upper bound at least the left edge when the balloon is wider than the
        // screen area.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_window->width())));
        // When the balloon would run past the bottom of the screen, it goes above the control
        // instead.
        if (at.y() + m_window->height() > area.bottom())
            at.setY(m_target->mapToGlobal(QPoint(0, 0)).y() - m_window->height() - 2);
    }
    m_window->move(at);
    m_window->show();
    // Each show restarts the countdown.
    m_hideTimer.start(kShowMs);
}

void BalloonTip::hide() {
    m_hideTimer.stop();
    if (m_window)
        m_window->hide();
}

} // namespace kestrova

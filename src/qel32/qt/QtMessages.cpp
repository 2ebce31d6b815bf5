/*
 * Translates between Qt events and window messages in both directions, for a target that is a
 * QWidget or a QWindow. fromEvent turns an arriving event into a message number with its wParam
 * and lParam. eventType names the event a message will become, and send builds and delivers that
 * event, or calls the object's own close or repaint for WM_CLOSE and WM_PAINT. The key,
 * mouse-button and modifier helpers convert codes and bit flags each way, so a message that
 * fromEvent makes and send later receives describes the same input.
 */
#include "qel32/qt/QtMessages.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <array>
#include <utility>

namespace kestrova {

using namespace WindowSystem;

namespace QtMessages {

namespace {

// Letters and digits share their codes in both worlds; these are the others.
constexpr std::array<std::pair<int, WParam>, 33> kKeys{{
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},        {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},    {Qt::Key_Alt, 0x12},    {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},  {Qt::Key_Escape, 0x1B},     {Qt::Key_Space, 0x20},  {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},        {Qt::Key_Home, 0x24},   {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},      {Qt::Key_Down, 0x28},   {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},     {Qt::Key_Help, 0x2F},   {Qt::Key_Menu, 0x5D},
    {Qt::Key_NumLock, 0x90},   {Qt::Key_ScrollLock, 0x91}, {Qt::Key_Meta, 0x5B},   {Qt::Key_Clear, 0x0C},
    {Qt::Key_Select, 0x29},    {Qt::Key_Execute, 0x2B},    {Qt::Key_Sleep, 0x5F},  {Qt::Key_Cancel, 0x03},
    {Qt::Key_Printer, 0x2A},
}};

// F1 through F24 are taken as contiguous in both code sets, so one offset converts them: 0x87 -
// 0x70 = 23 gives 24 keys, and Qt::Key_F5 becomes kF1 + 4.
constexpr int kF1 = 0x70;
constexpr int kF24 = 0x87;

// Null when target is no widget; sizeKind, toGlobal, fromGlobal and send try the widget first and
// the window second.
QWidget* widgetOf(QObject* target) {
    return qobject_cast<QWidget*>(target);
}

QWindow* windowOf(QObject* target) {
    return qobject_cast<QWindow*>(target);
}

// Only the left, right and middle buttons and Shift and Control reach the flags; other buttons and
// modifiers are dropped, so buttonsOf and modifiersOf can give back only these five.
WParam mouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WParam keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

Qt::MouseButtons buttonsOf(WParam keys) {
    Qt::MouseButtons buttons;
    if (keys & MK_LBUTTON)
        buttons |= Qt::LeftButton;
    if (keys & MK_RBUTTON)
        buttons |= Qt::RightButton;
    if (keys & MK_MBUTTON)
        buttons |= Qt::MiddleButton;
    return buttons;
}

Qt::KeyboardModifiers modifiersOf(WParam keys) {
    Qt::KeyboardModifiers modifiers;
    if (keys & MK_SHIFT)
        modifiers |= Qt::ShiftModifier;
    if (keys & MK_CONTROL)
        modifiers |= Qt::ControlModifier;
    return modifiers;
}

// The three messages of one button: down, up, double click.
std::optional<std::uint32_t> buttonMessage(Qt::MouseButton button, QEvent::Type type) {
    // The press message of each button is the base, and release and double click are taken as the
    // next two message numbers, so each button's three messages must be numbered consecutively.
    // Any type other than press or release yields the double click. A button other than these
    // three gives no message, and fromEvent then leaves the event untranslated.
    std::uint32_t down;
    switch (button) {
    case Qt::LeftButton:
        down = WM_LBUTTONDOWN;
        break;
    case Qt::RightButton:
        down = WM_RBUTTONDOWN;
        break;
    case Qt::MiddleButton:
        down = WM_MBUTTONDOWN;
        break;
    default:
        return std::nullopt;
    }
    if (type == QEvent::MouseButtonPress)
        return down;
    if (type == QEvent::MouseButtonRelease)
        return down + 1;
    return down + 2;
}

struct MouseMessage {
    QEvent::Type type;
    Qt::MouseButton button;
};

// The nine button messages must run consecutively from WM_LBUTTONDOWN in blocks of three per
// button (left, right, middle). With that layout, WM_RBUTTONUP is offset 4: 4 % 3 = 1 picks a
// release, and 4 / 3 = 1 picks the right button.
std::optional<MouseMessage> mouseOf(std::uint32_t msg) {
    switch (msg) {
    case WM_MOUSEMOVE:
        return MouseMessage{QEvent::MouseMove, Qt::NoButton};
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
        const std::uint32_t offset = msg - WM_LBUTTONDOWN;
        const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
        const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                      QEvent::MouseButtonDblClick};
        return MouseMessage{types[offset % 3], buttons[offset / 3]};
    }
    default:
        return std::nullopt;
    }
}

// An object that is neither a widget nor a window keeps the empty state set and reports
// SIZE_RESTORED; when both bits are set, minimized wins over maximized.
WParam sizeKind(QObject* target) {
    Qt::WindowStates states;
    if (QWidget* widget = widgetOf(target))
        states = widget->windowState();
    else if (QWindow* window = windowOf(target))
        states = window->windowStates();
    if (states & Qt::WindowMinimized)
        return SIZE_MINIMIZED;
    if (states & Qt::WindowMaximized)
        return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

// Button and move messages carry points local to the target, and the wheel message carries a
// global one; these two helpers convert between them and return the point unchanged for any other
// object.
QPoint toGlobal(QObject* target, QPoint local) {
    if (QWidget* widget = widgetOf(target))
        return widget->mapToGlobal(local);
    if (QWindow* window = windowOf(target))
        return window->mapToGlobal(local);
    return local;
}

QPoint fromGlobal(QObject* target, QPoint global) {
    if (QWidget* widget = widgetOf(target))
        return widget->mapFromGlobal(global);
    if (QWindow* window = windowOf(target))
        return window->mapFromGlobal(global);
    return global;
}

// The low word is x and the high word y, the order in which fromEvent packs points with
// makeLParam.
QPoint pointOf(LParam lParam) {
    return {lowWord(lParam), highWord(lParam)};
}

// Sets a repeat count of 1 in the low bits and the low byte of the native scan code at bits 16–23.
// A release sets bits 30 and 31, and an auto-repeated press sets only bit 30, which send reads
// back as the repeat flag.
LParam keyFlags(const QKeyEvent& key) {
    LParam flags = 1 | static_cast<LParam>(key.nativeScanCode() & 0xFF) << 16;
    if (key.type() == QEvent::KeyRelease)
        flags |= LParam(1) << 30 | LParam(1) << 31;
    else if (key.isAutoRepeat())
        flags |= LParam(1) << 30;
    return flags;
}

} // namespace

// Qt's codes for A–Z and 0–9 equal their uppercase ASCII characters, which the virtual-key codes
// use as well, so they pass through unchanged. Keys outside the letter, digit, function-key and
// kKeys ranges give 0.
WParam virtualKey(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<WParam>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<WParam>(kF1 + (key - Qt::Key_F1));
    for (const auto& [qt, vk] : kKeys) {
        if (qt == key)
            return vk;
    }
    return 0;
}

// Key_Return and Key_Enter both map to 0x0D; the lookup stops at the first entry, so 0x0D gives
// Qt::Key_Return. Lowercase letters fall outside the 'A'–'Z' range and end as Qt::Key_unknown.
int qtKey(WParam vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return static_cast<int>(vk);
    if (vk >= kF1 && vk <= kF24)
        return Qt::Key_F1 + static_cast<int>(vk - kF1);
    for (const auto& [qt, code] : kKeys) {
        if (code == vk)
            return qt;
    }
    return Qt::Key_unknown;
}

// Event types without a case give no message, and the backend then leaves the event to Qt's own
// delivery.
std::optional<Message> fromEvent(QObject* target, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move: {
        const QPoint pos = static_cast<QMoveEvent*>(event)->pos();
        return Message{WM_MOVE, 0, makeLParam(pos.x(), pos.y())};
    }
    case QEvent::Resize: {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        // wParam reports the window state read at the time of the event, and lParam packs the new
        // width and height.
        return Message{WM_SIZE, sizeKind(target), makeLParam(size.width(), size.height())};
    }
    case QEvent::WindowActivate:
        return Message{WM_ACTIVATE, WA_ACTIVE, 0};
    case QEvent::WindowDeactivate:
        return Message{WM_ACTIVATE, WA_INACTIVE, 0};
    case QEvent::Paint:
        return Message{WM_PAINT, 0, 0};
    case QEvent::UpdateRequest:
    case QEvent::Expose:
        // A window without widgets paints on these; a widget's window only passes them on.
        if (QWindow* window = windowOf(target); window && window->isExposed())
            return Message{WM_PAINT, 0, 0};
        return std::nullopt;
    case QEvent::Close:
        return Message{WM_CLOSE, 0, 0};
    case QEvent::Show:
        return Message{WM_SHOWWINDOW, 1, 0};
    case QEvent::Hide:
        return Message{WM_SHOWWINDOW, 0, 0};
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key without a virtual-key code is reported with wParam 0. The event's text is not
        // carried here; the backend sends it on as WM_CHAR messages.
        return Message{event->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP, virtualKey(key->key()),
                       keyFlags(*key)};
    }
    case QEvent::Timer:
        return Message{WM_TIMER, static_cast<WParam>(static_cast<QTimerEvent*>(event)->timerId()), 0};
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A move keeps WM_MOUSEMOVE. A button event whose button has no message returns early and
        // is not translated.
        std::uint32_t msg = WM_MOUSEMOVE;
        if (event->type() != QEvent::MouseMove) {
            const auto button = buttonMessage(mouse->button(), event->type());
            if (!button)
                return std::nullopt;
            msg = *button;
        }
        // The local position goes into lParam; the buttons held and the modifiers go into wParam.
        const QPoint pos = mouse->position().toPoint();
        return Message{msg, mouseKeys(mouse->buttons(), mouse->modifiers()), makeLParam(pos.x(), pos.y())};
    }
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Only the vertical angle counts; an event that scrolls only sideways gives no message.
        const int delta = wheel->angleDelta().y();
        if (delta == 0)
            return std::nullopt; // sideways only
        const QPoint global = wheel->globalPosition().toPoint();
        // The low 16 bits of the signed delta go into the high word, so -120 is stored as 0xFF88,
        // and the button and modifier flags take the low word. lParam holds the global position,
        // not the local one.
        const WParam keys = mouseKeys(wheel->buttons(), wheel->modifiers()) |
                            static_cast<WParam>(static_cast<std::uint16_t>(delta)) << 16;
        return Message{WM_MOUSEWHEEL, keys, makeLParam(global.x(), global.y())};
    }
    default:
        return std::nullopt;
    }
}

// The type returned must be the one that send produces for the same message, because the backend
// lets events of this type on target pass its filter while send runs. WM_KEYDOWN and WM_CHAR both
// give KeyPress because send delivers both as a key press.
std::optional<QEvent::Type> eventType(QObject* target, std::uint32_t msg, WParam wParam) {
    switch (msg) {
    case WM_MOVE:
        return QEvent::Move;
    case WM_SIZE:
        return QEvent::Resize;
    case WM_ACTIVATE:
        return wParam == WA_INACTIVE ? QEvent::WindowDeactivate : QEvent::WindowActivate;
    case WM_PAINT:
        return widgetOf(target) ? QEvent::Paint : QEvent::UpdateRequest;
    case WM_CLOSE:
        return QEvent::Close;
    case WM_SHOWWINDOW:
        return wParam ? QEvent::Show : QEvent::Hide;
    case WM_KEYDOWN:
    case WM_CHAR:
        return QEvent::KeyPress;
    case WM_KEYUP:
        return QEvent::KeyRelease;
    case WM_TIMER:
        return QEvent::Timer;
    case WM_MOUSEWHEEL:
        return QEvent::Wheel;
    default:
        if (const auto mouse = mouseOf(msg))
            return mouse->type;
        return std::nullopt;
    }
}

bool send(QObject* target, std::uint32_t msg, WParam wParam, LParam lParam) {
    QWidget* widget = widgetOf(target);
    QWindow* window = windowOf(target);
    switch (msg) {
    case WM_CLOSE:
        // As a window's default handling of the message: the window closes, unless it refuses.
        return widget ? widget->close() : window ? window->close() : false;
    case WM_PAINT:
        if (widget) {
            // A paint event only means something inside a paint; a repaint makes one.
            widget->repaint();
            return true;
        } else {
            // A window without widgets paints on UpdateRequest, which is also how fromEvent reads
            // it.
            QEvent update(QEvent::UpdateRequest);
            return QCoreApplication::sendEvent(target, &update);
        }
    case WM_MOVE: {
        // The old position is read before the event goes out and is (0,0) for any other object.
        // Sending the event only informs the object; pos() stays as it was.
        const QPoint old = widget ? widget->pos() : window ? window->position() : QPoint();
        QMoveEvent move(pointOf(lParam), old);
        return QCoreApplication::sendEvent(target, &move);
    }
    case WM_SIZE: {
        const QSize old = widget ? widget->size() : window ? window->size() : QSize();
        QResizeEvent resize(QSize(lowWord(lParam), highWord(lParam)), old);
        return QCoreApplication::sendEvent(target, &resize);
    }
    case WM_ACTIVATE: {
        QEvent activate(wParam == WA_INACTIVE ? QEvent::WindowDeactivate : QEvent::WindowActivate);
        return QCoreApplication::sendEvent(target, &activate);
    }
    case WM_SHOWWINDOW: {
        if (wParam) {
            QShowEvent show;
            return QCoreApplication::sendEvent(target, &show);
        }
        QHideEvent hide;
        return QCoreApplication::sendEvent(target, &hide);
    }
    case WM_KEYDOWN:
    case WM_KEYUP: {
        // The repeat flag comes from bit 30 of lParam, and only for WM_KEYDOWN. Modifiers and text
        // are not restored, so the event carries the key code alone.
        QKeyEvent key(msg == WM_KEYDOWN ? QEvent::KeyPress : QEvent::KeyRelease, qtKey(wParam),
                      Qt::NoModifier, QString(), msg == WM_KEYDOWN && (lParam & (LParam(1) << 30)));
        return QCoreApplication::sendEvent(target, &key);
    }
    case WM_CHAR: {
        // The key code is the uppercased character when it is printable ASCII: 'a' gives 0x41,
        // Qt::Key_A. Other characters get Qt::Key_unknown, and the character itself is the event's
        // text.
        const QChar c(static_cast<char16_t>(wParam));
        const int code = c.toUpper().unicode();
        const int key = (code >= 0x20 && code < 0x7F) ? code : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        return QCoreApplication::sendEvent(target, &press);
    }
    case WM_TIMER: {
        QTimerEvent timer(static_cast<int>(wParam));
        return QCoreApplication::sendEvent(target, &timer);
    }
    case WM_MOUSEWHEEL: {
        const QPoint global = pointOf(lParam);
        // The delta is read back from the high word of wParam, where fromEvent placed it.
        const int delta = highWord(static_cast<std::intptr_t>(wParam));
        QWheelEvent wheel(QPointF(fromGlobal(target, global)), QPointF(global), QPoint(), QPoint(0, delta),
                          buttonsOf(wParam), modifiersOf(wParam), Qt::NoScrollPhase, false);
        return QCoreApplication::sendEvent(target, &wheel);
    }
    default:
        break;
    }
    // The button messages and WM_MOUSEMOVE are left to this step after the switch. A move has
    // Qt::NoButton as its button, and the held buttons come from the wParam flags.
    if (const auto mouse = mouseOf(msg)) {
        const QPoint local = pointOf(lParam);
        QMouseEvent event(mouse->type, QPointF(local), QPointF(toGlobal(target, local)), mouse->button,
                          buttonsOf(wParam), modifiersOf(wParam));
        return QCoreApplication::sendEvent(target, &event);
    }
    // Messages with no Qt form give false; this is the same set for which eventType returns none.
    return false;
}

} // namespace QtMessages

} // namespace kestrova

#pragma once

#include "qel32/WindowSystem.h"

#include <QEvent>
#include <optional>

class QObject;

namespace kestrova {

// How Qt events and window messages translate into each other, for a QWidget or a QWindow.
namespace QtMessages {

struct Message {
    std::uint32_t msg;
    WindowSystem::WParam wParam;
    WindowSystem::LParam lParam;
};

// The message an event of target stands for; none for events without one. A key press stands for
// WM_KEYDOWN; its text follows as WM_CHAR messages.
std::optional<Message> fromEvent(QObject* target, QEvent* event);

// The Qt event type a message sent to target turns into; none for messages that have no Qt form.
std::optional<QEvent::Type> eventType(QObject* target, std::uint32_t msg, WindowSystem::WParam wParam);
// Hands a message to target as Qt would: WM_CLOSE closes it, WM_PAINT repaints it, the others are
// sent as their event. Returns whether target handled it.
bool send(QObject* target, std::uint32_t msg, WindowSystem::WParam wParam, WindowSystem::LParam lParam);

// Virtual-key codes of the keys that have one, and back; 0 and Qt::Key_unknown for the others.
WindowSystem::WParam virtualKey(int qtKey);
int qtKey(WindowSystem::WParam virtualKey);

} // namespace QtMessages

} // namespace kestrova

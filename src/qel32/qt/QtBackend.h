#pragma once

#include "qel32/WindowSystem.h"

class QObject;

namespace kestrova {

// The Qt back end of the window system. Linking the Qel32Qt library installs it when the library
// is loaded; nothing has to be called:
//  - The handle of any top-level or native child window of this process (QWidget::winId(),
//    QWindow::winId()) is a window: clsGSubclass attaches to it, SendMessageA reaches it. Its Qt
//    events arrive at its procedure as window messages (paint, size, move, close, show, activate,
//    key down/up and character, mouse buttons and move, wheel, timer), and the procedure it had
//    before the first attachment is the widget's own handling of the event. Messages sent to the
//    window become Qt events.
//  - Timers run from the Qt event loop of the thread that sets them; a thread without an event
//    dispatcher gets none (SetTimer answers 0, so clsCTimer raises "Can't create system timer").
// Windows of the library's own table keep working as before.
//
// Where Qt differs from the message model:
//  - Only events of messages that have listeners leave Qt's own delivery. For those, the previous
//    procedure is the object's event(): event filters installed on it before the first attachment
//    do not see them, filters installed later run first as usual.
//  - A key press with text is one event: consuming WM_KEYDOWN also drops its WM_CHAR, and
//    consuming a WM_CHAR keeps the whole key press from the widget.
//  - A widget without mouse tracking gets moves only while a button is down, and so do listeners.
//  - Handles are looked up and attached on the GUI thread; elsewhere a Qt handle is no window.
//  - A thread that has an event dispatcher but never runs its loop accepts timers that never fire.
namespace QtBackend {

// The QWidget or QWindow that receives the messages of hwnd: a widget when the handle belongs to
// one, else the window. Null when hwnd is no Qt window of this process; looked up on the GUI
// thread only.
QObject* windowObject(WindowSystem::Handle hwnd);

} // namespace QtBackend

} // namespace kestrova

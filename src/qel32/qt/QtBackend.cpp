#include "qel32/qt/QtBackend.h"

#include "qel32/QtTimerDriver.h"
#include "qel32/SubclassProperties.h"
#include "qel32/qt/QtMessages.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <exception>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace kestrova {

using namespace WindowSystem;

namespace {

LResult nativeProc(Handle hwnd, std::uint32_t msg, WParam wParam, LParam lParam);

// A Qt event on its way through the procedure of its window. The widget's own handling runs when
// the chain of procedures reaches nativeProc with the event's message; a key press with text goes
// through WM_KEYDOWN and then one WM_CHAR per character before the widget gets it.
struct InFlight {
    Handle hwnd;
    QPointer<QObject> target; // a listener may destroy it
    QEvent* event;
    std::uint32_t awaited;
    std::vector<WParam> chars;
    std::size_t nextChar = 0;
    bool delivered = false;
    LResult result = 0;
};

thread_local std::vector<InFlight*> inFlight;

// A message sent to the window is turned into a Qt event; that event goes past the filter to the
// object's normal handling instead of back to the listeners that sent it on.
struct Passthrough {
    QObject* target;
    QEvent::Type type;
};
thread_local std::vector<Passthrough> passthrough;

class WindowLink;

struct Links {
    std::mutex mutex;
    std::unordered_map<Handle, WindowLink*> byHandle;
};

Links& links() {
    static Links l;
    return l;
}

// Watches the events of one adopted window and hands them to its procedure while it is subclassed.
class WindowLink : public QObject {
public:
    WindowLink(Handle hwnd, QObject* target) : m_hwnd(hwnd), m_target(target) {
        target->installEventFilter(this);
        m_destroyed = QObject::connect(target, &QObject::destroyed, [hwnd] { forget(hwnd); });
    }
    ~WindowLink() override {
        QObject::disconnect(m_destroyed);
        if (m_target)
            m_target->removeEventFilter(this);
    }

    QObject* target() const { return m_target; }

    // The handle is no window any more: its object is gone or its native window was destroyed.
    static void forget(Handle hwnd) {
        WindowLink* link = nullptr;
        {
            std::lock_guard lock(links().mutex);
            const auto it = links().byHandle.find(hwnd);
            if (it == links().byHandle.end())
                return;
            link = it->second;
            links().byHandle.erase(it);
        }
        destroyWindow(hwnd);
        delete link;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_target)
            return false;
        if (event->type() == QEvent::WinIdChange ||
            (event->type() == QEvent::PlatformSurface &&
             static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                 QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)) {
            forget(m_hwnd); // deletes this filter; the event goes on
            return false;
        }
        // Not subclassed: the object handles its events as if nothing were attached.
        if (GetWindowLongA(m_hwnd, GWL_WNDPROC) == reinterpret_cast<LongPtr>(&nativeProc))
            return false;
        for (const Passthrough& p : passthrough) {
            if (p.target == watched && p.type == event->type())
                return false;
        }
        const std::optional<QtMessages::Message> message = QtMessages::fromEvent(watched, event);
        if (!message)
            return false;
        InFlight current{m_hwnd, watched, event, message->msg, {}};
        if (message->msg == WM_KEYDOWN) {
            for (const QChar c : static_cast<QKeyEvent*>(event)->text())
                current.chars.push_back(c.unicode());
        }
        if (!wanted(message->msg) && (current.chars.empty() || !wanted(WM_CHAR)))
            return false;

        inFlight.push_back(&current);
        struct Pop {
            ~Pop() { inFlight.pop_back(); }
        } pop;
        try {
            SendMessageA(m_hwnd, message->msg, message->wParam, message->lParam);
        } catch (const std::exception& e) {
            // Nothing may unwind through Qt's event delivery. The object still gets its event.
            qCritical("Qel32: a listener of window %llu failed on message %u: %s",
                      static_cast<unsigned long long>(m_hwnd), message->msg, e.what());
            return current.delivered || !current.target;
        }
        if (!current.delivered && current.target) {
            // Consumed: the object never sees the event. A close that nobody let through is refused.
            if (event->type() == QEvent::Close)
                event->ignore();
            else
                event->accept();
        }
        return true;
    }

private:
    // A window that clsGSubclass subclassed hands over only the messages that have listeners, so
    // the others keep all of Qt's own delivery; a procedure set otherwise gets every message.
    bool wanted(std::uint32_t msg) const {
        if (GetPropA(m_hwnd, SubclassProperties::procName(m_hwnd)) == 0)
            return true;
        return GetPropA(m_hwnd, SubclassProperties::listenerCountName(m_hwnd, msg)) > 0;
    }

    Handle m_hwnd;
    QPointer<QObject> m_target;
    QMetaObject::Connection m_destroyed;
};

LResult deliver(InFlight& f) {
    f.delivered = true;
    if (!f.target)
        return 0;
    // Through QObject, whose event() is public; the call reaches the object's own override.
    f.result = f.target->event(f.event) ? 1 : 0;
    return f.result;
}

// A message that arrived without a Qt event: it becomes one, handled as Qt handles it.
LResult synthesize(QObject* target, std::uint32_t msg, WParam wParam, LParam lParam) {
    const std::optional<QEvent::Type> type = QtMessages::eventType(target, msg, wParam);
    if (!type)
        return 0;
    passthrough.push_back({target, *type});
    struct Pop {
        ~Pop() { passthrough.pop_back(); }
    } pop;
    return QtMessages::send(target, msg, wParam, lParam) ? 1 : 0;
}

// The procedure every Qt window starts with: the object's normal handling of the event in flight,
// or of a message sent to the window.
LResult nativeProc(Handle hwnd, std::uint32_t msg, WParam wParam, LParam lParam) {
    if (!inFlight.empty()) {
        InFlight& f = *inFlight.back();
        if (f.hwnd == hwnd && (msg == f.awaited || (msg == WM_KEYDOWN && f.awaited == WM_CHAR))) {
            // The object gets its event once; a further call of the previous procedure answers as
            // the first did.
            if (f.delivered || msg != f.awaited)
                return f.result;
            if (f.awaited == WM_KEYDOWN && !f.chars.empty()) {
                f.awaited = WM_CHAR;
                return SendMessageA(hwnd, WM_CHAR, f.chars[0], lParam);
            }
            if (f.awaited == WM_CHAR && ++f.nextChar < f.chars.size())
                return SendMessageA(hwnd, WM_CHAR, f.chars[f.nextChar], lParam);
            return deliver(f);
        }
    }
    QObject* target = QtBackend::windowObject(hwnd);
    return target ? synthesize(target, msg, wParam, lParam) : 0;
}

// Only the GUI thread may look at its windows.
bool onGuiThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

QObject* findQtWindow(Handle hwnd) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (QWidget* widget = QWidget::find(static_cast<WId>(hwnd)))
            return widget;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (QWindow* window : QGuiApplication::allWindows()) {
            // winId() would create a native window; only existing ones are compared.
            if (window->handle() && window->winId() == static_cast<WId>(hwnd))
                return window;
        }
    }
    return nullptr;
}

bool resolve(Handle hwnd) {
    if (!onGuiThread())
        return false;
    QObject* target = findQtWindow(hwnd);
    if (!target || !adoptWindow(hwnd, &nativeProc))
        return false;
    auto* link = new WindowLink(hwnd, target);
    std::lock_guard lock(links().mutex);
    links().byHandle[hwnd] = link;
    return true;
}

// Gives the calling thread an event-loop driver for its timers, when it has an event dispatcher.
bool attachClock() {
    if (!QAbstractEventDispatcher::instance())
        return false;
    thread_local std::unique_ptr<QtTimerDriver> driver;
    // A driver made by hand on this thread may have come and gone, taking the clock source along.
    driver.reset();
    driver = std::make_unique<QtTimerDriver>();
    return true;
}

struct Installation {
    Installation() {
        setWindowResolver(&resolve);
        setClockAttacher(&attachClock);
    }
    ~Installation() {
        setWindowResolver(nullptr);
        setClockAttacher(nullptr);
    }
};
const Installation installation;

} // namespace

namespace QtBackend {

QObject* windowObject(Handle hwnd) {
    {
        std::lock_guard lock(links().mutex);
        const auto it = links().byHandle.find(hwnd);
        if (it != links().byHandle.end())
            return it->second->target();
    }
    return onGuiThread() ? findQtWindow(hwnd) : nullptr;
}

} // namespace QtBackend

} // namespace kestrova

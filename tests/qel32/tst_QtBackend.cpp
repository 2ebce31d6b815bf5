/*
 * Tests how the Qt backend delivers Win32-style messages to listeners attached through
 * clsGSubclass. Real widgets, native child windows and plain QWindows all get handles, and keys,
 * paints, clicks, closes and other events reach a listener as messages. The listener runs before,
 * after or instead of the window's own handling, depending on its EMsgResponse. RecordingWidget
 * and Listener both append to the shared seen list, so a test compares one ordered list to tell
 * who ran when; init empties it before each test. Attaching must store window properties that
 * detaching removes, leaving the window as if never touched. The last tests run clsCTimer on the
 * GUI thread, on a worker with an event loop, and on a thread without one.
 */
#include "qel32/Qel32Error.h"
#include "qel32/clsCTimer.h"
#include "qel32/clsGSubclass.h"
#include "qel32/qt/QtBackend.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRasterWindow>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace kestrova;

using namespace WindowSystem;

namespace {

// What the widgets and the listeners saw, in order.
QStringList seen;

// A window that records its own handling of keys, paints, clicks and closes.
class RecordingWidget : public QWidget {
public:
    // Strong focus lets QTest deliver keys to the widget, and the fixed size gives clicks and
    // paints a known area.
    explicit RecordingWidget(QString name, QWidget* parent = nullptr)
        : QWidget(parent), m_name(std::move(name)) {
        setFocusPolicy(Qt::StrongFocus);
        // It fills all of itself, so a repaint of a child leaves its parent alone.
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(100, 60);
    }
    // When set, closeEvent rejects the close, so close() returns false and the window stays up for
    // later steps.
    bool refuseClose = false;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Records the key's sequence name followed by its text, so B with text b reads as "key
        // Bb".
        seen << m_name + " key " + QKeySequence(e->key()).toString() + e->text();
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        seen << m_name + " release " + QKeySequence(e->key()).toString();
    }
    void mousePressEvent(QMouseEvent* e) override {
        // The position is widget-local, matching the point handed to QTest.
        seen << QStringLiteral("%1 press %2,%3").arg(m_name).arg(e->position().x()).arg(e->position().y());
    }
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::darkCyan);
        seen << m_name + " paint";
    }
    void closeEvent(QCloseEvent* e) override {
        seen << m_name + " close";
        e->setAccepted(!refuseClose);
    }

private:
    QString m_name;
};

// One message as a listener saw it, kept so tests can check the exact parameters afterwards.
struct Received {
    std::uint32_t msg;
    WParam wParam;
    LParam lParam;
};

// Logs each call under its name in seen and in received, then returns handler's result, or 0 when
// no handler is set. Its fixed EMsgResponse decides whether the service runs it before, after or
// instead of the window's own procedure.
class Listener : public clsISubclass {
public:
    Listener(QString name, EMsgResponse response) : m_name(std::move(name)), m_response(response) {}

    EMsgResponse MsgResponse() const override { return m_response; }
    LResult WindowProc(Handle, std::uint32_t iMsg, WParam wParam, LParam lParam) override {
        seen << m_name;
        received.push_back({iMsg, wParam, lParam});
        // A new clsGSubclass is queried here, yet the tests expect the message being dispatched,
        // so this state is shared across instances.
        currentMessages.push_back(clsGSubclass().CurrentMessage());
        return handler ? handler(iMsg, wParam, lParam) : 0;
    }

    std::vector<Received> received;
    std::vector<std::uint32_t> currentMessages;
    std::function<LResult(std::uint32_t, WParam, LParam)> handler;

private:
    QString m_name;
    EMsgResponse m_response;
};

// winId creates the native window if it has none yet, and its id is the Handle the backend maps
// back to the widget.
Handle handleOf(QWidget& widget) {
    return static_cast<Handle>(widget.winId());
}

// Passes only when call throws Qel32Error with this code and description. Returning normally fails
// the test.
void verifyError(const std::function<void()>& call, int code, const char* description) {
    try {
        call();
        QFAIL("no error raised");
    } catch (const Qel32Error& e) {
        QCOMPARE(e.code(), code);
        QCOMPARE(e.description(), std::string(description));
    }
}

// Drives a window with keys, a click, a repaint and a refused close, as a user and the system would.
void exercise(QWidget& window, QWidget& focus) {
    // QTest key and mouse calls, repaint and close all reach the widget before returning, so seen
    // holds the whole sequence when this ends.
    QTest::keyClick(&focus, Qt::Key_B);
    QTest::keyClick(&focus, Qt::Key_Return);
    QTest::mouseClick(&focus, Qt::LeftButton, {}, QPoint(4, 5));
    focus.repaint();
    window.close();
}

} // namespace

class tst_QtBackend : public QObject {
    Q_OBJECT

    clsGSubclass m_service;

private slots:
    // seen is global, so each test starts with it empty.
    void init() { seen.clear(); }

    void listenersOfARealWindow_data() {
        QTest::addColumn<bool>("nativeChild");
        QTest::newRow("top-level window") << false;
        QTest::newRow("native child window") << true;
    }
    // The same steps run on a top-level widget and on a native child, because the child has a
    // handle of its own.
    void listenersOfARealWindow() {
        QFETCH(bool, nativeChild);
        RecordingWidget top("top");
        RecordingWidget* child = nullptr;
        if (nativeChild) {
            child = new RecordingWidget("child", &top);
            // WA_NativeWindow gives the child its own platform window, so its winId names the
            // child and not the top window.
            child->setAttribute(Qt::WA_NativeWindow);
            child->setGeometry(10, 10, 40, 30);
        }
        RecordingWidget& widget = child ? *child : top;
        const QString name = child ? "child" : "top";
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        widget.activateWindow();
        widget.setFocus();
        const Handle hwnd = handleOf(widget);
        QCOMPARE(QtBackend::windowObject(hwnd), &widget);
        // This is the procedure from before any attach; the checks after detaching compare against
        // it.
        const LongPtr ownProcedure = GetWindowLongA(hwnd, GWL_WNDPROC);

        Listener keys("key listener", EMsgResponse::emrConsume);
        Listener paints("paint listener", EMsgResponse::emrPreprocess);
        // Attaching stores properties on the window: a count under C plus the handle, the previous
        // procedure under the handle, and each listener under handle#message#index.
        m_service.AttachMessage(keys, hwnd, WM_KEYDOWN);
        m_service.AttachMessage(paints, hwnd, WM_PAINT);
        // Two attached messages make the count 2.
        QCOMPARE(GetPropA(hwnd, "C" + std::to_string(hwnd)), LongPtr(2));
        QCOMPARE(GetPropA(hwnd, std::to_string(hwnd)), ownProcedure);
        QCOMPARE(GetPropA(hwnd, std::to_string(hwnd) + "#" + std::to_string(WM_KEYDOWN) + "#1"),
                 reinterpret_cast<LongPtr>(static_cast<clsISubclass*>(&keys)));

        seen.clear();
        // A click sends both press and release, but only WM_KEYDOWN is attached.
        QTest::keyClick(&widget, Qt::Key_A);
        widget.repaint();
        // The key is consumed: the widget gets only its release. The paint reaches the listener
        // after the widget drew.
        QCOMPARE(seen, (QStringList{"key listener", name + " release A", name + " paint", "paint listener"}));
        QCOMPARE(keys.received.size(), std::size_t(1));
        QCOMPARE(keys.received[0].wParam, WParam('A'));
        QCOMPARE(keys.received[0].lParam & 0xFFFF, LParam(1)); // one key stroke
        QCOMPARE(keys.currentMessages, std::vector<std::uint32_t>{WM_KEYDOWN});
        QCOMPARE(paints.currentMessages.back(), WM_PAINT);

        // Once both listeners are gone, every property is removed and the previous procedure is
        // back in place.
        m_service.DetachMessage(keys, hwnd, WM_KEYDOWN);
        m_service.DetachMessage(paints, hwnd, WM_PAINT);
        QVERIFY(properties(hwnd).empty());
        QCOMPARE(GetWindowLongA(hwnd, GWL_WNDPROC), ownProcedure);

        // After detaching, the window behaves exactly as one that was never attached.
        RecordingWidget untouchedTop("top");
        RecordingWidget* untouchedChild = nullptr;
        if (nativeChild) {
            untouchedChild = new RecordingWidget("child", &untouchedTop);
            untouchedChild->setAttribute(Qt::WA_NativeWindow);
            untouchedChild->setGeometry(10, 10, 40, 30);
        }
        RecordingWidget& untouched = untouchedChild ? *untouchedChild : untouchedTop;
        untouchedTop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&untouchedTop));
        // Both windows refuse the close that ends exercise, so they stay open and their logs stay
        // comparable.
        top.refuseClose = untouchedTop.refuseClose = true;
        seen.clear();
        exercise(top, widget);
        const QStringList detached = seen;
        seen.clear();
        exercise(untouchedTop, untouched);
        // Equal logs show the detached window handles everything as a fresh one would.
        // keys.received stays at its single earlier entry.
        QCOMPARE(detached, seen);
        QVERIFY(detached.contains(name + " key Bb"));
        QCOMPARE(keys.received.size(), std::size_t(1));
    }

    // A window without widgets is attached through its QWindow.
    void plainQtWindow() {
        // QRasterWindow has no QWidget, so the backend must map the handle to the QWindow itself.
        struct Window : QRasterWindow {
            void keyPressEvent(QKeyEvent* e) override { seen << "window key " + e->text(); }
            void paintEvent(QPaintEvent*) override {
                QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkCyan);
                seen << QStringLiteral("window paint");
            }
        } window;
        window.resize(80, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const Handle hwnd = static_cast<Handle>(window.winId());
        QCOMPARE(QtBackend::windowObject(hwnd), &window);
        Listener keys("key listener", EMsgResponse::emrConsume);
        Listener paints("paint listener", EMsgResponse::emrPreprocess);
        m_service.AttachMessage(keys, hwnd, WM_KEYDOWN);
        m_service.AttachMessage(paints, hwnd, WM_PAINT);
        seen.clear();
        QTest::keyClick(&window, Qt::Key_X);
        // update only schedules a paint, so QTRY_VERIFY runs the event loop until the listener has
        // seen it.
        window.update();
        QTRY_VERIFY(seen.contains("paint listener"));
        // The key was consumed, so no "window key" entry appears.
        QCOMPARE(seen, (QStringList{"key listener", "window paint", "paint listener"}));
        m_service.DetachMessage(keys, hwnd, WM_KEYDOWN);
        m_service.DetachMessage(paints, hwnd, WM_PAINT);
        seen.clear();
        QTest::keyClick(&window, Qt::Key_X);
        // After detaching, the key reaches the window with its text.
        QCOMPARE(seen, QStringList{"window key x"});
    }

    // Events of messages nobody listens to take Qt's way untouched, past every other event filter.
    void otherMessagesKeepTheirWay() {
        // Only WM_PAINT is attached, so a key must pass both the extra event filter and the widget
        // unchanged.
        RecordingWidget widget("widget");
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        struct Watcher : QObject {
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::KeyPress)
                    seen << QStringLiteral("watcher key");
                // Returning false lets the key go on to the widget.
                return false;
            }
        } watcher;
        widget.installEventFilter(&watcher);
        const Handle hwnd = handleOf(widget);
        Listener listener("listener", EMsgResponse::emrPreprocess);
        m_service.AttachMessage(listener, hwnd, WM_PAINT);
        seen.clear();
        QTest::keyClick(&widget, Qt::Key_C);
        QCOMPARE(seen, (QStringList{"watcher key", "widget key Cc", "widget release C"}));
        m_service.DetachMessage(listener, hwnd, WM_PAINT);
    }

    // The widget's own painting is the previous procedure of WM_PAINT.
    void paintAroundTheWidget_data() {
        QTest::addColumn<int>("response");
        QTest::addColumn<QStringList>("expected");
        // With emrPreprocess the widget paints first and the listener after. emrPostProcess
        // reverses that, and emrConsume skips the widget.
        QTest::newRow("pre") << int(EMsgResponse::emrPreprocess) << QStringList{"widget paint", "listener"};
        QTest::newRow("post") << int(EMsgResponse::emrPostProcess) << QStringList{"listener", "widget paint"};
        QTest::newRow("consume") << int(EMsgResponse::emrConsume) << QStringList{"listener"};
    }
    void paintAroundTheWidget() {
        QFETCH(int, response);
        QFETCH(QStringList, expected);
        RecordingWidget widget("widget");
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        const Handle hwnd = handleOf(widget);
        Listener listener("listener", EMsgResponse(response));
        m_service.AttachMessage(listener, hwnd, WM_PAINT);
        seen.clear();
        widget.repaint();
        QCOMPARE(seen, expected);
        // Sent to the window, the message repaints it the same way.
        seen.clear();
        // A sent WM_PAINT with zero parameters must give the same order as a Qt repaint.
        SendMessageA(hwnd, WM_PAINT, 0, 0);
        QCOMPARE(seen, expected);
        m_service.DetachMessage(listener, hwnd, WM_PAINT);
    }

    // A listener that lets everything but digits through to a line edit, the way a filtering
    // component does: it consumes the character and calls the previous procedure itself.
    void characterFilterOnALineEdit() {
        // The line edit has its own handle, so characters typed by QTest arrive at the listener as
        // WM_CHAR.
        QLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        const Handle hwnd = handleOf(edit);
        Listener filter("filter", EMsgResponse::emrConsume);
        filter.handler = [&](std::uint32_t msg, WParam wParam, LParam lParam) -> LResult {
            // Digits return 0 without the previous procedure, so they never reach the edit. Every
            // other character goes on through CallOldWindowProc.
            if (QChar(char16_t(wParam)).isDigit())
                return 0;
            return m_service.CallOldWindowProc(hwnd, msg, wParam, lParam);
        };
        m_service.AttachMessage(filter, hwnd, WM_CHAR);
        QTest::keyClicks(&edit, "a1b22c");
        QCOMPARE(edit.text(), QStringLiteral("abc"));
        // The listener sees all six characters, digits included, before it filters them.
        QCOMPARE(filter.received.size(), std::size_t(6));
        QCOMPARE(filter.received[1].wParam, WParam('1'));

        // A message sent to the window takes the same way: through the listener to the edit.
        SendMessageA(hwnd, WM_CHAR, 'd', 1);
        // The sent '7' is dropped just like a typed digit, while the sent 'd' reaches the edit.
        SendMessageA(hwnd, WM_CHAR, '7', 1);
        QCOMPARE(edit.text(), QStringLiteral("abcd"));
        // Six typed messages plus two sent ones make eight.
        QCOMPARE(filter.received.size(), std::size_t(8));

        m_service.DetachMessage(filter, hwnd, WM_CHAR);
        // Once detached, a digit reaches the edit again.
        QTest::keyClicks(&edit, "9");
        QCOMPARE(edit.text(), QStringLiteral("abcd9"));
    }

    // Each listener gets what the user did, as the message and its parameters.
    void messagesOfUserActions_data() {
        // Each row names the action to perform and the message, wParam and lParam the listener
        // must finally see. Positions and sizes use the same numbers the action uses.
        QTest::addColumn<QString>("action");
        QTest::addColumn<std::uint32_t>("msg");
        QTest::addColumn<quintptr>("wParam");
        QTest::addColumn<qintptr>("lParam");
        QTest::newRow("left press") << "left click" << WM_LBUTTONDOWN << quintptr(MK_LBUTTON)
                                    << qintptr(makeLParam(7, 9));
        QTest::newRow("left release")
            << "left click" << WM_LBUTTONUP << quintptr(0) << qintptr(makeLParam(7, 9));
        QTest::newRow("right double click")
            << "right double click" << WM_RBUTTONDBLCLK << quintptr(MK_RBUTTON) << qintptr(makeLParam(3, 2));
        QTest::newRow("shift move") << "shift move" << WM_MOUSEMOVE << quintptr(MK_SHIFT)
                                    << qintptr(makeLParam(11, 12));
        // The wheel delta of -120 fills the high word as 0x10000 - 120 = 0xFF88, and the Control
        // flag sits in the low word.
        QTest::newRow("wheel back") << "wheel" << WM_MOUSEWHEEL << quintptr(MK_CONTROL | (0xFF88u << 16))
                                    << qintptr(makeLParam(25, 30));
        QTest::newRow("resize") << "resize" << WM_SIZE << quintptr(SIZE_RESTORED)
                                << qintptr(makeLParam(120, 80));
        QTest::newRow("move") << "move" << WM_MOVE << quintptr(0) << qintptr(makeLParam(-3, 40));
        // lParam is a repeat count of 1 with bits 30 and 31 set, as a key release carries them.
        QTest::newRow("key up") << "key" << WM_KEYUP << quintptr(0x1B) << qintptr(1 | 3LL << 30);
        QTest::newRow("hide") << "hide" << WM_SHOWWINDOW << quintptr(0) << qintptr(0);
        QTest::newRow("close") << "close" << WM_CLOSE << quintptr(0) << qintptr(0);
        QTest::newRow("activate") << "activate" << WM_ACTIVATE << quintptr(WA_ACTIVE) << qintptr(0);
        // The timer row's wParam is replaced at run time by the id that startTimer returns.
        QTest::newRow("timer") << "timer" << WM_TIMER << quintptr(0) << qintptr(0);
    }
    void messagesOfUserActions() {
        QFETCH(QString, action);
        QFETCH(std::uint32_t, msg);
        QFETCH(quintptr, wParam);
        QFETCH(qintptr, lParam);
        RecordingWidget widget("widget");
        // Without tracking, Qt reports moves only while a button is down.
        widget.setMouseTracking(true);
        widget.move(20, 20);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        const Handle hwnd = handleOf(widget);
        Listener listener("listener", EMsgResponse::emrPreprocess);
        m_service.AttachMessage(listener, hwnd, msg);

        int timerId = 0;
        if (action == "left click") {
            QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(7, 9));
        } else if (action == "right double click") {
            QTest::mouseDClick(&widget, Qt::RightButton, {}, QPoint(3, 2));
        } else if (action == "shift move") {
            QMouseEvent move(QEvent::MouseMove, QPointF(11, 12), widget.mapToGlobal(QPointF(11, 12)),
                             Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
            QApplication::sendEvent(&widget, &move);
        } else if (action == "wheel") {
            // The local position 25,30 becomes the expected lParam, and the angle delta of -120
            // becomes the high word of wParam.
            QWheelEvent wheel(QPointF(1, 1), QPointF(25, 30), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&widget, &wheel);
        } else if (action == "resize") {
            widget.resize(120, 80);
        } else if (action == "move") {
            // A move event to -3,40 is sent straight to the widget, so no real window move is
            // needed.
            QMoveEvent move(QPoint(-3, 40), widget.pos());
            QApplication::sendEvent(&widget, &move);
        } else if (action == "key") {
            QTest::keyClick(&widget, Qt::Key_Escape);
        } else if (action == "hide") {
            widget.hide();
        } else if (action == "close") {
            widget.close();
        } else if (action == "activate") {
            // Activating another window first makes the widget's own activation a real change,
            // which sends WM_ACTIVATE.
            QWidget other;
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            widget.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&widget));
        } else if (action == "timer") {
            timerId = widget.startTimer(1);
            wParam = quintptr(timerId);
        }
        // Some of these messages come through the event loop, so this waits until at least one of
        // the attached kind has arrived.
        QTRY_VERIFY(std::any_of(listener.received.begin(), listener.received.end(),
                                [&](const Received& r) { return r.msg == msg; }));
        if (timerId)
            widget.killTimer(timerId);
        // The last one: an activation comes after the deactivation that made room for it.
        const auto it = std::find_if(listener.received.rbegin(), listener.received.rend(),
                                     [&](const Received& r) { return r.msg == msg; });
        QCOMPARE(quintptr(it->wParam), wParam);
        QCOMPARE(qintptr(it->lParam), lParam);
        m_service.DetachMessage(listener, hwnd, msg);
    }

    // A consuming listener on WM_CLOSE keeps the window open, whether the close comes from Qt or
    // as a sent message.
    void consumedCloseKeepsTheWindowOpen() {
        RecordingWidget widget("widget");
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        const Handle hwnd = handleOf(widget);
        seen.clear();
        Listener guard("guard", EMsgResponse::emrConsume);
        m_service.AttachMessage(guard, hwnd, WM_CLOSE);
        QVERIFY(!widget.close());
        QVERIFY(widget.isVisible());
        SendMessageA(hwnd, WM_CLOSE, 0, 0);
        QVERIFY(widget.isVisible());
        // Two guard entries and no "widget close" show the widget's own handler was skipped both
        // times.
        QCOMPARE(seen, (QStringList{"guard", "guard"}));
        m_service.DetachMessage(guard, hwnd, WM_CLOSE);
        // Sent without listeners, the message closes the window as its own handling does.
        SendMessageA(hwnd, WM_CLOSE, 0, 0);
        // Now the widget's closeEvent runs and the window hides.
        QVERIFY(!widget.isVisible());
        QCOMPARE(seen.last(), QStringLiteral("widget close"));
    }

    // Attaching to a handle that names no window throws Qel32Error 13083, both for a made-up value
    // and for the handle of a destroyed widget.
    void handlesThatAreNoWindow() {
        Listener listener("listener", EMsgResponse::emrPreprocess);
        verifyError([&] { m_service.AttachMessage(listener, 0x7ffffff0u, WM_PAINT); }, 13083,
                    "Invalid window");

        auto widget = std::make_unique<RecordingWidget>("widget");
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        const Handle hwnd = handleOf(*widget);
        m_service.AttachMessage(listener, hwnd, WM_PAINT);
        widget.reset();
        // The handle died with its window, properties and all; the listener may still go away.
        QVERIFY(!isWindow(hwnd));
        QVERIFY(properties(hwnd).empty());
        QCOMPARE(QtBackend::windowObject(hwnd), nullptr);
        verifyError([&] { m_service.AttachMessage(listener, hwnd, WM_PAINT); }, 13083, "Invalid window");

        // A window of the library's own table still works beside the Qt ones.
        seen.clear();
        const Handle own = createWindow();
        m_service.AttachMessage(listener, own, WM_PAINT);
        // The send returns 0, the listener's result when no handler is set.
        QCOMPARE(SendMessageA(own, WM_PAINT, 0, 0), LResult(0));
        QCOMPARE(seen, QStringList{"listener"});
        m_service.DetachMessage(listener, own, WM_PAINT);
        destroyWindow(own);
    }

    // The timer lives on the GUI thread, and QTRY_VERIFY spins the event loop until three ticks
    // have arrived.
    void timerOfTheGuiThreadTicks() {
        clsCTimer timer;
        int ticks = 0;
        timer.connectThatTime([&] { ++ticks; });
        timer.setInterval(5);
        QTRY_VERIFY(ticks >= 3);
    }

    // The timer must be created, started and destroyed on the worker thread.
    // BlockingQueuedConnection runs each lambda there and waits, so the timer is set up before
    // ticks are polled.
    void timerOfAWorkerThreadWithAnEventLoop() {
        QThread worker;
        worker.start();
        QObject context;
        context.moveToThread(&worker);
        std::unique_ptr<clsCTimer> timer;
        std::atomic<int> ticks{0};
        std::atomic<bool> onWorker{true};
        bool started = QMetaObject::invokeMethod(
            &context,
            [&] {
                timer = std::make_unique<clsCTimer>();
                timer->connectThatTime([&] {
                    // onWorker stays true only if every tick ran on the worker thread.
                    onWorker = onWorker && QThread::currentThread() == &worker;
                    ++ticks;
                });
                timer->setInterval(5);
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(started);
        QTRY_VERIFY(ticks >= 3);
        QVERIFY(onWorker);
        // The timer is reset on its own thread, and the thread is then stopped and joined.
        QMetaObject::invokeMethod(
            &context, [&] { timer.reset(); }, Qt::BlockingQueuedConnection);
        worker.quit();
        QVERIFY(worker.wait());
    }

    // A std::thread has no Qt event loop, so setInterval throws Qel32Error 13652 and the interval
    // stays 0.
    void timerOfAThreadWithoutEventLoopIsRefused() {
        int code = 0;
        int interval = -1;
        std::thread([&] {
            clsCTimer timer;
            try {
                timer.setInterval(20);
            } catch (const Qel32Error& e) {
                code = e.code();
            }
            interval = timer.Interval();
        }).join();
        QCOMPARE(code, 13652);
        QCOMPARE(interval, 0);
    }
};

QTEST_MAIN(tst_QtBackend)
#include "tst_QtBackend.moc"

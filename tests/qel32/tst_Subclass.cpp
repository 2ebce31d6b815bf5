/*
 * Tests clsGSubclass, which replaces a window's procedure so that clsISubclass listeners, attached
 * per window and per message, run before, after or instead of the previous procedure. Before each
 * test, init creates a fresh window whose procedure is `original`, which logs "prev" into the
 * shared `calls` list. Listener logs its name there too, so the tests compare call order and
 * return values. Other tests inspect the window properties the service keeps its bookkeeping in,
 * the errors AttachMessage raises, changes to the listener list in mid-dispatch, and the
 * per-thread state read by CallOldWindowProc and CurrentMessage.
 */
#include "qel32/Qel32Error.h"
#include "qel32/clsGSubclass.h"

#include <QTest>
#include <functional>
#include <memory>
#include <thread>

using namespace kestrova;

using namespace WindowSystem;

namespace {

// What the windows' own procedures and the listeners did, in order.
QStringList calls;
// Handle passed to the most recent call of `original`, so a test can check which handle
// CallOldWindowProc forwarded.
Handle lastOriginalHwnd = 0;

// Listener results in these tests are 0 to 4, so 100 marks a value that came from the previous
// procedure.
constexpr LResult kOriginalResult = 100;
// Used only as distinct message keys; in property names they appear in decimal, as 513 and 514.
constexpr std::uint32_t kMsg = 0x0201;
constexpr std::uint32_t kOtherMsg = 0x0202;

// Procedure every window from init starts with; it records "prev" and the handle it was given.
LResult original(Handle hwnd, std::uint32_t, WParam, LParam) {
    calls << QStringLiteral("prev");
    lastOriginalHwnd = hwnd;
    return kOriginalResult;
}

// Procedure of the extra windows, with its own log entry and result, so a call to the wrong
// previous procedure shows in the log.
LResult otherOriginal(Handle, std::uint32_t, WParam, LParam) {
    calls << QStringLiteral("other prev");
    return 200;
}

// Listener whose response mode and result are fixed at construction; it logs its name and can run
// one queued action inside WindowProc to change the service's state in mid-dispatch.
class Listener : public clsISubclass {
public:
    Listener(QString name, EMsgResponse response, LResult result = 0)
        : m_name(std::move(name)), m_response(response), m_result(result) {}

    EMsgResponse MsgResponse() const override { return m_response; }
    LResult WindowProc(Handle, std::uint32_t iMsg, WParam, LParam) override {
        calls << m_name;
        // Records iMsg only when the service's CurrentMessage agrees with it, so a test can check
        // that the current message is set before listeners run.
        seenMessage = clsGSubclass().CurrentMessage() == iMsg ? iMsg : 0;
        const LResult result = m_result;
        if (action) {
            // The action may destroy this listener, so it is moved out first.
            const auto run = std::move(action);
            // A moved-from std::function is left in an unspecified state, so it is cleared
            // explicitly to make the action run once.
            action = nullptr;
            run();
        }
        // The result was copied before the action ran, so returning it reads no member of a
        // listener the action may have destroyed.
        return result;
    }

    std::function<void()> action;
    std::uint32_t seenMessage = 0;

private:
    QString m_name;
    EMsgResponse m_response;
    LResult m_result;
};

// The service's property names embed the handle in decimal, so the tests rebuild them the same
// way.
std::string decimal(Handle hwnd) {
    return std::to_string(hwnd);
}

// Listener entries in the properties are expected to hold the listener's address as an integer.
LongPtr pointerOf(clsISubclass& listener) {
    return reinterpret_cast<LongPtr>(&listener);
}

// Requires call to throw Qel32Error with the given code and text and a fixed source. The number is
// the code OR'd into 0x80040000; for example, 13082 gives 0x8004331A.
void verifyError(const std::function<void()>& call, int code, const char* description) {
    try {
        call();
        QFAIL("no error raised");
    } catch (const Qel32Error& e) {
        QCOMPARE(e.code(), code);
        QCOMPARE(static_cast<std::uint32_t>(e.number()), 0x80040000u | static_cast<std::uint32_t>(code));
        QCOMPARE(e.source(), std::string("Qel32.WindowProc"));
        QCOMPARE(e.description(), std::string(description));
    }
}

} // namespace

// One service object serves every test, while m_window is recreated per test by init and destroyed
// by cleanup.
class tst_Subclass : public QObject {
    Q_OBJECT

    clsGSubclass m_service;
    Handle m_window = 0;

private slots:
    void init() {
        calls.clear();
        m_window = createWindow(&original);
    }
    void cleanup() { destroyWindow(m_window); }

    // Listener i is named 'A'+i and returns i+1. In these rows, a preprocessing first listener
    // runs prev before every listener. Otherwise the last listener's mode decides: post-process
    // runs prev afterwards and returns its 100, and any other mode skips prev and returns the last
    // listener's value. For example, "consume, post" gives A, B, prev and 100, while "post,
    // consume" gives A, B and 2.
    void listenersRunInAttachOrderAroundThePreviousProcedure_data() {
        QTest::addColumn<QList<int>>("responses");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("result");
        const int consume = int(EMsgResponse::emrConsume);
        const int post = int(EMsgResponse::emrPostProcess);
        const int pre = int(EMsgResponse::emrPreprocess);
        // Listener A returns 1, B returns 2, the previous procedure 100.
        QTest::newRow("pre") << QList<int>{pre} << QStringList{"prev", "A"} << 1;
        QTest::newRow("post") << QList<int>{post} << QStringList{"A", "prev"} << 100;
        QTest::newRow("consume") << QList<int>{consume} << QStringList{"A"} << 1;
        QTest::newRow("pre, post") << QList<int>{pre, post} << QStringList{"prev", "A", "B"} << 2;
        QTest::newRow("pre, consume") << QList<int>{pre, consume} << QStringList{"prev", "A", "B"} << 2;
        QTest::newRow("post, post") << QList<int>{post, post} << QStringList{"A", "B", "prev"} << 100;
        QTest::newRow("consume, post") << QList<int>{consume, post} << QStringList{"A", "B", "prev"} << 100;
        QTest::newRow("post, consume") << QList<int>{post, consume} << QStringList{"A", "B"} << 2;
        QTest::newRow("consume, pre") << QList<int>{consume, pre} << QStringList{"A", "B"} << 2;
        QTest::newRow("consume, consume") << QList<int>{consume, consume} << QStringList{"A", "B"} << 2;
    }
    void listenersRunInAttachOrderAroundThePreviousProcedure() {
        QFETCH(QList<int>, responses);
        QFETCH(QStringList, expected);
        QFETCH(int, result);
        std::vector<std::unique_ptr<Listener>> listeners;
        for (int i = 0; i < responses.size(); ++i) {
            listeners.push_back(
                std::make_unique<Listener>(QString(QChar('A' + i)), EMsgResponse(responses[i]), i + 1));
            m_service.AttachMessage(*listeners.back(), m_window, kMsg);
        }
        QCOMPARE(SendMessageA(m_window, kMsg, 1, 2), LResult(result));
        QCOMPARE(calls, expected);
        // Only A's record is checked: it shows CurrentMessage already equalled kMsg when the first
        // listener ran.
        QCOMPARE(listeners.front()->seenMessage, kMsg);

        // A message nobody attached to goes straight to the previous procedure.
        calls.clear();
        QCOMPARE(SendMessageA(m_window, kOtherMsg, 0, 0), kOriginalResult);
        QCOMPARE(calls, QStringList{"prev"});
    }

    // Expected keys: h holds the original procedure, "C"+h the count of all attachments on the
    // window (3), h#<msg>C the count for one message, and h#<msg>#<n> the n-th listener in attach
    // order, counted from 1.
    void bookkeepingUsesTheWindowsProperties() {
        Listener a("A", EMsgResponse::emrConsume), b("B", EMsgResponse::emrConsume);
        m_service.AttachMessage(a, m_window, kMsg);
        m_service.AttachMessage(b, m_window, kMsg);
        m_service.AttachMessage(a, m_window, kOtherMsg);
        const std::string h = decimal(m_window);
        const std::map<std::string, LongPtr> expected{
            {h, reinterpret_cast<LongPtr>(&original)},
            {"C" + h, 3},
            {h + "#513C", 2},
            {h + "#513#1", pointerOf(a)},
            {h + "#513#2", pointerOf(b)},
            {h + "#514C", 1},
            {h + "#514#1", pointerOf(a)},
        };
        QVERIFY(properties(m_window) == expected);
        // While any listener is attached, the window's procedure is the service's own.
        QVERIFY(GetWindowLongA(m_window, GWL_WNDPROC) != reinterpret_cast<LongPtr>(&original));

        // Later entries move down; a count that reaches 0 goes away.
        m_service.DetachMessage(a, m_window, kMsg);
        // Removing A, entry 1 for 513, shifts B from #2 to #1 and lowers both counts, 2 to 1 for
        // the message and 3 to 2 overall.
        QCOMPARE(GetPropA(m_window, h + "#513C"), LongPtr(1));
        QCOMPARE(GetPropA(m_window, h + "#513#1"), pointerOf(b));
        QCOMPARE(properties(m_window).count(h + "#513#2"), std::size_t(0));
        QCOMPARE(GetPropA(m_window, "C" + h), LongPtr(2));
        m_service.DetachMessage(a, m_window, kOtherMsg);
        QCOMPARE(properties(m_window).count(h + "#514C"), std::size_t(0));

        // The last detach puts the original procedure back and leaves nothing behind.
        m_service.DetachMessage(b, m_window, kMsg);
        QCOMPARE(GetWindowLongA(m_window, GWL_WNDPROC), reinterpret_cast<LongPtr>(&original));
        QVERIFY(properties(m_window).empty());
        calls.clear();
        QCOMPARE(SendMessageA(m_window, kMsg, 0, 0), kOriginalResult);
        QCOMPARE(calls, QStringList{"prev"});
    }

    // Attaching the same listener, window and message twice must fail with 13082 and add nothing.
    // A single detach then clears everything, which shows the refused attach left no extra count.
    void duplicateAttachIsRefusedAndCountsNothing() {
        Listener a("A", EMsgResponse::emrConsume);
        m_service.AttachMessage(a, m_window, kMsg);
        const auto before = properties(m_window);
        verifyError([&] { m_service.AttachMessage(a, m_window, kMsg); }, 13082,
                    "Message already handled by another class");
        QVERIFY(properties(m_window) == before);
        m_service.DetachMessage(a, m_window, kMsg);
        QVERIFY(properties(m_window).empty());
        QCOMPARE(GetWindowLongA(m_window, GWL_WNDPROC), reinterpret_cast<LongPtr>(&original));
    }

    // The kind column selects the target: 0 is handle 0, 1 is a destroyed window, 2 is a window
    // owned by another process id, and 3 is created with the flag this row calls fixed procedure.
    void attachToAWindowThatCannotBeSubclassed_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");
        QTest::newRow("no handle") << 0 << 13083 << "Invalid window";
        QTest::newRow("destroyed window") << 1 << 13083 << "Invalid window";
        QTest::newRow("window of another process") << 2 << 13084 << "Can't modify external window";
        QTest::newRow("fixed procedure") << 3 << 13081 << "Can't subclass window";
    }
    void attachToAWindowThatCannotBeSubclassed() {
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, description);
        Handle target = 0;
        if (kind == 1) {
            target = createWindow(&original);
            destroyWindow(target);
        } else if (kind == 2) {
            target = createWindow(&original, {currentProcessId() + 1, false});
        } else if (kind == 3) {
            target = createWindow(&original, {0, true});
        }
        Listener a("A", EMsgResponse::emrConsume);
        verifyError([&] { m_service.AttachMessage(a, target, kMsg); }, code,
                    description.toLatin1().constData());
        // A refused attach leaves no properties; on a window that still exists, its procedure is
        // unchanged too.
        QVERIFY(properties(target).empty());
        if (isWindow(target)) {
            QCOMPARE(GetWindowLongA(target, GWL_WNDPROC), reinterpret_cast<LongPtr>(&original));
            destroyWindow(target);
        }
    }

    void detachingWhatIsNotAttachedChangesNothing_data() {
        QTest::addColumn<bool>("windowAttached");
        QTest::newRow("never attached window") << false;
        QTest::newRow("listener registered for another message") << true;
    }
    // b is detached from kMsg, where at most a listens, and from kMsg + 7, where nobody listens.
    // Neither detach may alter the properties or the procedure.
    void detachingWhatIsNotAttachedChangesNothing() {
        QFETCH(bool, windowAttached);
        Listener a("A", EMsgResponse::emrConsume), b("B", EMsgResponse::emrConsume);
        if (windowAttached) {
            m_service.AttachMessage(a, m_window, kMsg);
            m_service.AttachMessage(b, m_window, kOtherMsg);
        }
        const auto before = properties(m_window);
        const LongPtr procedure = GetWindowLongA(m_window, GWL_WNDPROC);
        m_service.DetachMessage(b, m_window, kMsg);
        m_service.DetachMessage(b, m_window, kMsg + 7); // a message nobody listens to
        QVERIFY(properties(m_window) == before);
        QCOMPARE(GetWindowLongA(m_window, GWL_WNDPROC), procedure);
        if (windowAttached) {
            // a still consumes kMsg and returns its default result 0, so prev never runs.
            QCOMPARE(SendMessageA(m_window, kMsg, 0, 0), LResult(0));
            QCOMPARE(calls, QStringList{"A"});
        }
    }

    void destroyedListenerLeavesNoPointerBehind() {
        const Handle second = createWindow(&otherOriginal);
        auto a = std::make_unique<Listener>("A", EMsgResponse::emrConsume);
        Listener b("B", EMsgResponse::emrPostProcess);
        m_service.AttachMessage(*a, m_window, kMsg);
        m_service.AttachMessage(b, m_window, kMsg);
        m_service.AttachMessage(*a, second, kOtherMsg);
        // Destroying A is expected to detach it everywhere. On m_window, B moves to #1 and the
        // counts fall. second, whose only listener was A, gets its procedure back and loses every
        // property.
        a.reset();
        const std::string h = decimal(m_window);
        QCOMPARE(GetPropA(m_window, h + "#513C"), LongPtr(1));
        QCOMPARE(GetPropA(m_window, h + "#513#1"), pointerOf(b));
        QCOMPARE(GetPropA(m_window, "C" + h), LongPtr(1));
        QVERIFY(properties(second).empty());
        QCOMPARE(GetWindowLongA(second, GWL_WNDPROC), reinterpret_cast<LongPtr>(&otherOriginal));
        QCOMPARE(SendMessageA(m_window, kMsg, 0, 0), kOriginalResult);
        // B post-processes and is now the only listener, so prev runs after it and its 100 is
        // returned.
        QCOMPARE(calls, (QStringList{"B", "prev"}));

        // A listener that outlives its window forgets it quietly.
        Listener c("C", EMsgResponse::emrConsume);
        m_service.AttachMessage(c, second, kMsg);
        destroyWindow(second);
        // Detaching from a window that no longer exists is expected to return without raising.
        m_service.DetachMessage(c, second, kMsg);
    }

    // Listeners A, B, C (B post-processes) on one message; one of them changes the list while the
    // message is being dispatched.
    void listChangedDuringDispatch_data() {
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("next");
        // expected is the log of the dispatch during which the change happens, and next is the log
        // of the following dispatch. A listener removed before its turn is skipped at once ("A
        // detaches B"), and one added mid-dispatch first runs on the next message ("A attaches
        // D"). Removing C leaves B last, and B post-processes, so prev runs.
        QTest::newRow("A detaches itself")
            << "A"
            << "detach A" << QStringList{"A", "B", "C"} << QStringList{"B", "C"};
        QTest::newRow("B detaches itself")
            << "B"
            << "detach B" << QStringList{"A", "B", "C"} << QStringList{"A", "C"};
        QTest::newRow("A detaches B") << "A"
                                      << "detach B" << QStringList{"A", "C"} << QStringList{"A", "C"};
        QTest::newRow("C detaches A") << "C"
                                      << "detach A" << QStringList{"A", "B", "C"} << QStringList{"B", "C"};
        QTest::newRow("A detaches C, B is last")
            << "A"
            << "detach C" << QStringList{"A", "B", "prev"} << QStringList{"A", "B", "prev"};
        QTest::newRow("A destroys itself")
            << "A"
            << "destroy A" << QStringList{"A", "B", "C"} << QStringList{"B", "C"};
        QTest::newRow("B destroys C")
            << "B"
            << "destroy C" << QStringList{"A", "B", "prev"} << QStringList{"A", "B", "prev"};
        QTest::newRow("A attaches D")
            << "A"
            << "attach D" << QStringList{"A", "B", "C"} << QStringList{"A", "B", "C", "D"};
    }
    void listChangedDuringDispatch() {
        QFETCH(QString, actor);
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, next);
        // The map owns all four listeners; D is created here but only the "attach D" row attaches
        // it.
        std::map<QString, std::unique_ptr<Listener>> listeners;
        listeners["A"] = std::make_unique<Listener>("A", EMsgResponse::emrConsume, 1);
        listeners["B"] = std::make_unique<Listener>("B", EMsgResponse::emrPostProcess, 2);
        listeners["C"] = std::make_unique<Listener>("C", EMsgResponse::emrConsume, 3);
        listeners["D"] = std::make_unique<Listener>("D", EMsgResponse::emrConsume, 4);
        for (const char* name : {"A", "B", "C"})
            m_service.AttachMessage(*listeners[name], m_window, kMsg);

        // change has the form "<verb> <target>".
        const QString verb = change.section(' ', 0, 0);
        const QString target = change.section(' ', 1, 1);
        // listeners is captured by reference, so "destroy" erases the map entry and runs the
        // listener's destructor during the dispatch.
        listeners[actor]->action = [&, verb, target] {
            if (verb == "detach")
                m_service.DetachMessage(*listeners[target], m_window, kMsg);
            else if (verb == "destroy")
                listeners.erase(target);
            else
                m_service.AttachMessage(*listeners[target], m_window, kMsg);
        };
        // Return values are not compared here; only the call order matters.
        SendMessageA(m_window, kMsg, 0, 0);
        QCOMPARE(calls, expected);
        calls.clear();
        SendMessageA(m_window, kMsg, 0, 0);
        QCOMPARE(calls, next);

        // Clearing the map destroys every listener, and that alone must detach them all and
        // restore `original`, including D when it was attached.
        listeners.clear();
        QVERIFY(properties(m_window).empty());
        QCOMPARE(GetWindowLongA(m_window, GWL_WNDPROC), reinterpret_cast<LongPtr>(&original));
    }

    void callOldWindowProcUsesTheLastDispatchOfItsThread() {
        Listener a("A", EMsgResponse::emrConsume);
        m_service.AttachMessage(a, m_window, kMsg);
        SendMessageA(m_window, kMsg, 0, 0);
        // After this detach no listener remains, but the thread's record of its last dispatch
        // stays.
        m_service.DetachMessage(a, m_window, kMsg);

        // Outside any dispatch, whatever handle is passed.
        const Handle unrelated = createWindow(&otherOriginal);
        calls.clear();
        // Outside any dispatch, CallOldWindowProc reaches `original`, the previous procedure of
        // this thread's last dispatch. It passes on the handle it was given, unrelated rather than
        // m_window, and CurrentMessage still reports kMsg.
        QCOMPARE(m_service.CallOldWindowProc(unrelated, 9, 0, 0), kOriginalResult);
        QCOMPARE(calls, QStringList{"prev"});
        QCOMPARE(lastOriginalHwnd, unrelated);
        QCOMPARE(m_service.CurrentMessage(), kMsg);

        // A thread that never dispatched has nothing to call.
        LResult elsewhere = -1;
        std::uint32_t elsewhereMessage = 1;
        // A fresh clsGSubclass on a thread that never dispatched returns 0 for both and calls no
        // procedure, so `calls` keeps only the earlier entry.
        std::thread([&] {
            clsGSubclass service;
            elsewhere = service.CallOldWindowProc(unrelated, 9, 0, 0);
            elsewhereMessage = service.CurrentMessage();
        }).join();
        QCOMPARE(elsewhere, LResult(0));
        QCOMPARE(elsewhereMessage, 0u);
        QCOMPARE(calls, QStringList{"prev"});
        destroyWindow(unrelated);
    }

    void nestedDispatchHandsTheOuterStateBack() {
        const Handle inner = createWindow(&otherOriginal);
        Listener outer("outer", EMsgResponse::emrConsume), nested("nested", EMsgResponse::emrConsume);
        m_service.AttachMessage(outer, m_window, kMsg);
        m_service.AttachMessage(nested, inner, kOtherMsg);
        LResult fromOld = 0;
        std::uint32_t messageAfter = 0;
        // The outer listener sends a message to inner during its own dispatch. Afterwards,
        // CurrentMessage and CallOldWindowProc must refer to the outer dispatch again.
        outer.action = [&] {
            SendMessageA(inner, kOtherMsg, 0, 0);
            messageAfter = m_service.CurrentMessage();
            fromOld = m_service.CallOldWindowProc(m_window, kMsg, 0, 0);
        };
        SendMessageA(m_window, kMsg, 0, 0);
        // nested consumes, so otherOriginal never runs; the "prev" entry comes from the outer
        // listener's CallOldWindowProc.
        QCOMPARE(calls, (QStringList{"outer", "nested", "prev"}));
        QCOMPARE(fromOld, kOriginalResult);
        QCOMPARE(messageAfter, kMsg);
        destroyWindow(inner);
    }
};

// Builds a main that runs the test slots without creating an application object.
QTEST_APPLESS_MAIN(tst_Subclass)
#include "tst_Subclass.moc"

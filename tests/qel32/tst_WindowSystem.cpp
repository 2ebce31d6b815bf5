/*
 * Tests the emulated window layer in WindowSystem: window handles and their string-keyed
 * properties, replacing window procedures, sending messages and the per-thread timer table on the
 * simulated clock. Free-function procedures and timer routines write into file-level vectors that
 * init clears before each test, and the tests then compare those recordings. Procedures are told
 * apart by their return values, 11 for procA and 22 for procB. Thread tests run a std::thread and
 * join it before checking, so the shared vectors are only read after the other thread has
 * finished.
 */
#include "qel32/WindowSystem.h"

#include <QTest>
#include <thread>
#include <vector>

using namespace kestrova;

using namespace WindowSystem;

namespace {

// One message as procA received it.
struct Delivery {
    Handle hwnd;
    std::uint32_t msg;
    WParam wParam;
    LParam lParam;
};
std::vector<Delivery> deliveries;

// Records every message it gets and answers 11, so a result of 11 proves procA handled the
// message.
LResult procA(Handle hwnd, std::uint32_t msg, WParam wParam, LParam lParam) {
    deliveries.push_back({hwnd, msg, wParam, lParam});
    return 11;
}

// Records nothing and answers 22, which marks a message it handled.
LResult procB(Handle, std::uint32_t, WParam, LParam) {
    return 22;
}

// One timer call: the timer identifier and the 32-bit time passed with it.
struct Tick {
    std::uintptr_t id;
    std::uint32_t time;
};
std::vector<Tick> ticks;
// The timer that killOtherTick kills on each of its calls.
std::uintptr_t timerToKill = 0;
// Holds the timer that killOtherTick creates. Zero means none has been created yet.
std::uintptr_t timerAddedInRoutine = 0;

// Only WM_TIMER calls are recorded, so any other message a routine might get is ignored.
void recordTick(Handle, std::uint32_t msg, std::uintptr_t id, std::uint32_t time) {
    if (msg == WM_TIMER)
        ticks.push_back({id, time});
}

// Records its own tick and then kills the timer in timerToKill. Only on its first call does it
// create a 5 ms timer, because timerAddedInRoutine guards that step; without the guard every later
// tick would add another timer.
void killOtherTick(Handle hwnd, std::uint32_t msg, std::uintptr_t id, std::uint32_t time) {
    recordTick(hwnd, msg, id, time);
    KillTimer(0, timerToKill);
    if (!timerAddedInRoutine)
        timerAddedInRoutine = SetTimer(0, 0, 5, &recordTick);
}

} // namespace

class tst_WindowSystem : public QObject {
    Q_OBJECT

private slots:
    // Qt calls this before each test, so recordings from one test never reach the next.
    void init() {
        deliveries.clear();
        ticks.clear();
        timerToKill = 0;
        timerAddedInRoutine = 0;
    }

    void propertiesLiveAndDieWithTheirWindow() {
        const Handle w = createWindow(&procA);
        const Handle other = createWindow();
        QVERIFY(w != 0 && other != w);
        // Property names are plain strings. A value may be negative and is returned exactly as
        // stored.
        QVERIFY(SetPropA(w, "C65536", 3));
        QVERIFY(SetPropA(w, "65536#15C", -1));
        QCOMPARE(GetPropA(w, "C65536"), LongPtr(3));
        QCOMPARE(GetPropA(w, "65536#15C"), LongPtr(-1));
        // A missing name, or a name set on another window, reads as 0.
        QCOMPARE(GetPropA(w, "missing"), LongPtr(0));
        QCOMPARE(GetPropA(other, "C65536"), LongPtr(0));
        // Removing returns the stored value. A second removal finds nothing and returns 0.
        QCOMPARE(RemovePropA(w, "C65536"), LongPtr(3));
        QCOMPARE(RemovePropA(w, "C65536"), LongPtr(0));
        // Only "65536#15C" is left.
        QCOMPARE(properties(w).size(), std::size_t(1));

        // Destroying the window drops its properties. After that, setting a property fails and
        // reading one gives 0.
        destroyWindow(w);
        QVERIFY(!isWindow(w));
        QVERIFY(!SetPropA(w, "x", 1));
        QCOMPARE(GetPropA(w, "65536#15C"), LongPtr(0));
        QVERIFY(properties(w).empty());
        // A new window gets a handle other than the destroyed one, and 0 is never a window.
        QVERIFY(createWindow() != w);
        QVERIFY(!isWindow(0));
        destroyWindow(other);
    }

    void procedureSlot_data() {
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("replaced");
        // Only a window of this process, with a procedure that is not fixed, replaced at
        // GWL_WNDPROC, takes the new procedure. Each other row changes one of those and gets 0
        // back, and procA stays in place.
        QTest::newRow("own window") << false << false << GWL_WNDPROC << true;
        QTest::newRow("another process") << true << false << GWL_WNDPROC << false;
        QTest::newRow("fixed procedure") << false << true << GWL_WNDPROC << false;
        QTest::newRow("other index") << false << false << -21 << false;
    }
    void procedureSlot() {
        QFETCH(bool, foreign);
        QFETCH(bool, fixed);
        QFETCH(int, index);
        QFETCH(bool, replaced);
        // The foreign row gives a process id other than the current one. The second member marks
        // the procedure as fixed.
        const Handle w = createWindow(&procA, {foreign ? currentProcessId() + 1 : 0, fixed});
        const LongPtr previous = SetWindowLongA(w, index, reinterpret_cast<LongPtr>(&procB));
        QCOMPARE(previous, replaced ? reinterpret_cast<LongPtr>(&procA) : LongPtr(0));
        QCOMPARE(GetWindowLongA(w, GWL_WNDPROC), reinterpret_cast<LongPtr>(replaced ? &procB : &procA));
        // The answer, 22 or 11, shows which procedure now handles messages.
        QCOMPARE(SendMessageA(w, 5, 6, 7), LResult(replaced ? 22 : 11));
        destroyWindow(w);
    }

    void messagesGoToTheCurrentProcedureOnTheOwnerThread() {
        const Handle w = createWindow(&procA);
        // Setting a null procedure returns 0 and leaves procA in place, as the following send
        // shows.
        QCOMPARE(SetWindowLongA(w, GWL_WNDPROC, 0), LongPtr(0));
        QCOMPARE(SendMessageA(w, 0x10, 2, -3), LResult(11));
        QCOMPARE(deliveries.size(), std::size_t(1));
        QCOMPARE(deliveries[0].hwnd, w);
        QCOMPARE(deliveries[0].msg, 0x10u);
        QCOMPARE(deliveries[0].wParam, WParam(2));
        QCOMPARE(deliveries[0].lParam, LParam(-3));
        // CallWindowProcA calls the given procedure directly and skips the window's own. A null
        // procedure yields 0.
        QCOMPARE(CallWindowProcA(&procB, w, 1, 0, 0), LResult(22));
        QCOMPARE(CallWindowProcA(nullptr, w, 1, 0, 0), LResult(0));
        // Neither a window without a procedure nor handle 0 has anyone to answer, so both yield 0.
        QCOMPARE(SendMessageA(createWindow(), 1, 0, 0), LResult(0));
        QCOMPARE(SendMessageA(0, 1, 0, 0), LResult(0));

        pid_t process = 0;
        // The window belongs to the thread and process that created it.
        QCOMPARE(windowThreadProcessId(w, &process), currentThreadId());
        QCOMPARE(process, currentProcessId());
        LResult fromOtherThread = -1;
        pid_t otherThread = 0;
        // A send from another thread yields 0 and never reaches procA, as the unchanged count of 1
        // shows.
        std::thread([&] {
            fromOtherThread = SendMessageA(w, 0x10, 0, 0);
            otherThread = currentThreadId();
        }).join();
        QCOMPARE(fromOtherThread, LResult(0));
        QVERIFY(otherThread != currentThreadId());
        QCOMPARE(deliveries.size(), std::size_t(1));
        destroyWindow(w);
    }

    void timersFireInTimeOrderOncePerInterval() {
        const std::uintptr_t a = SetTimer(0, 0, 30, &recordTick);
        const std::uintptr_t b = SetTimer(0, 0, 50, &recordTick);
        QVERIFY(a != 0 && b != 0 && a != b);
        QCOMPARE(timerCount(), std::size_t(2));
        // The 30 ms timer is the next one due.
        QCOMPARE(nextTimerDue(), std::optional<std::uint64_t>(30));
        const std::uint64_t start = clockTime();
        // At 29 ms nothing is due yet. The further 121 ms brings the clock to 150.
        advanceClock(29);
        QVERIFY(ticks.empty());
        advanceClock(121);
        QCOMPARE(clockTime(), start + 150);
        const std::vector<std::pair<std::uintptr_t, std::uint64_t>> expected{
            {a, 30}, {b, 50}, {a, 60}, {a, 90}, {b, 100}, {a, 120}, {a, 150}, {b, 150}};
        QCOMPARE(ticks.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(ticks[i].id, expected[i].first);
            // The tick time is the clock value cut to 32 bits.
            QCOMPARE(ticks[i].time, std::uint32_t(start + expected[i].second));
        }
        // Setting a running timer's identifier again starts its interval afresh.
        QCOMPARE(SetTimer(0, a, 100, &recordTick), a);
        QVERIFY(KillTimer(0, b));
        // Killing an unknown identifier returns false.
        QVERIFY(!KillTimer(0, b));
        ticks.clear();
        // a restarted at 100 ms, so the 99 ms mark passes silently and the tick comes at exactly
        // 100.
        advanceClock(99);
        QVERIFY(ticks.empty());
        advanceClock(1);
        QCOMPARE(ticks.size(), std::size_t(1));
        QVERIFY(KillTimer(0, a));
        QCOMPARE(timerCount(), std::size_t(0));
        QVERIFY(!nextTimerDue());
    }

    void routinesMaySetAndKillTimers() {
        // The killer is set before its victim. Both are due at 10, and the test relies on the
        // killer running first.
        const std::uintptr_t killer = SetTimer(0, 0, 10, &killOtherTick);
        timerToKill = SetTimer(0, 0, 10, &recordTick);
        advanceClock(10);
        // The second timer was due at the same moment but died first; the one born in the routine
        // runs from then on.
        QCOMPARE(ticks.size(), std::size_t(1));
        QCOMPARE(ticks[0].id, killer);
        advanceClock(5);
        QCOMPARE(ticks.size(), std::size_t(2));
        QCOMPARE(ticks[1].id, timerAddedInRoutine);
        KillTimer(0, killer);
        KillTimer(0, timerAddedInRoutine);
        QCOMPARE(timerCount(), std::size_t(0));
    }

    void timersAreRefusedAndKeptPerThread() {
        // A window handle from createWindow is refused (0), and so is a null routine.
        QCOMPARE(SetTimer(createWindow(), 1, 10, &recordTick), std::uintptr_t(0));
        QCOMPARE(SetTimer(0, 0, 10, nullptr), std::uintptr_t(0));
        const std::uintptr_t mine = SetTimer(0, 0, 10, &recordTick);
        // With one timer already running, a quota of 1 refuses the next one.
        setTimerQuota(1);
        QCOMPARE(SetTimer(0, 0, 10, &recordTick), std::uintptr_t(0));
        setTimerQuota(kDefaultTimerQuota);

        std::uintptr_t theirs = 0;
        bool killedMine = true;
        std::size_t theirTicks = 0;
        std::thread([&] {
            theirs = SetTimer(0, 0, 10, &recordTick);
            // A thread cannot kill a timer from another thread's table, so this returns false.
            killedMine = KillTimer(0, mine);
            // The other thread's clock step fires only its own timer. mine is still pending for
            // the main thread.
            advanceClock(10);
            theirTicks = ticks.size();
            KillTimer(0, theirs);
        }).join();
        QVERIFY(theirs != 0 && theirs != mine);
        QVERIFY(!killedMine);
        QCOMPARE(theirTicks, std::size_t(1));
        QCOMPARE(ticks[0].id, theirs);
        // The main thread's own step then fires mine.
        advanceClock(10);
        QCOMPARE(ticks.size(), std::size_t(2));
        QCOMPARE(ticks[1].id, mine);
        QVERIFY(KillTimer(0, mine));
    }
};

// QTEST_APPLESS_MAIN creates no QCoreApplication, because these tests need no event loop.
QTEST_APPLESS_MAIN(tst_WindowSystem)
#include "tst_WindowSystem.moc"

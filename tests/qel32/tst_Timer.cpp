/*
 * Tests clsCTimer against the simulated clock and timer table of WindowSystem, plus one run on a
 * real Qt event loop through QtTimerDriver. Each test arms timers with setInterval, moves time
 * with WindowSystem::advanceClock, and counts calls to handlers attached with connectThatTime. The
 * cases cover restarts on a changed interval, the per-thread limit of 100 timers, a refused system
 * timer, and handlers that stop, destroy or rewire their own timer during a tick. The cleanup slot
 * restores the quota and checks that no system timer outlives its test.
 */
#include "qel32/Qel32Error.h"
#include "qel32/QtTimerDriver.h"
#include "qel32/WindowSystem.h"
#include "qel32/clsCTimer.h"

#include <QTest>
#include <array>
#include <memory>
#include <thread>

using namespace kestrova;

namespace {

// Runs the call and fails if nothing is thrown. A Qel32Error must carry the given code, a number
// equal to 0x80040000 OR the code, the source "Qel32.WindowProc" and the exact description. For
// example, code 13651 (0x3553) gives the number 0x80043553. Exceptions of any other type are not
// caught here.
void verifyError(const std::function<void()>& call, int code, const char* description) {
    try {
        call();
        QFAIL("no error raised");
    } catch (const Qel32Error& e) {
        QCOMPARE(e.code(), code);
        // Both sides are compared as unsigned 32-bit values, so the match is on the bit pattern
        // with the high bit set.
        QCOMPARE(static_cast<std::uint32_t>(e.number()), 0x80040000u | static_cast<std::uint32_t>(code));
        QCOMPARE(e.source(), std::string("Qel32.WindowProc"));
        QCOMPARE(e.description(), std::string(description));
    }
}

} // namespace

class tst_Timer : public QObject {
    Q_OBJECT

private slots:
    // Qt calls this after every test function. The quota is restored first, so a test that set it
    // to 0 cannot starve the next test of timers.
    void cleanup() {
        WindowSystem::setTimerQuota(WindowSystem::kDefaultTimerQuota);
        // Every test's timers are gone with their objects.
        QCOMPARE(WindowSystem::timerCount(), std::size_t(0));
    }

    void enumerations() {
        QCOMPARE(int(EErrorTimer::eeBaseTimer), 13650);
        QCOMPARE(int(EErrorTimer::eeTooManyTimers), 13651);
        QCOMPARE(int(EErrorTimer::eeCantCreateTimer), 13652);
    }

    // With a 100 ms interval, 250 ms of clock gives ticks at 100 and 200, so the count is 2.
    // PulseTimer then fires one extra tick at once, making 3. A negative interval reads back as 0
    // and releases the system timer, so a further 1000 ms adds no ticks.
    void ticksUntilStopped() {
        clsCTimer timer;
        int ticks = 0;
        timer.connectThatTime([&] { ++ticks; });
        timer.setInterval(100);
        QCOMPARE(timer.Interval(), 100);
        WindowSystem::advanceClock(250);
        QCOMPARE(ticks, 2);
        timer.PulseTimer();
        QCOMPARE(ticks, 3);
        timer.setInterval(-5);
        QCOMPARE(timer.Interval(), 0);
        QCOMPARE(WindowSystem::timerCount(), std::size_t(0));
        WindowSystem::advanceClock(1000);
        QCOMPARE(ticks, 3);
        timer.setInterval(0);
        QCOMPARE(timer.Interval(), 0);
    }

    // A timer of 100 ms set 60 ms ago gets a new Interval.
    void newIntervalRestartsOnlyWhenItDiffers_data() {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("firstTickAfter");
        // The timer has 40 ms left of its 100 ms interval. Setting the same value keeps that
        // schedule, so the first tick comes 40 ms later.
        QTest::newRow("same value keeps running") << 100 << 40;
        // A different value restarts the count from the moment of the change, so the first tick
        // comes a full 80 ms later, not 20.
        QTest::newRow("other value starts afresh") << 80 << 80;
        QTest::newRow("shorter value starts afresh") << 30 << 30;
    }
    void newIntervalRestartsOnlyWhenItDiffers() {
        QFETCH(int, interval);
        QFETCH(int, firstTickAfter);
        clsCTimer timer;
        int ticks = 0;
        timer.connectThatTime([&] { ++ticks; });
        timer.setInterval(100);
        WindowSystem::advanceClock(60);
        timer.setInterval(interval);
        // Changing the interval replaces the running system timer instead of adding a second one.
        QCOMPARE(WindowSystem::timerCount(), std::size_t(1));
        // Stopping 1 ms short and then stepping 1 ms pins the first tick to exactly
        // firstTickAfter.
        WindowSystem::advanceClock(firstTickAfter - 1);
        QCOMPARE(ticks, 0);
        WindowSystem::advanceClock(1);
        QCOMPARE(ticks, 1);
    }

    void hundredAndFirstTimerIsRefused() {
        // These 100 running timers fill the table of the current thread.
        std::array<std::unique_ptr<clsCTimer>, 100> running;
        int ticks = 0;
        for (auto& timer : running) {
            timer = std::make_unique<clsCTimer>();
            timer->connectThatTime([&] { ++ticks; });
            timer->setInterval(10);
        }
        clsCTimer extra;
        bool extraTicked = false;
        extra.connectThatTime([&] { extraTicked = true; });
        // The 101st timer is refused with error 13651. It is left stopped, is not counted and
        // never ticks.
        verifyError([&] { extra.setInterval(10); }, 13651, "No more than 10 timers allowed per class");
        QCOMPARE(extra.Interval(), 0);
        QCOMPARE(WindowSystem::timerCount(), std::size_t(100));
        WindowSystem::advanceClock(10);
        QCOMPARE(ticks, 100);
        QVERIFY(!extraTicked);

        // A freed slot, even one below others, takes the next timer.
        running[42].reset();
        extra.setInterval(10);
        WindowSystem::advanceClock(10);
        // 100 ticks from the first round plus 99 from the survivors give 199. The extra timer
        // records its tick separately.
        QCOMPARE(ticks, 199);
        QVERIFY(extraTicked);

        // The table is per thread: another thread still has all its slots.
        int elsewhere = 0;
        // A fresh thread has its own empty table, so its timer starts. Its advanceClock fires only
        // its own timer, so the main count stays 199.
        std::thread([&] {
            clsCTimer other;
            other.connectThatTime([&] { ++elsewhere; });
            other.setInterval(10);
            WindowSystem::advanceClock(10);
        }).join();
        QCOMPARE(elsewhere, 1);
        QCOMPARE(ticks, 199);
    }

    void refusedSystemTimer_data() {
        QTest::addColumn<int>("runningBefore");
        QTest::newRow("stopped timer") << 0;
        QTest::newRow("running timer") << 50;
    }
    void refusedSystemTimer() {
        QFETCH(int, runningBefore);
        clsCTimer timer;
        int ticks = 0;
        timer.connectThatTime([&] { ++ticks; });
        // The "running timer" row first starts a 50 ms timer, which shows that a failed change
        // also stops a timer that was running.
        if (runningBefore)
            timer.setInterval(runningBefore);
        // A quota of 0 makes creating a system timer fail, which surfaces as error 13652.
        WindowSystem::setTimerQuota(0);
        verifyError([&] { timer.setInterval(70); }, 13652, "Can't create system timer");
        QCOMPARE(timer.Interval(), 0);
        QCOMPARE(WindowSystem::timerCount(), std::size_t(0));
        WindowSystem::advanceClock(500);
        QCOMPARE(ticks, 0);

        // Once the quota is back, the same object can start again, and its first tick comes a full
        // 70 ms later.
        WindowSystem::setTimerQuota(WindowSystem::kDefaultTimerQuota);
        timer.setInterval(70);
        WindowSystem::advanceClock(70);
        QCOMPARE(ticks, 1);
    }

    void handlersMayChangeTheirTimer_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("firstHandlerCalls");
        QTest::addColumn<int>("secondHandlerCalls");
        // Three ticks are due; the first handler acts on the first of them.
        QTest::newRow("stop") << "stop" << 1 << 1;
        // Destroying the timer inside the first handler keeps the second handler from running,
        // even for the current tick.
        QTest::newRow("destroy") << "destroy" << 1 << 0;
        // Disconnecting the second handler before it runs removes it from the current tick as
        // well. The timer keeps ticking, so the first handler runs 3 times.
        QTest::newRow("disconnect second") << "disconnect" << 3 << 0;
        // Setting 20 ms at t=10 restarts the count, so the next tick is at 30: two ticks, each
        // reaching both handlers.
        QTest::newRow("new interval") << "interval" << 2 << 2;
    }
    void handlersMayChangeTheirTimer() {
        QFETCH(QString, change);
        QFETCH(int, firstHandlerCalls);
        QFETCH(int, secondHandlerCalls);
        auto timer = std::make_unique<clsCTimer>();
        int first = 0;
        int second = 0;
        int secondConnection = 0;
        timer->connectThatTime([&] {
            if (++first > 1)
                return;
            if (change == "stop")
                timer->setInterval(0);
            else if (change == "destroy")
                timer.reset();
            else if (change == "disconnect")
                timer->disconnectThatTime(secondConnection);
            else
                timer->setInterval(20);
        });
        // connectThatTime returns the identifier that disconnectThatTime later takes.
        secondConnection = timer->connectThatTime([&] { ++second; });
        timer->setInterval(10);
        WindowSystem::advanceClock(30);
        QCOMPARE(first, firstHandlerCalls);
        QCOMPARE(second, secondHandlerCalls);
        // In the "destroy" row the pointer is already empty, and resetting an empty unique_ptr
        // does nothing.
        timer.reset();
    }

    void qtEventLoopDrivesTheTimers() {
        // The driver lets real Qt event-loop time drive the clock, so QTRY_VERIFY can wait for
        // ticks at a 5 ms interval.
        QtTimerDriver driver;
        clsCTimer timer;
        int ticks = 0;
        timer.connectThatTime([&] { ++ticks; });
        timer.setInterval(5);
        QTRY_VERIFY(ticks >= 3);
        timer.setInterval(0);
        const int stoppedAt = ticks;
        // After the timer stops, 30 ms of real time, six intervals' worth, must add no ticks.
        QTest::qWait(30);
        QCOMPARE(ticks, stoppedAt);
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which gives the QtTimerDriver test an event loop
// to run on.
QTEST_GUILESS_MAIN(tst_Timer)
#include "tst_Timer.moc"

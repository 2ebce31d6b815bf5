#pragma once

#include "qel32/WindowSystem.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace kestrova {

// Runs the calling thread's window-system timers from its Qt event loop: the clock follows real
// time and a single-shot QTimer wakes the loop when the next timer falls due. One per thread: the Qt
// back end (Qel32Qt) gives each thread that sets a timer its own; without the back end, the code
// that runs the loop keeps one on its stack. Header-only, so the library itself needs no Qt.
class QtTimerDriver {
public:
    QtTimerDriver() {
        m_wake.setSingleShot(true);
        m_wake.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_wake, &QTimer::timeout, [this] { pump(); });
        m_origin = WindowSystem::clockTime();
        m_elapsed.start();
        WindowSystem::setClockSource([this] { return now(); });
        WindowSystem::setTimersChangedHook([this] { schedule(); });
        schedule();
    }
    ~QtTimerDriver() {
        WindowSystem::setTimersChangedHook({});
        WindowSystem::setClockSource({});
    }
    QtTimerDriver(const QtTimerDriver&) = delete;
    QtTimerDriver& operator=(const QtTimerDriver&) = delete;

private:
    std::uint64_t now() const { return m_origin + static_cast<std::uint64_t>(m_elapsed.elapsed()); }

    void pump() {
        const std::uint64_t target = now();
        const std::uint64_t clock = WindowSystem::clockTime();
        if (target > clock)
            WindowSystem::advanceClock(target - clock);
        schedule();
    }

    void schedule() {
        const auto due = WindowSystem::nextTimerDue();
        if (!due) {
            m_wake.stop();
            return;
        }
        const std::uint64_t at = WindowSystem::clockTime() + *due;
        const std::uint64_t current = now();
        m_wake.start(static_cast<int>(std::min<std::uint64_t>(at > current ? at - current : 0, 1u << 30)));
    }

    QTimer m_wake;
    QElapsedTimer m_elapsed;
    std::uint64_t m_origin = 0;
};

} // namespace kestrova

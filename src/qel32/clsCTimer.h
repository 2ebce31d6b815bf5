#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kestrova {

struct ModuleState;

// Error codes of the timer, raised as Qel32Error.
enum class EErrorTimer : std::int32_t {
    eeBaseTimer = 13650,
    eeTooManyTimers = 13651,   // "No more than 10 timers allowed per class"
    eeCantCreateTimer = 13652, // "Can't create system timer"
};

// A periodic timer without a window: it raises ThatTime every Interval milliseconds on the thread
// that set the Interval, until the Interval is set to 0 or the timer is destroyed. Up to 100 timers
// run at once on a thread.
class clsCTimer {
public:
    using ThatTimeHandler = std::function<void()>;

    clsCTimer();
    clsCTimer(const clsCTimer&) = delete;
    clsCTimer& operator=(const clsCTimer&) = delete;
    ~clsCTimer();

    // Milliseconds between ticks; 0 when stopped.
    std::int32_t Interval() const { return m_interval; }
    // A new positive value (re)starts the timer, 0 or less stops it, the current value changes
    // nothing. Throws Qel32Error 13651 when 100 timers already run on this thread and 13652 when
    // the system refuses a timer; the Interval is then 0.
    void setInterval(std::int32_t milliseconds);

    // The ThatTime event: every connected handler is called on each tick. Returns the connection.
    int connectThatTime(ThatTimeHandler handler);
    void disconnectThatTime(int connection);

    // Raises ThatTime once. A handler may stop, restart or destroy the timer.
    void PulseTimer();

private:
    friend struct TimerTable;
    // The system timer identifier; 0 when none.
    std::uintptr_t TimerId() const { return m_timerId; }
    void setTimerId(std::uintptr_t id) { m_timerId = id; }

    std::int32_t m_interval = 0;
    std::uintptr_t m_timerId = 0;
    std::weak_ptr<ModuleState> m_table;
    std::vector<std::pair<int, std::shared_ptr<ThatTimeHandler>>> m_handlers;
    int m_nextConnection = 1;
    // Cleared by the destructor, so a pulse notices a handler that destroyed its timer.
    std::shared_ptr<bool> m_alive;
};

} // namespace kestrova

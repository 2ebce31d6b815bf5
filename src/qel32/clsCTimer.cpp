/*
 * Runs clsCTimer instances on system thread timers. Each running timer sits in a slot of the
 * thread's ModuleState table; TimerTable::start claims a slot and a system timer, tick maps a
 * fired identifier back to its slot and pulses it, and stop releases both. setInterval drives
 * start and stop, and PulseTimer calls the connected handlers.
 */
#include "qel32/clsCTimer.h"

#include "qel32/ModuleState.h"
#include "qel32/Qel32Error.h"
#include "qel32/WindowSystem.h"

#include <algorithm>

namespace kestrova {

// The thread's table of running timers and the routine the system timers call.
struct TimerTable {
    static void tick(WindowSystem::Handle, std::uint32_t, std::uintptr_t idEvent, std::uint32_t) {
        ModuleState& state = *ModuleState::current();
        // Only slots below highWaterMark can hold a timer, so the scan stops there; the first
        // match is pulsed.
        for (int i = 0; i < state.highWaterMark; ++i) {
            clsCTimer* timer = state.timerSlots[i];
            if (timer && timer->TimerId() == idEvent) {
                timer->PulseTimer();
                return;
            }
        }
    }

    static bool start(clsCTimer& timer) {
        const std::shared_ptr<ModuleState>& state = ModuleState::current();
        // A free slot is found before the system is asked, so a full table leaves no timer running.
        const auto slot = std::find(state->timerSlots.begin(), state->timerSlots.end(), nullptr);
        if (slot == state->timerSlots.end()) {
            timer.m_interval = 0;
            throw Qel32Error(static_cast<std::int32_t>(EErrorTimer::eeTooManyTimers),
                             "No more than 10 timers allowed per class");
        }
        // The system timer is always a thread timer (window 0) with a fresh identifier (idEvent
        // 0), routed back through tick.
        timer.setTimerId(WindowSystem::SetTimer(0, 0, static_cast<std::uint32_t>(timer.m_interval), &tick));
        if (timer.TimerId() == 0) {
            timer.m_interval = 0;
            return false;
        }
        *slot = &timer;
        // Raised to the used slot's index plus one: filling slot 3 makes the mark at least 4.
        state->highWaterMark =
            std::max(state->highWaterMark, static_cast<int>(slot - state->timerSlots.begin()) + 1);
        timer.m_table = state;
        return true;
    }

    static bool stop(clsCTimer& timer) {
        // The timer keeps only a weak reference to the table, so a timer outliving its thread's
        // state stops without touching it.
        const std::shared_ptr<ModuleState> state = timer.m_table.lock();
        const std::uintptr_t id = timer.TimerId();
        timer.m_table.reset();
        bool stopped = false;
        // The system timer is killed only when a slot still holds this identifier; the identifier
        // is cleared either way.
        for (int i = 0; state && id != 0 && i < state->highWaterMark && !stopped; ++i) {
            clsCTimer* running = state->timerSlots[i];
            if (running && running->TimerId() == id) {
                WindowSystem::KillTimer(0, id);
                state->timerSlots[i] = nullptr;
                stopped = true;
            }
        }
        timer.setTimerId(0);
        return stopped;
    }
};

clsCTimer::clsCTimer() : m_alive(std::make_shared<bool>(true)) {}

clsCTimer::~clsCTimer() {
    *m_alive = false;
    setInterval(0);
}

void clsCTimer::setInterval(std::int32_t milliseconds) {
    if (milliseconds > 0 && milliseconds != m_interval) {
        if (m_interval != 0)
            TimerTable::stop(*this);
        m_interval = milliseconds;
        if (!TimerTable::start(*this))
            throw Qel32Error(static_cast<std::int32_t>(EErrorTimer::eeCantCreateTimer),
                             "Can't create system timer");
    } else if (milliseconds <= 0 && m_interval > 0) {
        m_interval = 0;
        TimerTable::stop(*this);
    }
}

int clsCTimer::connectThatTime(ThatTimeHandler handler) {
    const int connection = m_nextConnection++;
    m_handlers.emplace_back(connection, std::make_shared<ThatTimeHandler>(std::move(handler)));
    return connection;
}

void clsCTimer::disconnectThatTime(int connection) {
    std::erase_if(m_handlers, [&](const auto& h) { return h.first == connection; });
}

void clsCTimer::PulseTimer() {
    const std::shared_ptr<bool> alive = m_alive;
    // Iterates a copy, so a handler that connects or disconnects cannot invalidate the loop; each
    // handler is checked again against the live list, so one disconnected mid-pulse is skipped.
    const auto handlers = m_handlers;
    for (const auto& [connection, handler] : handlers) {
        if (!*alive)
            return;
        const bool connected = std::any_of(m_handlers.begin(), m_handlers.end(),
                                           [&](const auto& h) { return h.first == connection; });
        if (connected)
            (*handler)();
    }
}

} // namespace kestrova

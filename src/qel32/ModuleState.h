#pragma once

#include "qel32/WindowSystem.h"

#include <array>
#include <cstdint>
#include <memory>

namespace kestrova {

class clsCTimer;

// The library's state of one thread: the message being dispatched with the previous procedure of
// its window, and the table of running timers.
struct ModuleState {
    std::uint32_t currentMessage = 0;
    WindowSystem::WndProc previousProc = nullptr;
    int dispatchDepth = 0;

    static constexpr int kTimerSlots = 100;
    // Slot I of the table is timerSlots[I - 1]; slots above the high-water mark were never filled.
    std::array<clsCTimer*, kTimerSlots> timerSlots{};
    int highWaterMark = 0;

    // Timers keep a weak reference, so one that outlives its thread does not touch a freed table.
    static const std::shared_ptr<ModuleState>& current();
};

} // namespace kestrova

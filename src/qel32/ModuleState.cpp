#include "qel32/ModuleState.h"

namespace kestrova {

const std::shared_ptr<ModuleState>& ModuleState::current() {
    // The window system's timers of this thread are touched first so that they are destroyed after
    // this state at thread exit.
    thread_local const std::shared_ptr<ModuleState> state =
        (WindowSystem::timerCount(), std::make_shared<ModuleState>());
    return state;
}

} // namespace kestrova

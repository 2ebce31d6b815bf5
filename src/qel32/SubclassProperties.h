#pragma once

#include "qel32/WindowSystem.h"

#include <cstdint>
#include <string>

namespace kestrova {

// The names of the window properties that hold clsGSubclass's bookkeeping of a window.
namespace SubclassProperties {

// The window's previous procedure.
inline std::string procName(WindowSystem::Handle hwnd) {
    return std::to_string(hwnd);
}

// How many attachments the window has.
inline std::string countName(WindowSystem::Handle hwnd) {
    return "C" + std::to_string(hwnd);
}

// How many listeners message msg has.
inline std::string listenerCountName(WindowSystem::Handle hwnd, std::uint32_t msg) {
    return std::to_string(hwnd) + "#" + std::to_string(msg) + "C";
}

// The listener at 1-based position of message msg.
inline std::string listenerName(WindowSystem::Handle hwnd, std::uint32_t msg,
                                WindowSystem::LongPtr position) {
    return std::to_string(hwnd) + "#" + std::to_string(msg) + "#" + std::to_string(position);
}

} // namespace SubclassProperties

} // namespace kestrova

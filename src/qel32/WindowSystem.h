#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>

// The small window system the component library runs on: windows with an owner process and
// thread, a replaceable window procedure, named properties, synchronous message delivery, and thread
// timers driven by a per-thread clock. Nothing here is tied to a display; a test advances the clock
// by hand, a Qt program lets QtTimerDriver advance it from its event loop.
//
// Handles, properties and message parameters are pointer-sized. Windows and their properties may be
// read from any thread; a window's messages are delivered only on the thread that created it, and
// a timer belongs to the thread that set it.
namespace WindowSystem {

using Handle = std::uintptr_t; // 0 is no window
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;
using LongPtr = std::intptr_t;
using WndProc = LResult (*)(Handle hwnd, std::uint32_t msg, WParam wParam, LParam lParam);
using TimerProc = void (*)(Handle hwnd, std::uint32_t msg, std::uintptr_t idEvent, std::uint32_t time);

constexpr int GWL_WNDPROC = -4;
constexpr std::uint32_t WM_TIMER = 0x0113;

struct WindowOptions {
    pid_t processId = 0;         // owner process; 0 is this process
    bool fixedProcedure = false; // the procedure cannot be replaced
};

// A window whose procedure is proc (DefWindowProcA when null), owned by the calling thread.
Handle createWindow(WndProc proc = nullptr, const WindowOptions& options = {});
// Forgets the window and its properties; its handle is never given out again.
void destroyWindow(Handle hwnd);
bool isWindow(Handle hwnd);

pid_t currentProcessId();
pid_t currentThreadId();
// The window's owner thread, and its owner process through processId; 0 for no window.
pid_t windowThreadProcessId(Handle hwnd, pid_t* processId = nullptr);

// Answers 0 to every message.
LResult DefWindowProcA(Handle hwnd, std::uint32_t msg, WParam wParam, LParam lParam);

// GWL_WNDPROC only. Returns the previous procedure, or 0 when the window cannot take the new one
// (no window, a window of another process, a fixed procedure, a null procedure).
LongPtr SetWindowLongA(Handle hwnd, int index, LongPtr newLong);
LongPtr GetWindowLongA(Handle hwnd, int index);
// Calls prev when it is set; 0 otherwise.
LResult CallWindowProcA(WndProc prev, Handle hwnd, std::uint32_t msg, WParam wParam, LParam lParam);
// Calls the window's current procedure and returns its result. Returns 0 without delivering for no
// window or when called on another thread than the window's own.
LResult SendMessageA(Handle hwnd, std::uint32_t msg, WParam wParam, LParam lParam);

// False when hwnd is no window.
bool SetPropA(Handle hwnd, const std::string& name, LongPtr value);
// 0 when the window or the property does not exist.
LongPtr GetPropA(Handle hwnd, const std::string& name);
// The removed value; 0 when there was none.
LongPtr RemovePropA(Handle hwnd, const std::string& name);
// Every property of the window by name; empty for no window.
std::map<std::string, LongPtr> properties(Handle hwnd);

// Thread timers only: hwnd must be 0. An idEvent naming a timer of this thread resets that timer;
// otherwise a new identifier is returned. 0 when refused (a window, no routine, the quota reached).
std::uintptr_t SetTimer(Handle hwnd, std::uintptr_t idEvent, std::uint32_t elapse, TimerProc proc);
// False unless idEvent is a timer of the calling thread.
bool KillTimer(Handle hwnd, std::uintptr_t idEvent);

// The calling thread's clock in milliseconds; it starts at 0 and moves only through advanceClock.
std::uint64_t clockTime();
// Moves the clock forward by ms, firing every timer that falls due on the way in time order, each
// with the clock set to its due time. A timer fires once per elapsed interval.
void advanceClock(std::uint64_t ms);
// Milliseconds until the calling thread's next timer falls due; none without timers.
std::optional<std::uint64_t> nextTimerDue();
// Called on the calling thread whenever its set of timers changes.
void setTimersChangedHook(std::function<void()> hook);
// A time ahead of the clock (an event loop's real time) that new timers count their interval from;
// without one they count from the clock.
void setClockSource(std::function<std::uint64_t()> source);

std::size_t timerCount();
// How many timers the calling thread may hold at once; SetTimer refuses beyond it.
void setTimerQuota(std::size_t quota);
constexpr std::size_t kDefaultTimerQuota = 10000;

} // namespace WindowSystem

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>

namespace kestrova {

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

// The messages a window of another window system (a Qt window) exchanges with its procedure.
constexpr std::uint32_t WM_MOVE = 0x0003;     // lParam: x | y << 16 of the window's position
constexpr std::uint32_t WM_SIZE = 0x0005;     // wParam: SIZE_*; lParam: width | height << 16
constexpr std::uint32_t WM_ACTIVATE = 0x0006; // wParam: WA_ACTIVE or WA_INACTIVE
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_SHOWWINDOW = 0x0018; // wParam: 1 shown, 0 hidden
constexpr std::uint32_t WM_KEYDOWN = 0x0100;    // wParam: virtual key; lParam: repeat count and flags
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_CHAR = 0x0102; // wParam: the character (UTF-16 code unit)
constexpr std::uint32_t WM_TIMER = 0x0113;
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200; // wParam: MK_* keys; lParam: x | y << 16, window coordinates
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
constexpr std::uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A; // wParam: MK_* | delta << 16; lParam: x | y << 16, screen

constexpr WParam SIZE_RESTORED = 0;
constexpr WParam SIZE_MINIMIZED = 1;
constexpr WParam SIZE_MAXIMIZED = 2;
constexpr WParam WA_INACTIVE = 0;
constexpr WParam WA_ACTIVE = 1;
constexpr WParam MK_LBUTTON = 0x0001;
constexpr WParam MK_RBUTTON = 0x0002;
constexpr WParam MK_SHIFT = 0x0004;
constexpr WParam MK_CONTROL = 0x0008;
constexpr WParam MK_MBUTTON = 0x0010;

// Two 16-bit values in one parameter, the low one first; each is read back signed.
constexpr LParam makeLParam(int low, int high) {
    return static_cast<LParam>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
                               static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16);
}
constexpr int lowWord(std::intptr_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}
constexpr int highWord(std::intptr_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((value >> 16) & 0xFFFF));
}

struct WindowOptions {
    pid_t processId = 0;         // owner process; 0 is this process
    bool fixedProcedure = false; // the procedure cannot be replaced
};

// A window whose procedure is proc (DefWindowProcA when null), owned by the calling thread.
Handle createWindow(WndProc proc = nullptr, const WindowOptions& options = {});
// Forgets the window and its properties; its handle is never given out again.
void destroyWindow(Handle hwnd);
bool isWindow(Handle hwnd);

// Windows of another window system (the Qt back end) join the table under their own handles when
// first asked for: isWindow, windowThreadProcessId, SetWindowLongA, GetWindowLongA, SendMessageA
// and SetPropA offer a handle the table does not know to the resolver, which may enter it with
// adoptWindow. Process-wide; null removes it.
using WindowResolver = bool (*)(Handle hwnd);
void setWindowResolver(WindowResolver resolver);
// Enters hwnd, owned by the calling thread, with proc as its procedure. False when hwnd is 0, proc
// is null or the handle is taken.
bool adoptWindow(Handle hwnd, WndProc proc);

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
// Asked by SetTimer on a thread without a clock source: it may attach one that runs the thread's
// timers (an event loop driver) and answer true; false refuses the timer. Process-wide; without it
// timers run on the hand-driven clock.
using ClockAttacher = bool (*)();
void setClockAttacher(ClockAttacher attacher);

std::size_t timerCount();
// How many timers the calling thread may hold at once; SetTimer refuses beyond it.
void setTimerQuota(std::size_t quota);
constexpr std::size_t kDefaultTimerQuota = 10000;

} // namespace WindowSystem

} // namespace kestrova

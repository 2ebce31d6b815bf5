/*
 * Emulates a few window-system calls in memory. A process-wide table, guarded by a mutex, maps
 * handles to a window procedure, an owner process and thread, and named properties. Each thread
 * keeps its own timers and a millisecond clock that moves only when advanceClock runs. A handle
 * missing from the table may be offered to an installed resolver, which can adopt it before the
 * call goes on. Messages are delivered synchronously and only on the owning thread. A per-thread
 * hook and clock source let a driver wake its loop and follow real time.
 */
#include "qel32/WindowSystem.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace kestrova {

namespace WindowSystem {

namespace {

// Windows with fixedProcedure refuse SetWindowLongA.
struct Window {
    WndProc proc;
    pid_t processId;
    pid_t threadId;
    bool fixedProcedure;
    std::map<std::string, LongPtr> properties;
};

// Handles are shared by all threads, so the table is locked; no lock is held while a procedure runs.
struct WindowTable {
    std::mutex mutex;
    std::unordered_map<Handle, Window> windows;
    Handle nextHandle = 0x10000;
};

WindowTable& windowTable() {
    static WindowTable table;
    return table;
}

// due is a time on the owning thread's clock, and elapse is at least 1.
struct Timer {
    std::uintptr_t id;
    std::uint32_t elapse;
    TimerProc proc;
    std::uint64_t due;
};

// quota limits how many new timers the thread may add. changed is called after each set or kill,
// and source supplies real time when a driver is installed.
struct ThreadTimers {
    std::uint64_t now = 0;
    std::vector<Timer> timers; // in order of creation, which breaks ties between equal due times
    std::size_t quota = kDefaultTimerQuota;
    std::function<void()> changed;
    std::function<std::uint64_t()> source;

    // The later of the thread clock and the source's time. E.g. now 1000, source 1250, period 100
    // gives due 1350, so a lagging clock does not shorten the first period.
    std::uint64_t start() const { return source ? std::max(now, source()) : now; }
};

// thread_local, so a timer set on one thread is invisible to KillTimer and advanceClock on any
// other.
ThreadTimers& threadTimers() {
    thread_local ThreadTimers state;
    return state;
}

// Process-wide and atomic, so ids are unique across threads. Starting at 1 keeps 0 free to mean
// failure.
std::atomic<std::uintptr_t> nextTimerId{1};
std::atomic<WindowResolver> windowResolver{nullptr};
std::atomic<ClockAttacher> clockAttacher{nullptr};

bool known(Handle hwnd) {
    WindowTable& table = windowTable();
    std::lock_guard lock(table.mutex);
    return table.windows.count(hwnd) != 0;
}

// The resolver may adopt, so it runs without the lock.
bool knownOrResolved(Handle hwnd) {
    if (known(hwnd))
        return true;
    const WindowResolver resolver = windowResolver.load();
    // The resolver is asked only for non-zero handles, and only when one is installed. The answer
    // counts only if the handle is then in the table.
    return hwnd != 0 && resolver && resolver(hwnd) && known(hwnd);
}

void notifyTimersChanged() {
    // A copy, so the hook may replace itself.
    if (auto hook = threadTimers().changed)
        hook();
}

LongPtr toLong(WndProc proc) {
    return reinterpret_cast<LongPtr>(proc);
}

} // namespace

// A null procedure becomes DefWindowProcA, which returns 0 for every message. A process id of 0
// means the current process. The owner thread is always the creating one.
Handle createWindow(WndProc proc, const WindowOptions& options) {
    WindowTable& table = windowTable();
    std::lock_guard lock(table.mutex);
    // Adopted windows bring their own handles, which are never given out twice.
    while (table.windows.count(table.nextHandle))
        ++table.nextHandle;
    const Handle hwnd = table.nextHandle++;
    table.windows.emplace(hwnd, Window{proc ? proc : &DefWindowProcA,
                                       options.processId ? options.processId : currentProcessId(),
                                       currentThreadId(),
                                       options.fixedProcedure,
                                       {}});
    return hwnd;
}

// Properties go with the window. An unknown handle changes nothing.
void destroyWindow(Handle hwnd) {
    WindowTable& table = windowTable();
    std::lock_guard lock(table.mutex);
    table.windows.erase(hwnd);
}

bool isWindow(Handle hwnd) {
    return knownOrResolved(hwnd);
}

void setWindowResolver(WindowResolver resolver) {
    windowResolver = resolver;
}

// Returns false for handle 0, a null procedure, or a handle already present, whose entry emplace
// leaves untouched. The calling thread becomes the owner.
bool adoptWindow(Handle hwnd, WndProc proc) {
    if (hwnd == 0 || !proc)
        return false;
    WindowTable& table = windowTable();
    std::lock_guard lock(table.mutex);
    return table.windows.emplace(hwnd, Window{proc, currentProcessId(), currentThreadId(), false, {}}).second;
}

pid_t currentProcessId() {
    return getpid();
}

pid_t currentThreadId() {
    return gettid();
}

pid_t windowThreadProcessId(Handle hwnd, pid_t* processId) {
    // Runs the resolver first, so an adoptable handle reports its owner. Unknown handles give 0,
    // with *processId set to 0.
    knownOrResolved(hwnd);
    WindowTable& table = windowTable();
    std::lock_guard lock(table.mutex);
    const auto it = table.windows.find(hwnd);
    if (processId)
        *processId = it == table.windows.end() ? 0 : it->second.processId;
    return it == table.windows.end() ? 0 : it->second.threadId;
}

LResult DefWindowProcA(Handle, std::uint32_t, WParam, LParam) {
    return 0;
}

LongPtr SetWindowLongA(Handle hwnd, int index, LongPtr newLong) {
    // Only GWL_WNDPROC is supported, and a zero value is refused.
    if (index != GWL_WNDPROC || newLong == 0 || !knownOrResolved(hwnd))
        return 0;
    WindowTable& table = windowTable();
    std::lock_guard lock(table.mutex);
    const auto it = table.windows.find(hwnd);
    // Windows with a fixed procedure, or owned by another process, keep their procedure and return
    // 0.
    if (it == table.windows.end() || it->second.fixedProcedure || it->second.processId != currentProcessId())
        return 0;
    const LongPtr previous = toLong(it->second.proc);
    it->second.proc = reinterpret_cast<WndProc>(newLong);
    // The previous procedure, as an integer, so the caller can chain to it with CallWindowProcA or
    // restore it.
    return previous;
}

LongPtr GetWindowLongA(Handle hwnd, int index) {
    if (index != GWL_WNDPROC || !knownOrResolved(hwnd))
        return 0;
    WindowTable& table = windowTable();
    std::lock_guard lock(table.mutex);
    const auto it = table.windows.find(hwnd);
    return it == table.windows.end() ? 0 : toLong(it->second.proc);
}

LResult CallWindowProcA(WndProc prev, Handle hwnd, std::uint32_t msg, WParam wParam, LParam lParam) {
    // A null previous procedure yields 0.
    return prev ? prev(hwnd, msg, wParam, lParam) : 0;
}

LResult SendMessageA(Handle hwnd, std::uint32_t msg, WParam wParam, LParam lParam) {
    if (!knownOrResolved(hwnd))
        return 0;
    WndProc proc = nullptr;
    {
        WindowTable& table = windowTable();
        std::lock_guard lock(table.mutex);
        const auto it = table.windows.find(hwnd);
        // A window owned by another thread gets nothing, and the call returns 0.
        if (it == table.windows.end() || it->second.threadId != currentThreadId())
            return 0;
        proc = it->second.proc;
    }
    // Called after the lock is released, so the procedure may call back into the table (e.g.
    // SetWindowLongA) without deadlock.
    return proc(hwnd, msg, wParam, lParam);
}

bool SetPropA(Handle hwnd, const std::string& name, LongPtr value) {
    // Unlike GetPropA, this consults the resolver first. An existing name is overwritten.
    knownOrResolved(hwnd);
    WindowTable& table = windowTable();
    std::lock_guard lock(table.mutex);
    const auto it = table.windows.find(hwnd);
    if (it == table.windows.end())
        return false;
    it->second.properties[name] = value;
    return true;
}

LongPtr GetPropA(Handle hwnd, const std::string& name) {
    WindowTable& table = windowTable();
    std::lock_guard lock(table.mutex);
    const auto it = table.windows.find(hwnd);
    if (it == table.windows.end())
        return 0;
    const auto prop = it->second.properties.find(name);
    // A missing window or name gives 0, which cannot be told apart from a stored 0.
    return prop == it->second.properties.end() ? 0 : prop->second;
}

LongPtr RemovePropA(Handle hwnd, const std::string& name) {
    WindowTable& table = windowTable();
    std::lock_guard lock(table.mutex);
    const auto it = table.windows.find(hwnd);
    if (it == table.windows.end())
        return 0;
    const auto prop = it->second.properties.find(name);
    if (prop == it->second.properties.end())
        return 0;
    const LongPtr value = prop->second;
    it->second.properties.erase(prop);
    return value;
}

std::map<std::string, LongPtr> properties(Handle hwnd) {
    WindowTable& table = windowTable();
    std::lock_guard lock(table.mutex);
    const auto it = table.windows.find(hwnd);
    // Returns a copy, taken under the lock.
    return it == table.windows.end() ? std::map<std::string, LongPtr>{} : it->second.properties;
}

std::uintptr_t SetTimer(Handle hwnd, std::uintptr_t idEvent, std::uint32_t elapse, TimerProc proc) {
    // Only thread timers (hwnd 0) with a routine are accepted.
    if (hwnd != 0 || !proc)
        return 0;
    ThreadTimers& state = threadTimers();
    if (!state.source) {
        const ClockAttacher attacher = clockAttacher.load();
        // When no clock source is set, the attacher may install one. If the attacher fails, the
        // timer is refused.
        if (attacher && !attacher())
            return 0;
    }
    // A period of 0 becomes 1.
    const std::uint64_t period = std::max<std::uint32_t>(elapse, 1);
    const auto existing = std::find_if(state.timers.begin(), state.timers.end(),
                                       [&](const Timer& t) { return t.id == idEvent; });
    std::uintptr_t id;
    // A known non-zero id is rescheduled in place. It keeps its tie-breaking position and is not
    // counted against the quota. Any other idEvent is ignored, and a fresh id is issued if the
    // quota allows.
    if (idEvent != 0 && existing != state.timers.end()) {
        *existing = Timer{idEvent, static_cast<std::uint32_t>(period), proc, state.start() + period};
        id = idEvent;
    } else {
        if (state.timers.size() >= state.quota)
            return 0;
        id = nextTimerId++;
        state.timers.push_back(Timer{id, static_cast<std::uint32_t>(period), proc, state.start() + period});
    }
    notifyTimersChanged();
    return id;
}

bool KillTimer(Handle hwnd, std::uintptr_t idEvent) {
    // Only thread timers of the calling thread can be killed.
    if (hwnd != 0)
        return false;
    ThreadTimers& state = threadTimers();
    const auto it = std::find_if(state.timers.begin(), state.timers.end(),
                                 [&](const Timer& t) { return t.id == idEvent; });
    if (it == state.timers.end())
        return false;
    state.timers.erase(it);
    notifyTimersChanged();
    return true;
}

std::uint64_t clockTime() {
    return threadTimers().now;
}

void advanceClock(std::uint64_t ms) {
    ThreadTimers& state = threadTimers();
    // Fires every timer due by now + ms, earliest first. Ties go to the earlier-created timer,
    // since the comparison is strict. E.g. clock 0, period 30, advance 100 fires at 30, 60 and 90,
    // leaving due at 120 and the clock at 100.
    const std::uint64_t target = state.now + ms;
    for (;;) {
        // Routines may set and kill timers, so the next one is looked up afresh each time.
        auto next = state.timers.end();
        for (auto it = state.timers.begin(); it != state.timers.end(); ++it) {
            if (it->due <= target && (next == state.timers.end() || it->due < next->due))
                next = it;
        }
        if (next == state.timers.end())
            break;
        // max keeps the clock from going back when a timer is overdue.
        state.now = std::max(state.now, next->due);
        // The next due time is set and the id and routine are copied before the call, because the
        // routine may kill timers or add new ones, which would invalidate next.
        next->due += next->elapse;
        const std::uintptr_t id = next->id;
        const TimerProc proc = next->proc;
        // The routine gets the id as wParam and the clock, cut to 32 bits, as lParam.
        proc(0, WM_TIMER, id, static_cast<std::uint32_t>(state.now));
    }
    state.now = std::max(state.now, target);
}

std::optional<std::uint64_t> nextTimerDue() {
    const ThreadTimers& state = threadTimers();
    if (state.timers.empty())
        return std::nullopt;
    const auto next = std::min_element(state.timers.begin(), state.timers.end(),
                                       [](const Timer& a, const Timer& b) { return a.due < b.due; });
    // 0 when a timer is already overdue.
    return next->due > state.now ? next->due - state.now : 0;
}

void setTimersChangedHook(std::function<void()> hook) {
    threadTimers().changed = std::move(hook);
}

void setClockSource(std::function<std::uint64_t()> source) {
    threadTimers().source = std::move(source);
}

void setClockAttacher(ClockAttacher attacher) {
    clockAttacher = attacher;
}

std::size_t timerCount() {
    return threadTimers().timers.size();
}

void setTimerQuota(std::size_t quota) {
    // Applies to the calling thread only. Timers already above a lowered quota stay.
    threadTimers().quota = quota;
}

} // namespace WindowSystem

} // namespace kestrova

#include "qel32/clsGSubclass.h"

#include "qel32/ModuleState.h"
#include "qel32/Qel32Error.h"
#include "qel32/SubclassProperties.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kestrova {

using namespace WindowSystem;

namespace {

using SubclassProperties::countName;
using SubclassProperties::listenerCountName;
using SubclassProperties::listenerName;
using SubclassProperties::procName;

LongPtr listenerValue(clsISubclass& iwp) {
    return reinterpret_cast<LongPtr>(&iwp);
}

std::vector<LongPtr> listeners(Handle hwnd, std::uint32_t msg) {
    std::vector<LongPtr> entries;
    const LongPtr n = GetPropA(hwnd, listenerCountName(hwnd, msg));
    for (LongPtr i = 1; i <= n; ++i)
        entries.push_back(GetPropA(hwnd, listenerName(hwnd, msg, i)));
    return entries;
}

// A dispatch that runs inside another (a listener sending a message to a window) hands the outer one
// its current message and previous procedure back when it ends; the outermost leaves its own, for
// CallOldWindowProc outside a dispatch.
class DispatchScope {
public:
    explicit DispatchScope(ModuleState& state)
        : m_state(state), m_message(state.currentMessage), m_previous(state.previousProc) {
        ++m_state.dispatchDepth;
    }
    ~DispatchScope() {
        if (--m_state.dispatchDepth > 0) {
            m_state.currentMessage = m_message;
            m_state.previousProc = m_previous;
        }
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    ModuleState& m_state;
    std::uint32_t m_message;
    WndProc m_previous;
};

// The procedure of every attached window.
LResult dispatch(Handle hwnd, std::uint32_t msg, WParam wParam, LParam lParam) {
    const auto prev = reinterpret_cast<WndProc>(GetPropA(hwnd, procName(hwnd)));
    // The listeners as the message arrived: one that is attached meanwhile waits for the next message,
    // one that is detached meanwhile is not called any more, and nobody is skipped or called twice.
    const std::vector<LongPtr> entries = listeners(hwnd, msg);
    if (entries.empty())
        return CallWindowProcA(prev, hwnd, msg, wParam, lParam);

    ModuleState& state = *ModuleState::current();
    DispatchScope scope(state);
    LResult result = 0;
    bool prevCalled = false;
    bool anyCalled = false;
    bool postProcess = false; // what the last listener reached asks for
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LongPtr entry = entries[i];
        if (entry == 0) {
            result = CallWindowProcA(prev, hwnd, msg, wParam, lParam);
            anyCalled = true;
            postProcess = false;
            continue;
        }
        if (i > 0) {
            const std::vector<LongPtr> now = listeners(hwnd, msg);
            if (std::find(now.begin(), now.end(), entry) == now.end())
                continue;
        }
        auto* listener = reinterpret_cast<clsISubclass*>(entry);
        state.currentMessage = msg;
        state.previousProc = prev;
        // Read before the call: the listener may be gone once WindowProc returns.
        const EMsgResponse response = listener->MsgResponse();
        if (i == 0 && response == EMsgResponse::emrPreprocess && !prevCalled) {
            CallWindowProcA(prev, hwnd, msg, wParam, lParam);
            prevCalled = true;
        }
        result = listener->WindowProc(hwnd, msg, wParam, lParam);
        anyCalled = true;
        postProcess = response == EMsgResponse::emrPostProcess;
    }
    if (!anyCalled)
        return CallWindowProcA(prev, hwnd, msg, wParam, lParam);
    if (postProcess && !prevCalled)
        result = CallWindowProcA(prev, hwnd, msg, wParam, lParam);
    return result;
}

} // namespace

clsISubclass::~clsISubclass() {
    while (!m_registrations.empty()) {
        const Registration r = m_registrations.back();
        if (!clsGSubclass::detach(*this, r.hwnd, r.msg))
            m_registrations.pop_back();
    }
}

void clsGSubclass::AttachMessage(clsISubclass& iwp, Handle hwnd, std::uint32_t iMsg) {
    if (!isWindow(hwnd))
        throw Qel32Error(SubclassError::InvalidWindow, "Invalid window");
    pid_t owner = 0;
    windowThreadProcessId(hwnd, &owner);
    if (owner != currentProcessId())
        throw Qel32Error(SubclassError::ExternalWindow, "Can't modify external window");

    // Registrations on windows destroyed since then are only history.
    std::erase_if(iwp.m_registrations, [](const auto& r) { return !isWindow(r.hwnd); });

    // The duplicate test comes first, so a refused attach leaves the window's count as it was.
    const LongPtr value = listenerValue(iwp);
    const std::vector<LongPtr> entries = listeners(hwnd, iMsg);
    if (std::find(entries.begin(), entries.end(), value) != entries.end())
        throw Qel32Error(SubclassError::AlreadyHandled, "Message already handled by another class");

    const LongPtr count = GetPropA(hwnd, countName(hwnd));
    if (count != 0) {
        SetPropA(hwnd, countName(hwnd), count + 1);
    } else {
        const LongPtr previous = SetWindowLongA(hwnd, GWL_WNDPROC, reinterpret_cast<LongPtr>(&dispatch));
        if (previous == 0)
            throw Qel32Error(SubclassError::CantSubclass, "Can't subclass window");
        SetPropA(hwnd, procName(hwnd), previous);
        SetPropA(hwnd, countName(hwnd), 1);
    }

    const LongPtr n = static_cast<LongPtr>(entries.size());
    SetPropA(hwnd, listenerCountName(hwnd, iMsg), n + 1);
    SetPropA(hwnd, listenerName(hwnd, iMsg, n + 1), value);
    iwp.m_registrations.push_back({hwnd, iMsg});
}

void clsGSubclass::DetachMessage(clsISubclass& iwp, Handle hwnd, std::uint32_t iMsg) {
    detach(iwp, hwnd, iMsg);
}

bool clsGSubclass::detach(clsISubclass& iwp, Handle hwnd, std::uint32_t iMsg) {
    // Only a registration that exists is undone; anything else would corrupt the window's counts.
    const std::vector<LongPtr> entries = listeners(hwnd, iMsg);
    const auto found = std::find(entries.begin(), entries.end(), listenerValue(iwp));
    if (found == entries.end())
        return false;

    const LongPtr n = static_cast<LongPtr>(entries.size());
    for (LongPtr j = (found - entries.begin()) + 2; j <= n; ++j)
        SetPropA(hwnd, listenerName(hwnd, iMsg, j - 1), entries[j - 1]);
    RemovePropA(hwnd, listenerName(hwnd, iMsg, n));
    if (n - 1 > 0)
        SetPropA(hwnd, listenerCountName(hwnd, iMsg), n - 1);
    else
        RemovePropA(hwnd, listenerCountName(hwnd, iMsg));

    const LongPtr count = GetPropA(hwnd, countName(hwnd));
    if (count <= 1) {
        SetWindowLongA(hwnd, GWL_WNDPROC, GetPropA(hwnd, procName(hwnd)));
        RemovePropA(hwnd, procName(hwnd));
        RemovePropA(hwnd, countName(hwnd));
    } else {
        SetPropA(hwnd, countName(hwnd), count - 1);
    }

    auto& regs = iwp.m_registrations;
    const auto reg = std::find_if(regs.begin(), regs.end(),
                                  [&](const auto& r) { return r.hwnd == hwnd && r.msg == iMsg; });
    if (reg != regs.end())
        regs.erase(reg);
    return true;
}

std::uint32_t clsGSubclass::CurrentMessage() const {
    return ModuleState::current()->currentMessage;
}

LResult clsGSubclass::CallOldWindowProc(Handle hwnd, std::uint32_t iMsg, WParam wParam, LParam lParam) {
    return CallWindowProcA(ModuleState::current()->previousProc, hwnd, iMsg, wParam, lParam);
}

} // namespace kestrova

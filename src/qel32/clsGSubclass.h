#pragma once

#include "qel32/WindowSystem.h"
#include "qel32/clsISubclass.h"

#include <cstdint>

namespace kestrova {

// Error codes raised by AttachMessage (as Qel32Error).
namespace SubclassError {
constexpr std::int32_t CantSubclass = 13081;   // "Can't subclass window"
constexpr std::int32_t AlreadyHandled = 13082; // "Message already handled by another class"
constexpr std::int32_t InvalidWindow = 13083;  // "Invalid window"
constexpr std::int32_t ExternalWindow = 13084; // "Can't modify external window"
} // namespace SubclassError

// Lets listeners intercept the messages of any window of this process, several per message, called
// in attach order. The bookkeeping lives in the window's properties, so every instance of this class
// sees the same attachments:
//   H            the window's previous procedure
//   "C" H        the window's attachment count
//   H "#" M "C"  the listener count of message M
//   H "#" M "#" I  the I-th listener of message M
class clsGSubclass {
public:
    void AttachMessage(clsISubclass& iwp, WindowSystem::Handle hwnd, std::uint32_t iMsg);
    // Does nothing unless iwp is attached to iMsg of hwnd.
    void DetachMessage(clsISubclass& iwp, WindowSystem::Handle hwnd, std::uint32_t iMsg);

    // The message being dispatched on this thread; outside a dispatch, the last one dispatched.
    std::uint32_t CurrentMessage() const;
    // Calls the previous procedure of the window whose message is being dispatched on this thread
    // (outside a dispatch, of the last one), whatever hwnd is given.
    WindowSystem::LResult CallOldWindowProc(WindowSystem::Handle hwnd, std::uint32_t iMsg,
                                            WindowSystem::WParam wParam, WindowSystem::LParam lParam);

private:
    friend class clsISubclass;
    static bool detach(clsISubclass& iwp, WindowSystem::Handle hwnd, std::uint32_t iMsg);
};

} // namespace kestrova

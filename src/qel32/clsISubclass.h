#pragma once

#include "qel32/WindowSystem.h"

#include <cstdint>
#include <vector>

namespace kestrova {

// Whether the window's previous procedure runs before the listeners, after them, or not at all.
enum class EMsgResponse : std::int32_t {
    emrConsume = 0,
    emrPostProcess = 1,
    emrPreprocess = 2,
};

// What a listener implements to receive the messages it attached to through clsGSubclass.
// A listener that is destroyed while still attached detaches itself, so a window never keeps a
// pointer to a listener that is gone.
class clsISubclass {
public:
    clsISubclass() = default;
    clsISubclass(const clsISubclass&) = delete;
    clsISubclass& operator=(const clsISubclass&) = delete;
    virtual ~clsISubclass();

    virtual EMsgResponse MsgResponse() const = 0;
    virtual WindowSystem::LResult WindowProc(WindowSystem::Handle hwnd, std::uint32_t iMsg,
                                             WindowSystem::WParam wParam, WindowSystem::LParam lParam) = 0;

private:
    friend class clsGSubclass;
    struct Registration {
        WindowSystem::Handle hwnd;
        std::uint32_t msg;
    };
    std::vector<Registration> m_registrations;
};

} // namespace kestrova

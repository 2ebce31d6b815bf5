#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kestrova {

// An error raised to the library's callers: the component-error number (the code combined with
// 0x80040000), the source and the description.
class Qel32Error : public std::runtime_error {
public:
    Qel32Error(std::int32_t code, const std::string& description);

    static constexpr std::uint32_t kComponentErrorBase = 0x80040000u;

    // The full number as callers compare it, e.g. 0x80040000 | 13083.
    std::int32_t number() const { return m_number; }
    // The library's own code, e.g. 13083.
    std::int32_t code() const { return m_code; }
    const std::string& source() const { return m_source; }
    const std::string& description() const { return m_description; }

private:
    std::int32_t m_code;
    std::int32_t m_number;
    std::string m_source;
    std::string m_description;
};

} // namespace kestrova

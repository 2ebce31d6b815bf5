/*
 * Builds the library's error from its code, with the component-error number, the source
 * "Qel32.WindowProc" and the description.
 */
#include "qel32/Qel32Error.h"

namespace kestrova {

Qel32Error::Qel32Error(std::int32_t code, const std::string& description)
    : std::runtime_error(description), m_code(code),
      m_number(static_cast<std::int32_t>(kComponentErrorBase | static_cast<std::uint32_t>(code))),
      m_source("Qel32.WindowProc"), m_description(description) {}

} // namespace kestrova

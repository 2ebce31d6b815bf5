#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrova {

// What the service parses from a request (encoded request data, the scrambled registration body)
// and what the client parses from an answer (XML). Each returns false when a property is broken;
// a crash or sanitizer report is a failure too.
bool fuzzRequestData(const std::uint8_t* data, std::size_t size);
bool fuzzAnswerXml(const std::uint8_t* data, std::size_t size);

} // namespace kestrova

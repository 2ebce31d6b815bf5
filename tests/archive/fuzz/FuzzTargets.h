#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrova {

// The fuzzed entry points of the archive code, shared by the libFuzzer targets (built with clang)
// and the corpus replay test (built with the main build). Each returns false when an invariant
// broke; crashes and sanitizer reports speak for themselves.

// The input as an archive: OpenZip, then Extract with paths into a fenced folder. Nothing may
// appear outside the target, no link may appear inside it, and success means no entry failed.
bool fuzzZipExtraction(const std::uint8_t* data, std::size_t size);

// The first byte picks the form (odd: bare, with the next four bytes as the key); the rest goes to
// UnCompress. It either throws KestrovaError 5 or 15 or gives exactly the declared length.
bool fuzzUnCompress(const std::uint8_t* data, std::size_t size);

} // namespace kestrova

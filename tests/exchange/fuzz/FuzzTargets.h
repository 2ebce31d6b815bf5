#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrova {

// A CSV file from outside read record by record and split into values. The first byte picks the
// separator and character set, the rest is the file. False when a property is broken (a record or
// value longer than the file, an untrimmed or empty record, a count that disagrees with the split);
// a crash, a hang or a sanitizer report is a failure too.
bool fuzzCsvReader(const std::uint8_t* data, std::size_t size);

} // namespace kestrova

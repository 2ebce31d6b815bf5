/*
 * Runs each libFuzzer input through the CSV reader check and aborts when it fails.
 */
#include "exchange/fuzz/FuzzTargets.h"

#include <cstdlib>

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!fuzzCsvReader(data, size))
        std::abort();
    return 0;
}

// The libFuzzer entry, built once per target with FUZZ_CHECK naming that target's check.
#include "checks.h"

#include <cstddef>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FUZZ_CHECK(FuzzInput(data, size));
    return 0;
}

#pragma once

#include <sys/resource.h>

#include <cstdint>

// The peak of this process's resident memory so far, in bytes. A step that holds more than the
// process ever held before raises it by as much, so the rise over a step bounds what it held.
inline std::int64_t peakResidentBytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return std::int64_t(usage.ru_maxrss) * 1024;
}

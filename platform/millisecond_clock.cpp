/*
 * Gives the monotonic clock in milliseconds cut to 32 bits, and reads a fixed frame time from the
 * environment.
 */
#include "millisecond_clock.h"

#include <cstdlib>
#include <ctime>

namespace morux {

uint32_t millisecondsNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

uint32_t frameMillisecondsFromEnvironment()
{
    const char *text = std::getenv("MORUX_FRAME_MS");
    if (!text || !*text) return 0;
    char *end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Trailing text, as in "40ms", or a value outside 1..1000 gives 0.
    return *end == '\0' && n >= 1 && n <= 1000 ? static_cast<uint32_t>(n) : 0;
}

}  // namespace morux

/*
 * Reads CLOCK_MONOTONIC as a single nanosecond count and sleeps until such a count, so a caller's
 * deadlines are plain sums on one clock.
 */
#include "deadline_sleep.h"

#include <cerrno>
#include <ctime>

namespace morux {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

}  // namespace

int64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

void sleepUntil(int64_t deadline)
{
    if (deadline < 0) return;
    const timespec at{static_cast<time_t>(deadline / kNanosecondsPerSecond),
                      static_cast<long>(deadline % kNanosecondsPerSecond)};
    // With an absolute time, retrying after EINTR needs no leftover time to recompute.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

}  // namespace morux

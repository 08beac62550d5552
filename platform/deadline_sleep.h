// Sleeping to absolute deadlines on the monotonic clock, for loops that keep
// a fixed grid (the frame cap, the MIDI clock out): a deadline computed from
// the previous one never adds the time a wake-up or the work took.
#pragma once

#include <cstdint>

namespace morux {

// CLOCK_MONOTONIC in nanoseconds.
int64_t monotonicNanoseconds();
// clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME) to the deadline, resumed
// after signals; returns at once for a deadline already past. Never spins.
void sleepUntil(int64_t deadline);

}  // namespace morux

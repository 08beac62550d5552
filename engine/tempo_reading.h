// What a control source may read of the engine's tempo clock: OSC feedback
// reports the tempo whatever changed it, Link compares the engine's beat phase
// with the session's. Read on the main thread, in collect and frameRouted.
#pragma once

#include <algorithm>
#include <functional>

#include "engine_clock.h"

namespace morux {

struct TempoReading {
    double bpm = 120.0;
    double beatPeriod = 1.0;  // beats per tempo cycle
    double time = 0.0;        // the clock's time at this frame's tick, seconds
    double sinceTick = 0.0;   // seconds from this frame's tick to now
};

// Answers without blocking or allocating.
using TempoReader = std::function<TempoReading()>;

// The reading of the engine's clock; sinceTick holds while the time origin
// has not moved since the tick (before routing).
inline TempoReading readTempo(const EngineClock &clock)
{
    const double time = clock.time();
    return {clock.bpm(), clock.beatPeriod(), time, std::max(0.0, static_cast<double>(clock.secondsSinceStart()) - time)};
}

}  // namespace morux

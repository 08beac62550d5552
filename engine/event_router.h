// Routing of one frame's MIDI messages: each message goes to the track of its
// channel, where the track's effect sees it; the controllers of
// include/moruControllers.h set the track's levels, texture and effect, the
// engine's tempo and the system state; every message is written to the
// console as "status data1 data2".
#pragma once

#include <cstdint>

#include "engine_clock.h"
#include "system_state.h"
#include "text_panel.h"
#include "track.h"

namespace morux {

// What routing acts on; none is owned.
struct RouteTargets {
    Track *const *tracks;
    int trackCount;
    EngineClock &clock;
    SystemState &system;
    TextPanel &console;
};

// Clears every track's events, then routes entries[0..count) in order. A
// channel above the last track goes to the last track; a track holding 1024
// messages this frame drops the rest.
void routeEvents(const int32_t *entries, int count, const RouteTargets &to);

}  // namespace morux

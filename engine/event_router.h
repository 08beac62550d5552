// Routing of one frame's MIDI messages: each message goes to the track of its
// channel, where the track's effect sees it; a fixed set of control changes
// sets the track's levels, texture and effect and the engine's tempo; every
// message is written to the console as "status data1 data2".
#pragma once

#include <cstdint>

#include "engine_clock.h"
#include "text_panel.h"
#include "track.h"

namespace morux {

// The engine's controllers.
enum EngineController : int {
    kControllerVolume = 7,
    kControllerCrossfade = 8,
    kControllerSide = 10,
    kControllerSetBpm = 22,
    kControllerBeatPeriod = 23,
    kControllerEffect = 52,
    kControllerTexture = 53,
    kControllerNudgeBpm = 54,
    kControllerBeatDivisor = 55,
};

// Clears every track's events, then routes entries[0..count) in order. A
// channel above the last track goes to the last track; a track holding 1024
// messages this frame drops the rest.
void routeEvents(const int32_t *entries, int count, Track *const *tracks, int trackCount, EngineClock &clock,
                 TextPanel &console);

}  // namespace morux

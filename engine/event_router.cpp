#include "event_router.h"

#include <algorithm>
#include <cstdio>

#include "moruMidiEvents.h"

namespace morux {

namespace {

constexpr int kLastSlot = 127;

void applyController(int controller, int value, Track &track, EngineClock &clock)
{
    switch (controller) {
    case kControllerVolume: track.setVolume(value); break;
    case kControllerCrossfade: track.setCrossfade(value); break;
    case kControllerSide: track.setSide(value); break;
    case kControllerSetBpm: clock.setBpm(value); break;
    case kControllerBeatPeriod: clock.setBeatPeriod(value); break;
    case kControllerEffect: track.setEffect(std::min(value, kLastSlot)); break;
    case kControllerTexture: track.setTexture(std::min(value, kLastSlot)); break;
    case kControllerNudgeBpm: clock.nudgeBpm(value); break;
    case kControllerBeatDivisor: clock.setBeatDivisor(value); break;
    default: break;  // the effect's own controllers
    }
}

}  // namespace

void routeEvents(const int32_t *entries, int count, Track *const *tracks, int trackCount, EngineClock &clock,
                 TextPanel &console)
{
    for (int t = 0; t < trackCount; ++t) tracks[t]->clearEvents();
    for (int i = 0; i < count; ++i) {
        const int32_t message = entries[i];
        const int status = moruMidiStatus(message);
        const int data1 = moruMidiData1(message);
        const int data2 = moruMidiData2(message);
        Track &track = *tracks[std::min(status & 0x0F, trackCount - 1)];
        track.appendEvent(message);
        if ((status & 0xF0) == 0xB0) applyController(data1, data2, track, clock);
        char line[32];
        std::snprintf(line, sizeof line, "%x %d %d", status, data1, data2);
        console.pushLine(line);
    }
}

}  // namespace morux

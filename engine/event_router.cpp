/*
 * Turns one frame's packed messages into track and engine state. routeEvents empties each track's
 * event list, then for each message appends it to its channel's track. A control change is first
 * tried as a track controller and, for any other controller number, as an engine controller; every
 * message is then echoed to the console. Tempo fine and beat phase arrive as MSB/LSB pairs: the
 * MSB is only stored in SystemState, and the LSB message acts using the stored MSB.
 */
#include "event_router.h"

#include <algorithm>
#include <cstdio>

#include "blend_mode.h"
#include "moruControllers.h"
#include "moruMidiEvents.h"

namespace morux {

namespace {

// Effect and texture values are clamped to slots 0 to 127.
constexpr int kLastSlot = 127;

// A 14-bit pair: MSB x 128 + LSB.
int fourteenBits(int msb, int lsb) { return msb * 128 + lsb; }

constexpr int kLastPage = 15;

// Only the top is clamped: with 16 tracks a value of 20 picks track 15.
int trackOf(int value, const RouteTargets &to) { return std::min(value, to.trackCount - 1); }

void selectTrack(int value, const RouteTargets &to)
{
    const int selected = trackOf(value, to);
    // Exactly one track ends up selected and every other one is deselected.
    for (int t = 0; t < to.trackCount; ++t) to.tracks[t]->setSelected(t == selected);
}

void resetEffect(int track, const RouteTargets &to)
{
    to.tracks[track]->resetEffect();
    to.system.held.forgetParameters(track);
}

// Controllers that act on the track of the message's channel.
bool applyTrackController(int controller, int value, Track &track, SystemState &system)
{
    // Every controller on the channel is noted under this track's index before dispatch, including
    // those that then fall through to the engine or to the effect.
    system.held.note(track.index(), controller, value);
    switch (controller) {
    case MORU_CC_VOLUME: track.setVolume(value); return true;
    case MORU_CC_CROSSFADE: track.setCrossfade(value); return true;
    case MORU_CC_SIDE: track.setSide(value); return true;
    case MORU_CC_EFFECT:
        track.setEffect(std::min(value, kLastSlot));
        system.held.forgetParameters(track.index());
        return true;
    case MORU_CC_TEXTURE: track.setTexture(std::min(value, kLastSlot)); return true;
    case MORU_CC_BLEND_MODE: track.setBlendMode(blendModeFromValue(value)); return true;
    default: return false;
    }
}

// Controllers that act on the engine whatever the channel.
void applyEngineController(int controller, int value, const RouteTargets &to)
{
    EngineClock &clock = to.clock;
    SystemState &system = to.system;
    switch (controller) {
    case MORU_CC_SET_BPM: clock.setBpm(value); break;
    case MORU_CC_BEAT_PERIOD: clock.setBeatPeriod(value); break;
    case MORU_CC_NUDGE_BPM: clock.nudgeBpm(value); break;
    case MORU_CC_BEAT_DIVISOR: clock.setBeatDivisor(value); break;
    case MORU_CC_SELECT_TRACK: selectTrack(value, to); break;
    case MORU_CC_TAP_TEMPO:
        // Values below 64 are ignored, so only the upper half of the range counts as a tap.
        if (value >= 64) system.tap.tap(clock);
        break;
    case MORU_CC_TEMPO_RESTART: clock.restart(); break;
    case MORU_CC_TEMPO_FINE_MSB: system.tempoFineMsb = value; break;
    case MORU_CC_TEMPO_FINE_LSB:
        // A pair of 0 would stop the tempo; the range starts at 1/16 bpm.
        if (system.tempoFineMsb != SystemState::kNoMsb && fourteenBits(system.tempoFineMsb, value) > 0)
            clock.setBpmValue(static_cast<float>(fourteenBits(system.tempoFineMsb, value)) / 16.0f);
        break;
    case MORU_CC_BEAT_PHASE_MSB: system.beatPhaseMsb = value; break;
    case MORU_CC_BEAT_PHASE_LSB:
        // MSB 64 with LSB 0 gives 8192 / 16384, half the cycle; the stored MSB stays, so a later
        // LSB alone reuses it.
        if (system.beatPhaseMsb != SystemState::kNoMsb)
            clock.setBeatPhase(static_cast<float>(fourteenBits(system.beatPhaseMsb, value)) / 16384.0f);
        break;
    case MORU_CC_TEMPO_SOURCE:
        // An unknown source is ignored, so a newer sender cannot blank the panel.
        if (value <= MORU_TEMPO_SOURCE_LINK) system.tempoSource = value;
        break;
    case MORU_CC_LINK_PEERS: system.linkPeers = value; break;
    case MORU_CC_RECORD: system.recordOn = value >= 64; break;
    case MORU_CC_STREAM: system.streamOn = value >= 64; break;
    case MORU_CC_BUS_A_SWITCH: system.busShown[0] = value >= 64; break;
    case MORU_CC_BUS_B_SWITCH: system.busShown[1] = value >= 64; break;
    case MORU_CC_SET_SAVE: system.setSaveAsked = true; break;
    // Any value of 64 or above steps the load forward by one, anything lower steps it back.
    case MORU_CC_SET_LOAD: system.setLoadStep = value >= 64 ? 1 : -1; break;
    // Both pages are clamped to 0 to 15.
    case MORU_CC_TEXTURE_PAGE: system.texturePage = std::min(value, kLastPage); break;
    case MORU_CC_EFFECT_PAGE: system.effectPage = std::min(value, kLastPage); break;
    // The value names the track, clamped as for track selection.
    case MORU_CC_EFFECT_RESET: resetEffect(trackOf(value, to), to); break;
    case MORU_CC_TAP_CLEAR: system.tap.clear(); break;
    case MORU_CC_FEEDBACK: system.feedbackOn = value >= 64; break;
    case MORU_CC_RELOAD_BANKS: ++system.reloadRequests; break;
    default: break;  // the effect's own controllers
    }
}

}  // namespace

void routeEvents(const int32_t *entries, int count, const RouteTargets &to)
{
    for (int t = 0; t < to.trackCount; ++t) to.tracks[t]->clearEvents();
    for (int i = 0; i < count; ++i) {
        const int32_t message = entries[i];
        const int status = moruMidiStatus(message);
        const int data1 = moruMidiData1(message);
        const int data2 = moruMidiData2(message);
        // The low nibble of the status is the channel: status 0xB3 goes to track 3, and with fewer
        // tracks than channels the higher channels all share the last track.
        Track &track = *to.tracks[std::min(status & 0x0F, to.trackCount - 1)];
        track.appendEvent(message);
        // Only control changes (0xB0 to 0xBF) change state; notes and other messages reach the
        // track's event list alone.
        if ((status & 0xF0) == 0xB0 && !applyTrackController(data1, data2, track, to.system))
            applyEngineController(data1, data2, to);
        char line[32];
        // The status is written in hex: 0xB3 with 7 and 100 becomes "b3 7 100".
        std::snprintf(line, sizeof line, "%x %d %d", status, data1, data2);
        to.console.pushLine(line);
    }
}

}  // namespace morux

/*
 * Builds a set from the live state: Writer appends controller messages to the snapshot, first the
 * system channel's tempo pair, beat period, feedback, buses and pages, then each track's effect,
 * texture, mix and held controllers, and finally the selected track.
 */
#include "set_snapshot.h"

#include <algorithm>
#include <cmath>

#include "moruControllers.h"
#include "moruMidiEvents.h"
#include "effect_slot.h"
#include "texture_slot.h"

namespace morux {

namespace {

// The largest value two 7-bit halves can carry.
constexpr int kPairMax = 16383;
constexpr float kTempoSteps = 16.0f;  // the precise tempo counts sixteenths of a bpm

class Writer {
public:
    // Resetting count makes each snapshot start empty.
    explicit Writer(SetSnapshot &out) : out_(out) { out_.count = 0; }
    void control(int channel, int controller, int value)
    {
        // Once the array is full, later messages are left out; values are clamped to 0..127.
        if (out_.count < static_cast<int>(out_.messages.size()))
            out_.messages[static_cast<size_t>(out_.count++)] =
                moruPackMidi(0xB0 | channel, controller, std::clamp(value, 0, 127));
    }
    void system(int controller, int value) { control(MORU_SYSTEM_CHANNEL, controller, value); }

private:
    SetSnapshot &out_;
};

// A whole number of beats per cycle is 23; a fraction 1/n is 55 n. Periods
// neither can say (none of the controllers makes one) take the nearer.
void writeBeatPeriod(Writer &w, float period)
{
    // For example 0.25 writes divisor 4 and 0.6 rounds to divisor 2; 2.4 writes period 2, and a
    // negative period writes 0.
    if (period > 0.0f && period < 1.0f)
        w.system(MORU_CC_BEAT_DIVISOR, static_cast<int>(std::lround(1.0f / period)));
    else
        w.system(MORU_CC_BEAT_PERIOD, static_cast<int>(std::lround(std::max(period, 0.0f))));
}

}  // namespace

void takeSetSnapshot(const SetSources &from, SetSnapshot &out)
{
    Writer w(out);
    const SystemState &system = from.system;
    // At 120 bpm the value is 1920, written as MSB 15 (1920 >> 7) and LSB 0; the clamp keeps it
    // within 1..16383.
    const long tempo = std::lround(from.clock.bpm() * kTempoSteps);
    const int pair = static_cast<int>(std::clamp<long>(tempo, 1, kPairMax));
    w.system(MORU_CC_TEMPO_FINE_MSB, pair >> 7);
    w.system(MORU_CC_TEMPO_FINE_LSB, pair & 0x7F);
    writeBeatPeriod(w, from.clock.beatPeriod());
    w.system(MORU_CC_FEEDBACK, system.feedbackOn ? 127 : 0);
    w.system(MORU_CC_BUS_A_SWITCH, system.busShown[0] ? 127 : 0);
    w.system(MORU_CC_BUS_B_SWITCH, system.busShown[1] ? 127 : 0);
    w.system(MORU_CC_TEXTURE_PAGE, system.texturePage);
    w.system(MORU_CC_EFFECT_PAGE, system.effectPage);
    int selected = 0;
    for (int t = 0; t < from.trackCount; ++t) {
        const Track &track = *from.tracks[t];
        // With several tracks selected the last one wins; with none, track 0 is written.
        if (track.selected()) selected = t;
        // The effect first: its message forgets the held parameters, which follow.
        if (from.effectSlots[track.effectIndex()].loaded()) w.control(t, MORU_CC_EFFECT, track.effectIndex());
        if (from.textureSlots[track.textureIndex()].valid()) w.control(t, MORU_CC_TEXTURE, track.textureIndex());
        w.control(t, MORU_CC_VOLUME, track.volume());
        w.control(t, MORU_CC_SIDE, track.side());
        w.control(t, MORU_CC_CROSSFADE, track.crossfade());
        for (int c = 0; c < HeldControllers::kControllers; ++c)
            if (HeldControllers::holds(c) && system.held.has(t, c)) w.control(t, c, system.held.value(t, c));
    }
    w.system(MORU_CC_SELECT_TRACK, selected);
}

}  // namespace morux

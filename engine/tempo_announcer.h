// Tempo changes made inside the engine become messages: a frame that changed
// the tempo without a tempo controller in its list (tap tempo times the taps
// in the engine) is followed by the precise tempo pair (26/27, bpm x 16 as 14
// bits) in the next frame. Everything that listens to the frame list then
// follows the tapped tempo as it follows any other: the MIDI clock out, OSC
// feedback, the record (whose replay lands on the same tempo).
//
// The pair sets the engine's tempo to the nearest 1/16 BPM of the tapped one,
// so the engine and every listener agree exactly. A frame that already
// brings a tempo controller (a replay of a record) gets no second pair.
//
// Threads: the main thread, as every control source (engine/control_source.h).
#pragma once

#include "control_source.h"
#include "engine_clock.h"

namespace morux {

class TempoAnnouncer : public ControlSource {
public:
    explicit TempoAnnouncer(const EngineClock &clock) : clock_(clock), lastBpm_(clock.bpm()) {}

    const char *name() const override { return "tempo"; }
    void collect(EventList &frame) override;
    void frameRouted(const int32_t *messages, int count) override;

private:
    const EngineClock &clock_;
    float lastBpm_;
    int pendingSixteenths_ = 0;  // 0: nothing to announce
};

}  // namespace morux

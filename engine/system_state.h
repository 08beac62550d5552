// What the system controllers of include/moruControllers.h set beyond the
// clock and the tracks: the tap measurement under way, the first halves of
// 14-bit pairs waiting for their second, and the tempo source the tempo panel
// shows. Written only by event routing (engine/event_router.cpp); read by the
// panels. Main thread only.
#pragma once

#include <cstddef>

#include "moruControllers.h"
#include "tap_tempo.h"

namespace morux {

struct SystemState {
    static constexpr int kNoMsb = -1;

    TapTempo tap;
    // The MSB of a precise tempo or a beat phase, kept until an LSB applies
    // it (and after, so a controller may send fine steps as LSBs alone).
    int tempoFineMsb = kNoMsb;
    int beatPhaseMsb = kNoMsb;
    int tempoSource = MORU_TEMPO_SOURCE_INTERNAL;
    int linkPeers = 0;
    // Reloads of the texture banks asked for (controller 96) since the
    // engine last looked; the engine starts one and sets it back to 0.
    int reloadRequests = 0;
};

// The tempo source as the tempo panel shows it beside the bpm: "MIDI CLOCK",
// "LINK n" (n peers), or "" while the tempo is internal.
void describeTempoSource(const SystemState &state, char *out, size_t size);

}  // namespace morux

// What the system controllers of include/moruControllers.h set beyond the
// clock and the tracks: the tap measurement under way, the first halves of
// 14-bit pairs waiting for their second, the tempo source the tempo panel
// shows, the bus previews, the pages the track view shows, feedback, the set
// requests of the frame, and the last values of the per-track controllers a
// set holds. Written only by event routing (engine/event_router.cpp); read by
// the panels and the engine. Main thread only.
#pragma once

#include <cstddef>

#include "held_controllers.h"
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
    // The live outputs' switches (MORU_CC_RECORD, MORU_CC_STREAM); the
    // outputs set a switch back to off when a fault ended its output.
    bool recordOn = false;
    bool streamOn = false;
    // Bus previews of the switcher (85, 86), indexed by Bus.
    bool busShown[2] = {true, true};
    int texturePage = 0;  // 56
    int effectPage = 0;   // 57
    bool feedbackOn = false;  // 60
    // Set requests of the frame being routed, acted on by the engine after it:
    // 87 asks for a save; 88 for the previous (-1) or next (+1) set.
    bool setSaveAsked = false;
    int setLoadStep = 0;
    HeldControllers held;
    // Reloads of the texture banks asked for (controller 96) since the
    // engine last looked; the engine starts one and sets it back to 0.
    int reloadRequests = 0;
};

// The tempo source as the tempo panel shows it beside the bpm: "MIDI CLOCK",
// "LINK n" (n peers), or "" while the tempo is internal.
void describeTempoSource(const SystemState &state, char *out, size_t size);

}  // namespace morux

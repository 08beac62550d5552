// The instrument's playable state as the messages that restore it (a set):
// tempo (precise, 26/27), beat period (23, or the divisor 55), feedback,
// the bus previews, the pages shown; per track effect, texture, volume,
// side, crossfade and the held controllers (effect parameters, blend mode);
// the selected track last. A track's effect or texture that names an empty
// slot is left out (a set names only filled slots, so that a slot empty when
// the set loads means one no longer filled). Taken in the frame: fills room made beforehand,
// allocates nothing. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "engine_clock.h"
#include "set_store.h"
#include "system_state.h"
#include "track.h"

namespace morux {

struct SetSnapshot {
    std::array<int32_t, SetStore::kCapacity> messages{};
    int count = 0;
};

struct SetSources {
    Track *const *tracks;
    int trackCount;
    const moruEffect *effectSlots;    // 128
    const TextureSlot *textureSlots;  // 128
    const EngineClock &clock;
    const SystemState &system;
};

void takeSetSnapshot(const SetSources &from, SetSnapshot &out);

}  // namespace morux

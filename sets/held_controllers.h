// The last value, per track, of each per-track controller a set holds beyond
// the track's own fields (effect, texture, volume, side, crossfade, which the
// track itself keeps): the effect parameters 102 to 117 and the blend mode 89.
// Written by event routing as the messages pass, so a controller added to
// holds() is saved and restored by sets with nothing else to change.
// Main thread only; no allocation.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "moruControllers.h"

namespace morux {

class HeldControllers {
public:
    static constexpr int kTracks = 16;
    static constexpr int kControllers = 128;

    // Whether a set holds the last value of this per-track controller.
    static constexpr bool holds(int controller)
    {
        return controller == MORU_CC_BLEND_MODE ||
               (controller >= MORU_CC_PARAM_FIRST && controller <= MORU_CC_PARAM_LAST);
    }
    // Whether a set's message of this controller belongs to its channel's
    // track (the track's fields and the held controllers), not the engine.
    static constexpr bool ofTrack(int controller)
    {
        return holds(controller) || controller == MORU_CC_VOLUME || controller == MORU_CC_SIDE ||
               controller == MORU_CC_CROSSFADE || controller == MORU_CC_EFFECT || controller == MORU_CC_TEXTURE;
    }

    void note(int track, int controller, int value)
    {
        if (!holds(controller)) return;
        values_[index(track, controller)] = static_cast<uint8_t>(value);
        seen_.set(index(track, controller));
    }
    // A new or reset effect starts from its own parameter values: the last
    // values sent to the one before no longer describe it.
    void forgetParameters(int track)
    {
        for (int c = MORU_CC_PARAM_FIRST; c <= MORU_CC_PARAM_LAST; ++c) seen_.reset(index(track, c));
    }
    bool has(int track, int controller) const { return seen_.test(index(track, controller)); }
    int value(int track, int controller) const { return values_[index(track, controller)]; }

private:
    static size_t index(int track, int controller)
    {
        return static_cast<size_t>(track) * kControllers + static_cast<size_t>(controller & 0x7F);
    }

    std::array<uint8_t, kTracks * kControllers> values_{};
    std::bitset<kTracks * kControllers> seen_;
};

}  // namespace morux

// posters' GL-free part: the per-channel record, its fractions and the scroll.
#pragma once

#include "param_block.h"

namespace posters {

struct PostersTail {
    float centreX, centreY;      // fractions of "Layout X" and "Layout Y"
    float speedX, speedY;        // fractions of "Speed  X" and "Speed  Y"
    float offsetS, offsetT;      // texture offsets in [0, 1]
    float sizeX, sizeY;          // fractions of "Scale  X" and "Scale  Y"
    float texScaleX, texScaleY;  // fractions of "Tex Scale  X" and "Tex Scale  Y"
};

using Record = morux_effect::ParamBlock<PostersTail>;
static_assert(sizeof(Record) == 1660, "posters' record is 1660 bytes");
static_assert(morux_effect::hasFrameLayout<PostersTail>(), "the tail follows the head");

// Value byte `index` (0 to 7) was just stored: its tail float follows at once.
void setFraction(Record &r, int index);
// All eight fraction floats from their value bytes.
void refreshFractions(Record &r);
// One frame of scrolling: speed fraction 0 to 1 is -30 to +30 texture units
// per second; snap wrap on both offsets.
void scroll(Record &r, float frameTime);

}  // namespace posters

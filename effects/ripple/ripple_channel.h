// ripple's GL-free part: the per-channel record with the channel's water, the
// drops, one step of the water and the texture coordinates of a grid vertex.
#pragma once

#include "moruChanData.h"
#include "param_block.h"
#include "wave_grid.h"

namespace ripple {

constexpr int kColumns = 96;
constexpr int kRows = 72;
constexpr int kCells = kColumns * kRows;

struct RippleTail {
    float heights[2][kCells];  // the two height buffers of the channel's WaveGrid
    // Last value on controller 110 (drop column) and 111 (drop row); 2 and 3 unused.
    unsigned char dropBytes[4];
    float texScaleX;  // scale convention of "TexScale X"
    float texScaleY;
};

using Record = morux_effect::ParamBlock<RippleTail>;
static_assert(sizeof(Record) == 56928, "ripple's record is 56928 bytes");
static_assert(morux_effect::hasFrameLayout<RippleTail>(), "the tail follows the head");

// Flat water, both drop bytes 0, texture scales 1.
void initTail(RippleTail &tail);

// A random drop in about 2.3 % of the calls: `next` yields numbers 0 to 32767;
// above 32000 two more place a drop at (second / 32767, first / 32767).
template <typename Random>
void randomDrop(WaveGrid &grid, Random next)
{
    if (next() <= 32000)
        return;
    const int a = next();
    const int b = next();
    grid.dropAt(static_cast<float>(b) / 32767.0f, static_cast<float>(a) / 32767.0f);
}

// The drop placed by controllers 110 and 111: their bytes as fractions of the
// grid's width and height.
void placeDrop(WaveGrid &grid, const RippleTail &tail);
// One step of the channel's water in its own height buffers.
void stepWater(WaveGrid &grid, RippleTail &tail);
// Texture coordinate of grid vertex `index`: its base coordinate shifted by its
// height in s and t, within the picture rectangle.
void texCoordOf(const WaveGrid &grid, int index, const MoruTexRect &rect, float st[2]);

}  // namespace ripple

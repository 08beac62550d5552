/*
 * Links ripple's tail to the channel's WaveGrid: drop bytes become fractions, the tail's own
 * height buffers are handed to the grid before each step, and texture coordinates move with vertex
 * height.
 */
#include "ripple_channel.h"

#include <algorithm>

#include "value_conventions.h"

namespace ripple {

namespace {

float dropFraction(unsigned char value)
{
    return static_cast<float>(value * static_cast<double>(morux_effect::r127));
}

}  // namespace

void initTail(RippleTail &tail)
{
    // The two height buffers lie back to back, so a single fill of 2 x kCells clears both.
    std::fill(&tail.heights[0][0], &tail.heights[0][0] + 2 * kCells, 0.0f);
    std::fill(std::begin(tail.dropBytes), std::end(tail.dropBytes), 0);
    tail.texScaleX = 1.0f;
    tail.texScaleY = 1.0f;
}

void placeDrop(WaveGrid &grid, const RippleTail &tail)
{
    grid.dropAt(dropFraction(tail.dropBytes[0]), dropFraction(tail.dropBytes[1]));
}

void stepWater(WaveGrid &grid, RippleTail &tail)
{
    grid.setHeights(&tail.heights[0][0]);
    grid.step();
}

void texCoordOf(const WaveGrid &grid, int index, const MoruTexRect &rect, float st[2])
{
    const float *uv = grid.baseCoord(index);
    const float h = grid.vertex(index)[2];
    // The same height shifts s and t alike, so a raised vertex samples up and to the right of its
    // resting point.
    st[0] = rect.smin + (rect.smax - rect.smin) * (uv[0] + h);
    st[1] = rect.tmin + (rect.tmax - rect.tmin) * (uv[1] + h);
}

}  // namespace ripple

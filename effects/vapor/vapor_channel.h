// vapor's GL-free part: the per-channel record, one frame of its flight, and
// the fixed shape of its layer stack.
#pragma once

#include "param_block.h"

namespace vapor {

struct VaporTail {
    float spin;   // turning of the stack in units of 30 degrees, kept in [0, 360]
    float depth;  // flight offset along the line of sight in layer spacings, kept in [0, 1]
};

using Record = morux_effect::ParamBlock<VaporTail>;
static_assert(sizeof(Record) == 1628, "vapor's record is 1628 bytes");
static_assert(morux_effect::hasFrameLayout<VaporTail>(), "the tail follows the head");

// The layers 3, 2, 1, 0 are drawn, farthest first.
constexpr int kLayerCount = 3;
// Texture coordinates of the four corners and the centre of one layer: the
// picture twice across and twice up, centred on 0.5.
constexpr float kFanUv[5][2] = {{-0.5f, -0.5f}, {1.5f, -0.5f}, {1.5f, 1.5f}, {-0.5f, 1.5f}, {0.5f, 0.5f}};
// Corners and centre of one layer (x, y); a 20.8 x 16 rectangle, wider than
// the view at every layer depth.
constexpr float kFanXy[5][2] = {{-10.4f, -8.0f}, {10.4f, -8.0f}, {10.4f, 8.0f}, {-10.4f, 8.0f}, {0.0f, 0.0f}};

// z of layer n for the flight offset `depth`.
inline float layerZ(float depth, int n)
{
    return depth - static_cast<float>(n);
}

// One frame: "Speed" and "Rotation" are rates of 30 units per second scaled by
// 1/127; spin takes the angle wrap, depth the carry wrap.
void advance(Record &r, float frameTime);

}  // namespace vapor

// room's GL-free part: the per-channel record, one frame of turning and
// scaling, and the cube the viewer stands in.
#pragma once

#include "param_block.h"

namespace room {

struct RoomTail {
    float unused[13];
    float scale[3];  // X, Y, Z in [0, 2]
    float angle[3];  // degrees about X, Y, Z
};

using Record = morux_effect::ParamBlock<RoomTail>;
static_assert(sizeof(Record) == 1696, "room's record is 1696 bytes");
static_assert(morux_effect::hasFrameLayout<RoomTail>(), "the tail follows the head");

constexpr float kCubeCorners[8][3] = {
    {-1.0f, -1.0f, -1.0f}, {1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, -1.0f}, {-1.0f, 1.0f, -1.0f},
    {-1.0f, -1.0f, 1.0f},  {1.0f, -1.0f, 1.0f},  {1.0f, 1.0f, 1.0f},  {-1.0f, 1.0f, 1.0f},
};
// The six walls as corner quadruples, in drawing order.
constexpr int kCubeFaces[6][4] = {{0, 1, 2, 3}, {1, 5, 6, 2}, {5, 4, 7, 6}, {4, 0, 3, 7}, {4, 5, 1, 0}, {3, 2, 6, 7}};
// The cube's half size at scale 1 and its centre's distance in front of the eye.
constexpr float kCubeSize = 10.0f;
constexpr float kCubeDistance = 2.0f;

void resetTail(RoomTail &tail);
// One frame: "Rotation" values are rates of 120 degrees per second with the
// angle wrap; "Scale" values are v / 63 held in [0, 2].
void advance(Record &r, float frameTime);

}  // namespace room

// sheets' GL-free part: the per-channel record, one frame of scrolling and
// rolling, and the two sheets' vertices and texture coordinates.
#pragma once

#include "moruChanData.h"
#include "param_block.h"

namespace sheets {

struct SheetsTail {
    float unused0[4];
    float roll;      // degrees about the line of sight
    float distance;  // half the gap between ceiling and floor
    float unused6[2];
    float offsetS;  // texture offsets in [0, 1]
    float offsetT;
    float unused10;
};

using Record = morux_effect::ParamBlock<SheetsTail>;
static_assert(sizeof(Record) == 1664, "sheets' record is 1664 bytes");
static_assert(morux_effect::hasFrameLayout<SheetsTail>(), "the tail follows the head");

// The ceiling (vertices 0 to 3) and the floor (4 to 7).
struct SheetArrays {
    float vertices[8][3];
    float texCoords[8][2];
};

void resetTail(SheetsTail &tail);
// One frame: offsets at rates of 1 texture unit per second with the snap
// wrap; the roll by up to about 10 degrees per call, not per second, becoming
// 0 above 360 and 360 below 0; the distance from "Distance".
void advance(Record &r, float frameTime);
// The sheets at distance d from the line of sight, mapped with the rectangle.
void buildSheets(float distance, const MoruTexRect &rect, SheetArrays &sheets);

}  // namespace sheets

// donut1's GL-free part: the per-channel record and what a control change and
// one frame do to it.
#pragma once

#include "param_block.h"

namespace donut1 {

struct Donut1Tail {
    float positionX, positionY;  // fractions of "Layout H" and "Layout V"
    float angleX, angleY;        // degrees
    // Fractions of "Scale  H", "Scale  V", "Tex Scale  X", "Tex Scale  Y":
    // received and kept, not applied by the drawing.
    float scaleH, scaleV;
    float unused[4];
    float zero[2];
    float texScaleX, texScaleY;
};

using Record = morux_effect::ParamBlock<Donut1Tail>;
static_assert(sizeof(Record) == 1676, "donut1's record is 1676 bytes");
static_assert(morux_effect::hasFrameLayout<Donut1Tail>(), "the tail follows the head");

// Every tail float but the unused ones at its default.
void resetTail(Donut1Tail &tail);
// Value byte `index` was just stored: position and scale values set their
// fractions at once.
void controlArrived(Record &r, int index);
// One frame of spinning: "Rot" values are rates of 120 degrees per second.
void spin(Record &r, float frameTime);

}  // namespace donut1

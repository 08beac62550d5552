// drift's GL-free part: the per-channel record and what a control change and
// one frame do to it (texture scale, scrolling offsets, turning planes).
#pragma once

#include "param_block.h"

namespace drift {

struct DriftTail {
    float unused0;
    float scaleS, scaleT;    // texture scale
    float offsetS, offsetT;  // texture offset in [0, 1]
    float planeS[4];         // object-linear plane of s
    float planeT[4];         // object-linear plane of t
    float angleH, angleV;    // plane angles, degrees
    float unused15;
};

using Record = morux_effect::ParamBlock<DriftTail>;
static_assert(sizeof(Record) == 1684, "drift's record is 1684 bytes");
static_assert(morux_effect::hasFrameLayout<DriftTail>(), "the tail follows the head");

// Tail floats 1 to 15 at their defaults.
void resetTail(DriftTail &tail);
// Value byte `index` was just stored: "TexScale" values set the scales at once.
void controlArrived(Record &r, int index);
// True for the values that set the orbit of the poles ("Sing").
bool setsOrbit(int index);
// The orbit size and step of the "Sing" values, for moruFlo::setSeed.
float orbitSize(const Record &r);
float orbitStep(const Record &r);
// One frame: offsets scroll and carry over, angles turn and wrap, planes follow.
void advance(Record &r, float frameTime);

}  // namespace drift

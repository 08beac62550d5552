/*
 * Advances vapor's two accumulators each frame from parameters 0 and 1. Each moves at a signed
 * rate that is 0 at value 63, and each is wrapped after its step.
 */
#include "vapor_channel.h"

#include "value_conventions.h"

namespace vapor {

namespace {

// 30 units per second at full deflection, scaled by 1/127 (not 1/63).
float rateOf(unsigned char value)
{
    return static_cast<float>(30.0 * static_cast<double>(morux_effect::r127) * (value - 63));
}

}  // namespace

void advance(Record &r, float frameTime)
{
    const float speedRate = rateOf(r.head.ParamVal[1]);
    const float rotationRate = rateOf(r.head.ParamVal[0]);
    // Slot 0 drives spin and slot 1 drives depth. Each sum is taken in double and narrowed before
    // its wrap.
    r.tail.spin = static_cast<float>(r.tail.spin + static_cast<double>(rotationRate) * frameTime);
    r.tail.depth = static_cast<float>(r.tail.depth + static_cast<double>(speedRate) * frameTime);
    r.tail.spin = morux_effect::angleWrap(r.tail.spin);
    r.tail.depth = morux_effect::carryWrap(r.tail.depth);
}

}  // namespace vapor

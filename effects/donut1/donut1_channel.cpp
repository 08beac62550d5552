/*
 * Keeps donut1's per-channel tail. resetTail sets the defaults. controlArrived turns a value byte
 * that has just been stored into a fraction, for the position and scale fields only. spin adds one
 * frame's rotation to both angles, using value bytes 2 and 3 as rates, and wraps the results with
 * angleWrap.
 */
#include "donut1_channel.h"

#include "value_conventions.h"

namespace donut1 {

namespace {

// Adds rate(v, 120, frameTime) degrees to the angle, so the turn is per second and not per frame,
// then wraps the sum.
float spun(float degrees, unsigned char v, float frameTime)
{
    return morux_effect::angleWrap(static_cast<float>(degrees + morux_effect::rate(v, 120.0, frameTime)));
}

}  // namespace

void resetTail(Donut1Tail &tail)
{
    tail.positionX = 0.0f;
    tail.positionY = 0.0f;
    tail.angleX = 0.0f;
    tail.angleY = 0.0f;
    tail.scaleH = 1.0f;
    tail.scaleV = 1.0f;
    tail.zero[0] = 0.0f;
    tail.zero[1] = 0.0f;
    tail.texScaleX = 1.0f;
    tail.texScaleY = 1.0f;
}

void controlArrived(Record &r, int index)
{
    // Slots 2 and 3 are null because the "Rot" values act each frame through spin, not on arrival.
    // An index outside 0 to 7, or one that hits a null slot, returns without a write.
    float *const fields[] = {&r.tail.positionX, &r.tail.positionY, nullptr,          nullptr,
                             &r.tail.scaleH,    &r.tail.scaleV,    &r.tail.texScaleX, &r.tail.texScaleY};
    if (index < 0 || index >= static_cast<int>(sizeof fields / sizeof fields[0]) || !fields[index]) return;
    *fields[index] = morux_effect::fraction(r.head.ParamVal[index]);
}

void spin(Record &r, float frameTime)
{
    r.tail.angleX = spun(r.tail.angleX, r.head.ParamVal[2], frameTime);
    r.tail.angleY = spun(r.tail.angleY, r.head.ParamVal[3], frameTime);
}

}  // namespace donut1

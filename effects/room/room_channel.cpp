/*
 * Advances room's per-channel tail by one frame. The three angles accumulate turning rates from
 * parameters 0 to 2, while the three scales are recomputed outright from parameters 3 to 5.
 */
#include "room_channel.h"

#include "value_conventions.h"

namespace room {

namespace {

constexpr double kDegreesPerSecond = 120.0;
constexpr float kScaleLimit = 2.0f;

float scaleOf(unsigned char value)
{
    // Computed in double and narrowed to float, then clamped to [0, kScaleLimit].
    const float s = static_cast<float>(value * static_cast<double>(morux_effect::r63));
    if (s >= kScaleLimit)
        return kScaleLimit;
    if (s <= 0.0f)
        return 0.0f;
    return s;
}

}  // namespace

void resetTail(RoomTail &tail)
{
    for (int axis = 0; axis < 3; ++axis) {
        tail.scale[axis] = 1.0f;
        tail.angle[axis] = 0.0f;
    }
}

void advance(Record &r, float frameTime)
{
    for (int axis = 0; axis < 3; ++axis) {
        const double step = morux_effect::rate(r.head.ParamVal[axis], kDegreesPerSecond, frameTime);
        // Angles carry over from frame to frame. The scales below do not, so a scale follows its
        // slider at once.
        r.tail.angle[axis] = morux_effect::angleWrap(static_cast<float>(r.tail.angle[axis] + step));
    }
    for (int axis = 0; axis < 3; ++axis)
        r.tail.scale[axis] = scaleOf(r.head.ParamVal[3 + axis]);
}

}  // namespace room

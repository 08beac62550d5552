/*
 * Holds drift's GL-free per-frame and per-control rules. controlArrived sets the two texture
 * scales. orbitSize and orbitStep read the "Sing" bytes, which the effect passes to
 * moruFlo::setSeed. advance scrolls the offsets, turns the two angles and rebuilds both
 * object-linear planes from those angles. Value byte 63 is the rest point: with v = 63, scrolled
 * and turned add nothing.
 */
#include "drift_channel.h"

#include <algorithm>
#include <cmath>

#include "value_conventions.h"

namespace drift {

using morux_effect::r127;

namespace {

constexpr int kOrbitSizeParam = 8;
constexpr int kOrbitStepParam = 9;
// The grid spans x from -2.6 to 2.6 and y from -2 to 2.
constexpr double kHalfWidth = 2.6;
constexpr double kHalfHeight = 2.0;

// Scroll speed: 2 per second at full deflection (r127 scaled).
float scrolled(float offset, unsigned char v, float frameTime)
{
    // The step is (v - 63) × r127 × 2 × frameTime. It is 0 at v = 63, and values below 63 scroll
    // backwards.
    return morux_effect::carryWrap(static_cast<float>(offset + (v - 63) * static_cast<double>(r127) * 2.0 * frameTime));
}

// About 120.9 degrees per second at 127.
float turned(float degrees, unsigned char v, float frameTime)
{
    // (v - 63) × 2 doubles the deflection, so v = 127 gives 128 × r127 × 120 degrees per second,
    // and v = 63 gives 0.
    const double step = static_cast<double>(r127) * 120.0 * (v - 63) * 2.0 * frameTime;
    return morux_effect::angleWrap(static_cast<float>(degrees + step));
}

}  // namespace

void resetTail(DriftTail &tail)
{
    tail.scaleS = 1.0f;
    tail.scaleT = 1.0f;
    tail.offsetS = 0.0f;
    tail.offsetT = 0.0f;
    // Until the first advance, s = x / 2.6 + 0.5 and t = 0.5 y + 0.5. After it, advance rebuilds
    // both planes from the angles.
    const float planeS[4] = {static_cast<float>(1.0 / kHalfWidth), 0.0f, 0.0f, 0.5f};
    const float planeT[4] = {0.0f, 0.5f, 0.0f, 0.5f};
    std::copy(planeS, planeS + 4, tail.planeS);
    std::copy(planeT, planeT + 4, tail.planeT);
    tail.angleH = 0.0f;
    tail.angleV = 0.0f;
    tail.unused15 = 0.0f;
}

void controlArrived(Record &r, int index)
{
    // Only values 0 and 1 act on arrival. Values 2 to 5 are read each frame by advance, and 8 and
    // 9 are read through orbitSize and orbitStep.
    if (index == 0) r.tail.scaleS = morux_effect::scale(r.head.ParamVal[0]);
    if (index == 1) r.tail.scaleT = morux_effect::scale(r.head.ParamVal[1]);
}

bool setsOrbit(int index)
{
    return index == kOrbitSizeParam || index == kOrbitStepParam;
}

float orbitSize(const Record &r)
{
    return morux_effect::scale(r.head.ParamVal[kOrbitSizeParam]);
}

float orbitStep(const Record &r)
{
    return morux_effect::scale(r.head.ParamVal[kOrbitStepParam]);
}

void advance(Record &r, float frameTime)
{
    DriftTail &t = r.tail;
    const unsigned char *v = r.head.ParamVal;
    t.offsetS = scrolled(t.offsetS, v[2], frameTime);
    t.offsetT = scrolled(t.offsetT, v[3], frameTime);
    t.angleH = turned(t.angleH, v[4], frameTime);
    t.angleV = turned(t.angleV, v[5], frameTime);

    // Degrees to radians, using 3.14159 for pi.
    const double aH = t.angleH * 3.14159 / 180.0;
    const double aV = t.angleV * 3.14159 / 180.0;
    // At angle 0, s = x × 0.5 / 2.6 + 0.5. As aH turns, the z coefficient grows by sin aH, so a
    // vertex's pushed depth starts to move its s. t does the same with y over 2.0, and angleV.
    t.planeS[0] = static_cast<float>(std::cos(aH) * 0.5 / kHalfWidth);
    t.planeS[1] = 0.0f;
    t.planeS[2] = static_cast<float>(std::sin(aH) * 0.5 / kHalfWidth);
    t.planeS[3] = 0.5f;
    t.planeT[0] = 0.0f;
    t.planeT[1] = static_cast<float>(std::cos(aV) * 0.5 / kHalfHeight);
    t.planeT[2] = static_cast<float>(std::sin(aV) * 0.5 / kHalfHeight);
    t.planeT[3] = 0.5f;
}

}  // namespace drift

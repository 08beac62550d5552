/*
 * Maps 0..127 parameter bytes to fractions, scales and per-frame rates, and keeps accumulated
 * angles and offsets in range. It also turns a clock time and tempo into a cycle phase and a
 * sine-table index.
 */
#include "value_conventions.h"

#include <cmath>

#include "ring_tables.h"

namespace morux_effect {

float fraction(int v)
{
    return static_cast<float>(v * static_cast<double>(r127));
}

float scale(int v)
{
    return static_cast<float>((v - 63) * static_cast<double>(r127) * 2.0 + 1.0);
}

double rate(int v, double unitsPerSecond, float frameTime)
{
    // Example: v = 0 at 120 units per second and frameTime 0.02 gives -63/63 x 120 x 0.02 = -2.4.
    return (v - 63) * static_cast<double>(r63) * unitsPerSecond * frameTime;
}

namespace {

// One period off above it, one period on below 0: a single correction.
float wrapOnce(float value, float period)
{
    if (value > period)
        return value - period;
    if (value < 0.0f)
        return value + period;
    return value;
}

}  // namespace

float angleWrap(float degrees)
{
    return wrapOnce(degrees, 360.0f);
}

float snapWrap(float offset)
{
    if (offset > 1.0f)
        return 0.0f;
    if (offset < 0.0f)
        return 1.0f;
    return offset;
}

float carryWrap(float offset)
{
    return wrapOnce(offset, 1.0f);
}

float tempoPhase(float time, float bpm, float beatPeriod, int beats)
{
    const float cycle = static_cast<float>(beats) * (beatPeriod * 60.0f / bpm);
    if (!(cycle > 0.0f) || !std::isfinite(cycle) || !std::isfinite(time))
        return 0.0f;
    // fmod works in double; a time of 5 s over a 2 s cycle gives phase 0.5.
    const float phase = static_cast<float>(std::fmod(static_cast<double>(time), cycle) / cycle);
    // Rounding to float can reach 1.0, which is the start of the next cycle.
    return phase >= 1.0f ? 0.0f : phase;
}

int phaseIndex(float phase)
{
    // The mask wraps phase 1.0 (index 1024) to entry 0 and keeps any result within 0..1023.
    return static_cast<int>(phase * static_cast<float>(kTableSize)) & (kTableSize - 1);
}

}  // namespace morux_effect

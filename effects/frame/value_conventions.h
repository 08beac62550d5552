// How a parameter byte becomes a number, how accumulated quantities wrap, and
// the tempo phase. No GL here.
#pragma once

#include <cstdint>

namespace morux_effect {

inline constexpr float r63 = 1.0f / 63.0f;
inline constexpr float r127 = 1.0f / 127.0f;

// v x 1/127: 0 at 0, 1.0 at 127.
float fraction(int v);
// (v - 63) x 2/127 + 1: 1.0 at 63, 2.0079 at 127.
float scale(int v);
// The per-frame increment of a rate of unitsPerSecond at full deflection:
// standstill at 63, -unitsPerSecond at 0.
double rate(int v, double unitsPerSecond, float frameTime);

// Degrees: one turn is taken off above 360 or added below 0.
float angleWrap(float degrees);
// Offsets in [0, 1]: above 1 becomes 0, below 0 becomes 1 (overshoot dropped).
float snapWrap(float offset);
// Offsets in [0, 1]: one is taken off above 1 or added below 0 (overshoot kept).
float carryWrap(float offset);

// Position in [0, 1) within a cycle of `beats` tempo periods, where one period
// lasts beatPeriod x 60 / bpm seconds. A tempo that gives no positive, finite
// period yields 0.
float tempoPhase(float time, float bpm, float beatPeriod, int beats);
// The sine-table entry of a phase: trunc(phase x 1024), where 1024 is entry 0.
int phaseIndex(float phase);

}  // namespace morux_effect

// The arithmetic between a Link session and the engine's clock, free of Link
// and of threads: the 14-bit precise tempo and beat phase of
// moruControllers.h, and how far the engine's beat phase is from the
// session's. The engine's phase is that of its effects: the cycle of
// beatPeriod beats runs from the clock's time 0.
#pragma once

namespace morux {

// round(bpm x 16) held in 1..16383 (0.0625 to 1023.9375 bpm).
int preciseTempoValue(double bpm);
double preciseTempoBpm(int value);

// round(fraction x 16384) of one cycle, 0..16383 (1.0 wraps to 0).
int phaseValue(double fraction);

// The engine's position in its tempo cycle, 0 <= f < 1, at clock time
// seconds; 0 when the tempo gives no positive finite cycle.
double cycleFraction(double seconds, double bpm, double beatPeriod);

// Seconds from the engine's phase to the session's, wrapped into half a
// cycle either way (positive: the session is ahead).
double phaseGapSeconds(double sessionFraction, double engineFraction, double cycleSeconds);

// The gap above which the engine's phase is set to the session's: 2 ms, or
// one step of the 14-bit phase when a long cycle makes that coarser.
double phaseTolerance(double cycleSeconds);

}  // namespace morux

/*
 * Converts between Link-session values and the 14-bit system controllers: tempo in sixteenths of a
 * BPM, phase in 16384ths of a cycle, and the signed gap between two cycle positions in seconds.
 * The conversions keep no state; non-finite input gives the lowest tempo value or 0.
 */
#include "link_tempo.h"

#include <algorithm>
#include <cmath>

namespace morux {

namespace {
constexpr double kTempoSteps = 16.0;
constexpr int kFourteenBits = 16384;
constexpr double kPhaseToleranceSeconds = 0.002;
}  // namespace

int preciseTempoValue(double bpm)
{
    if (!std::isfinite(bpm)) return 1;
    return static_cast<int>(std::clamp(std::lround(bpm * kTempoSteps), 1L, static_cast<long>(kFourteenBits - 1)));
}

double preciseTempoBpm(int value) { return static_cast<double>(value) / kTempoSteps; }

int phaseValue(double fraction)
{
    if (!std::isfinite(fraction)) return 0;
    // Only the fractional part is scaled; 0.99999 rounds to 16384, and the modulo wraps that to 0.
    return static_cast<int>(std::lround((fraction - std::floor(fraction)) * kFourteenBits)) % kFourteenBits;
}

double cycleFraction(double seconds, double bpm, double beatPeriod)
{
    const double cycle = beatPeriod * 60.0 / bpm;
    if (!(cycle > 0.0) || !std::isfinite(cycle) || !std::isfinite(seconds)) return 0.0;
    const double f = std::fmod(seconds, cycle) / cycle;
    // fmod keeps the sign of seconds, so negative times are shifted up by one; f >= 1 comes only
    // from rounding and wraps to 0.
    return f < 0.0 ? f + 1.0 : (f >= 1.0 ? 0.0 : f);
}

double phaseGapSeconds(double sessionFraction, double engineFraction, double cycleSeconds)
{
    double gap = sessionFraction - engineFraction;
    gap -= std::round(gap);  // into [-0.5, 0.5]
    return gap * cycleSeconds;
}

double phaseTolerance(double cycleSeconds)
{
    return std::max(kPhaseToleranceSeconds, cycleSeconds / kFourteenBits);
}

}  // namespace morux

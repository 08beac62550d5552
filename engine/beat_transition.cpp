/*
 * Turns clock seconds into beat positions and a controller value into a fade's target and length.
 * BeatFade moves a level linearly between a start beat and a whole end beat, and re-plans the
 * remaining span whenever the position goes backwards.
 */
#include "beat_transition.h"

#include <algorithm>
#include <cmath>

namespace morux {

namespace {
constexpr int kLongestLengthIndex = 4;  // 16 beats
constexpr int kTowardsTop = 64;

// The whole beat nearest to `wanted`, but always after `after`.
double landingBeat(double after, double wanted)
{
    const double nearest = std::nearbyint(wanted);
    // Example: after 3.6, wanted 4.4 gives 4, since 4 > 3.6; wanted 3.4 rounds to 3, not after
    // 3.6, so floor(3.6) + 1 = 4.
    return nearest > after ? nearest : std::floor(after) + 1.0;
}
}  // namespace

double beatPosition(float time, float bpm) { return static_cast<double>(time) * static_cast<double>(bpm) / 60.0; }

bool crossesBeat(double previous, double beat) { return std::floor(beat) != std::floor(previous); }

FadeRequest fadeRequestFromValue(int value)
{
    // Example: 66 gives 66 % 64 = 2, so 4 beats towards 127; 10 is capped at index 4, so 16 beats
    // towards 0.
    const int lengthIndex = std::min(value % kTowardsTop, kLongestLengthIndex);
    return {value >= kTowardsTop ? 127 : 0, 1 << lengthIndex};
}

void BeatFade::start(int from, int to, int beats, double now)
{
    active_ = true;
    from_ = from;
    to_ = to;
    startBeat_ = now;
    lastBeat_ = now;
    endBeat_ = landingBeat(now, now + beats);
}

int BeatFade::levelAt(double now) const
{
    // endBeat_ always lies after startBeat_ (landingBeat), so the divisor is positive.
    const double done = std::clamp((now - startBeat_) / (endBeat_ - startBeat_), 0.0, 1.0);
    return static_cast<int>(std::lround(from_ + (to_ - from_) * done));
}

int BeatFade::advance(double now)
{
    // Re-plans from the level reached at the last position, keeping the beats that were still
    // left.
    if (now < lastBeat_) {
        const double beatsLeft = endBeat_ - lastBeat_;
        from_ = levelAt(lastBeat_);
        startBeat_ = now;
        endBeat_ = landingBeat(now, now + beatsLeft);
    }
    lastBeat_ = now;
    return levelAt(now);
}

}  // namespace morux

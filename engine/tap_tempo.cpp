#include "tap_tempo.h"

namespace morux {

namespace {

// Four beats in s seconds are 240 / s beats per minute; a measurement of one
// second or less (240 or more) is taken as a mistap.
constexpr float kBeatsTimesSeconds = 240.0f;
constexpr float kShortestMeasurement = 1.0f;

}  // namespace

void TapTempo::tap(EngineClock &clock)
{
    if (count_ == 0) {
        clock.restart();
        count_ = 1;
    } else if (count_ == kTapsPerMeasurement - 1) {
        const float seconds = clock.secondsSinceStart();
        if (seconds > kShortestMeasurement) clock.setBpmValue(kBeatsTimesSeconds / seconds);
        count_ = 0;
    } else {
        ++count_;
    }
}

}  // namespace morux

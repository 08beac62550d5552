// Tempo by tapping, without GL: five taps make one measurement. The first
// restarts the clock (every effect's beat phase starts again at the tap), the
// fifth sets the tempo from the four beats since. The tempo panel's pad and
// controller MORU_CC_TAP_TEMPO both tap through the frame list, so a replayed
// record taps again.
#pragma once

#include "engine_clock.h"
#include "moruControllers.h"

namespace morux {

class TapTempo {
public:
    static constexpr int kTapsPerMeasurement = MORU_TAPS_PER_MEASUREMENT;

    void tap(EngineClock &clock);
    // The next tap starts a new measurement.
    void clear() { count_ = 0; }
    // Taps of the measurement under way (0 to 4).
    int count() const { return count_; }

private:
    int count_ = 0;
};

}  // namespace morux

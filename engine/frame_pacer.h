// Frame pacing: how fast the display loop may go, and the wait between two
// frames. No GL here (the swap interval itself is swap_control's).
//
// Under vertical sync the swap waits for the display and no cap is needed;
// without it the loop would redraw as fast as it can while nothing changes and
// burn every core, so a cap applies: the frame after a swap starts at the next
// deadline of a fixed grid (period 1 / cap), slept to with an absolute
// deadline, never a busy wait. A frame that ends late starts the next one at
// once and moves the grid, so a slow frame is never followed by a burst.
//
// Some drivers take a swap interval and still do not wait (a virtual X server
// has no refresh to wait for): when vsync is on and no cap was asked for, the
// first frames are watched, and a loop faster than any display refreshes
// (kUnthrottledFps) gets the cap of a driver without vsync.
#pragma once

#include <cstdint>

#include "deadline_sleep.h"  // the times are monotonicNanoseconds()

namespace morux {

constexpr int kNoVsyncMaxFps = 120;
constexpr int kUnthrottledFps = 300;

// The cap (0: none) for --max-fps as asked (RunOptions::kDefaultMaxFps when
// not given): none under vsync or with --no-vsync (benchmarks measure the
// loop unthrottled), kNoVsyncMaxFps when vsync was wanted and the driver has
// none.
int frameCapFor(int askedMaxFps, bool vsyncWanted, bool vsyncOn);

class FramePacer {
public:
    // capFps 0: no cap. watchSwaps: vsync is on and no cap was asked for.
    FramePacer(int capFps, bool watchSwaps);

    // Called right after each swap with the monotonic time in nanoseconds:
    // the absolute time to sleep until before the next frame, or -1 to go on
    // at once.
    int64_t deadlineAfterSwap(int64_t now);

    int capFps() const { return capFps_; }
    // True once, at the swap where the watch found the swaps not waiting.
    bool takeFellBack();

    static constexpr int kWatchedFrames = 60;

private:
    int capFps_;
    int64_t period_ = 0;
    int64_t lastDeadline_ = -1;
    bool watching_;
    int watchedSwaps_ = 0;
    int64_t watchStart_ = 0;
    bool fellBack_ = false;
};

}  // namespace morux

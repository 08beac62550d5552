/*
 * Picks the frame cap and, after each swap, the deadline of the next frame on a fixed grid. While
 * watching, it times the first swaps and, when they come faster than any display, switches to the
 * no-vsync cap and reports that once.
 */
#include "frame_pacer.h"

#include "run_options.h"

namespace morux {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

}  // namespace

int frameCapFor(int askedMaxFps, bool vsyncWanted, bool vsyncOn)
{
    // An explicit --max-fps wins, even under vsync.
    if (askedMaxFps != RunOptions::kDefaultMaxFps) return askedMaxFps;
    return vsyncWanted && !vsyncOn ? kNoVsyncMaxFps : 0;
}

FramePacer::FramePacer(int capFps, bool watchSwaps)
    : capFps_(capFps > 0 ? capFps : 0),
      period_(capFps > 0 ? kNanosecondsPerSecond / capFps : 0),
      watching_(watchSwaps && capFps <= 0)
{
}

int64_t FramePacer::deadlineAfterSwap(int64_t now)
{
    if (watching_) {
        // The first swap can come after a long start-up; time from there.
        if (watchedSwaps_++ == 0) watchStart_ = now;
        if (watchedSwaps_ > kWatchedFrames) {
            watching_ = false;
            const int64_t elapsed = now - watchStart_;
            // The integer form of 60 swap intervals taking under 60/300 s: anything under 200 ms
            // falls back to 120 fps.
            if (elapsed * kUnthrottledFps < static_cast<int64_t>(kWatchedFrames) * kNanosecondsPerSecond) {
                capFps_ = kNoVsyncMaxFps;
                period_ = kNanosecondsPerSecond / kNoVsyncMaxFps;
                fellBack_ = true;
            }
        }
    }
    if (period_ == 0) return -1;
    // The first deadline is one period after the first paced swap; later ones step from the
    // previous deadline, not from now, so the grid does not drift. At 120 fps the period is
    // 8333333 ns.
    const int64_t next = lastDeadline_ < 0 ? now + period_ : lastDeadline_ + period_;
    if (next <= now) {
        // Late: go on at once, and the grid starts again from this swap.
        lastDeadline_ = now;
        return -1;
    }
    lastDeadline_ = next;
    return next;
}

bool FramePacer::takeFellBack()
{
    const bool fell = fellBack_;
    fellBack_ = false;
    return fell;
}

}  // namespace morux

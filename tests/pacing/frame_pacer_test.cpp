// Frame pacing without a display: the options, the cap they give with and
// without vsync, the deadlines of the pacer, the extension list lookup, and
// that a sleep to a deadline ends at it, not before.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame_pacer.h"
#include "run_options.h"
#include "swap_control.h"

namespace {

using morux::FramePacer;
using morux::RunOptions;

constexpr int64_t kSecond = 1000000000;

RunOptions parse(std::vector<const char *> args)
{
    args.insert(args.begin(), "morux");
    return morux::parseRunOptions(static_cast<int>(args.size()), const_cast<char **>(args.data()));
}

TEST(PacingOptions, DefaultsAndGoodValues)
{
    const RunOptions none = parse({});
    EXPECT_TRUE(none.vsync);
    EXPECT_EQ(none.maxFps, RunOptions::kDefaultMaxFps);

    const RunOptions both = parse({"--no-vsync", "--max-fps", "60", "--frames", "5"});
    EXPECT_TRUE(both.error.empty()) << both.error;
    EXPECT_FALSE(both.vsync);
    EXPECT_EQ(both.maxFps, 60);
    EXPECT_EQ(both.frames, 5);

    EXPECT_EQ(parse({"--max-fps", "0"}).maxFps, 0);
    EXPECT_EQ(parse({"--max-fps", "1000"}).maxFps, 1000);
}

TEST(PacingOptions, MalformedCapsAreRefused)
{
    for (const char *value : {"-1", "1001", "sixty", "60fps", "", "2.5"}) {
        const RunOptions o = parse({"--max-fps", value});
        EXPECT_EQ(o.error, "--max-fps needs a whole number from 0 (no cap) to 1000") << "'" << value << "'";
    }
    EXPECT_FALSE(parse({"--max-fps"}).error.empty());
}

TEST(PacingOptions, CapFollowsTheDriversAnswer)
{
    struct Case {
        int asked;
        bool vsyncWanted;
        bool vsyncOn;
        int cap;
    };
    const int unset = RunOptions::kDefaultMaxFps;
    const Case cases[] = {
        {unset, true, true, 0},                         // vsync paces
        {unset, true, false, morux::kNoVsyncMaxFps},    // the driver has no vsync: 120
        {unset, false, false, 0},                       // --no-vsync: unthrottled
        {unset, false, true, 0},                        // --no-vsync where it cannot be turned off
        {0, true, false, 0},                            // --max-fps 0: no cap
        {60, true, true, 60},
        {30, false, false, 30},
    };
    for (const Case &c : cases)
        EXPECT_EQ(morux::frameCapFor(c.asked, c.vsyncWanted, c.vsyncOn), c.cap)
            << c.asked << " " << c.vsyncWanted << " " << c.vsyncOn;
}

TEST(FramePacer, DeadlinesKeepAGridAndNeverBurstAfterALateFrame)
{
    FramePacer pacer(100, false);  // 10 ms
    const int64_t ms = 1000000;
    EXPECT_EQ(pacer.deadlineAfterSwap(0), 10 * ms);
    // A frame that took 3 ms after waking at 10: the next deadline is 20, not 23.
    EXPECT_EQ(pacer.deadlineAfterSwap(13 * ms), 20 * ms);
    // A frame ending at 35 (late for 30): no sleep, and the grid starts again there.
    EXPECT_EQ(pacer.deadlineAfterSwap(35 * ms), -1);
    EXPECT_EQ(pacer.deadlineAfterSwap(36 * ms), 45 * ms);
}

TEST(FramePacer, NoCapNeverSleeps)
{
    FramePacer pacer(0, false);
    for (int64_t t = 0; t < kSecond; t += kSecond / 1000) EXPECT_EQ(pacer.deadlineAfterSwap(t), -1);
    EXPECT_FALSE(pacer.takeFellBack());
}

TEST(FramePacer, SwapsThatDoNotWaitGetTheCapOfADriverWithoutVsync)
{
    // 1000 swaps a second under "vsync": after the watched frames, capped at 120.
    FramePacer fast(0, true);
    int64_t t = 5 * kSecond;
    int64_t deadline = -1;
    for (int i = 0; i <= FramePacer::kWatchedFrames; ++i, t += kSecond / 1000) deadline = fast.deadlineAfterSwap(t);
    EXPECT_TRUE(fast.takeFellBack());
    EXPECT_FALSE(fast.takeFellBack());
    EXPECT_EQ(fast.capFps(), morux::kNoVsyncMaxFps);
    EXPECT_EQ(deadline, t - kSecond / 1000 + kSecond / morux::kNoVsyncMaxFps);

    // 60 swaps a second: the display paces them, nothing changes.
    FramePacer paced(0, true);
    for (int i = 0; i <= 2 * FramePacer::kWatchedFrames; ++i) EXPECT_EQ(paced.deadlineAfterSwap(i * kSecond / 60), -1);
    EXPECT_FALSE(paced.takeFellBack());
    EXPECT_EQ(paced.capFps(), 0);

    // A cap asked for is kept as it is.
    FramePacer asked(50, true);
    for (int i = 0; i <= 2 * FramePacer::kWatchedFrames; ++i) asked.deadlineAfterSwap(i * kSecond / 1000);
    EXPECT_FALSE(asked.takeFellBack());
    EXPECT_EQ(asked.capFps(), 50);
}

TEST(FramePacer, SleepEndsAtTheDeadlineNotBefore)
{
    const int64_t start = morux::monotonicNanoseconds();
    morux::sleepUntil(start + 20000000);
    EXPECT_GE(morux::monotonicNanoseconds() - start, 20000000);
    const int64_t before = morux::monotonicNanoseconds();
    morux::sleepUntil(before - kSecond);  // past: at once
    EXPECT_LT(morux::monotonicNanoseconds() - before, kSecond / 2);
}

TEST(SwapControl, ExtensionNamesMatchWholeWords)
{
    const char *list = "GLX_ARB_create_context GLX_EXT_swap_control_tear GLX_MESA_swap_control GLX_SGI_swap_control";
    EXPECT_FALSE(morux::hasGlxExtension(list, "GLX_EXT_swap_control"));  // only the _tear one
    EXPECT_TRUE(morux::hasGlxExtension(list, "GLX_MESA_swap_control"));
    EXPECT_TRUE(morux::hasGlxExtension(list, "GLX_SGI_swap_control"));    // last word
    EXPECT_TRUE(morux::hasGlxExtension(list, "GLX_ARB_create_context"));  // first word
    EXPECT_FALSE(morux::hasGlxExtension(list, "swap_control"));
    EXPECT_FALSE(morux::hasGlxExtension(nullptr, "GLX_SGI_swap_control"));
    EXPECT_FALSE(morux::hasGlxExtension(list, ""));
}

}  // namespace

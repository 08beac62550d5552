/*
 * Drives EngineClock with a hand-set millisecond timer. It checks how tick turns timer readings
 * into time() and frameTime() in seconds, how 32-bit differences wrap, and that restart moves only
 * the origin. It also checks how the tempo setters scale bpm and beat period, and how followFrames
 * replaces the timer with a count of frames.
 */
#include "engine_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A hand-driven millisecond timer.
struct FakeTimer {
    uint32_t now = 0;
    morux::EngineClock::TimeSource source()
    {
        // The lambda captures this, so the FakeTimer must outlive the clock. Each test declares
        // the timer first, so it is destroyed last.
        return [this] { return now; };
    }
};

TEST(EngineClock, DefaultsAreTempo120AndPeriodOne)
{
    FakeTimer timer;
    morux::EngineClock clock(timer.source());
    EXPECT_FLOAT_EQ(clock.bpm(), 120.0f);
    EXPECT_FLOAT_EQ(clock.beatPeriod(), 1.0f);
}

TEST(EngineClock, FirstFrameTimeIsMeasuredFromConstruction)
{
    FakeTimer timer;
    timer.now = 5000;
    morux::EngineClock clock(timer.source());
    timer.now = 5250;
    clock.tick();
    // 5250 − 5000 = 250 ms = 0.25 s. The next tick adds 40 ms, giving frameTime 0.04 and time
    // 0.29.
    EXPECT_FLOAT_EQ(clock.frameTime(), 0.25f);
    EXPECT_FLOAT_EQ(clock.time(), 0.25f);
    timer.now = 5290;
    clock.tick();
    EXPECT_FLOAT_EQ(clock.frameTime(), 0.04f);
    EXPECT_FLOAT_EQ(clock.time(), 0.29f);
}

TEST(EngineClock, DifferencesWrapLikeA32BitTimer)
{
    FakeTimer timer;
    timer.now = 0xFFFFFF00u;
    morux::EngineClock clock(timer.source());
    // In unsigned 32-bit arithmetic, 0x64 − 0xFFFFFF00 = 256 + 100 = 356 ms.
    timer.now = 0x00000064u;  // 356 ms later, past the wrap
    clock.tick();
    EXPECT_FLOAT_EQ(clock.frameTime(), 0.356f);
    EXPECT_FLOAT_EQ(clock.time(), 0.356f);
}

TEST(EngineClock, RestartMovesTheOriginButNotTheTempo)
{
    FakeTimer timer;
    morux::EngineClock clock(timer.source());
    clock.setBpm(40);
    clock.setBeatPeriod(3);
    timer.now = 2000;
    clock.tick();
    clock.restart();
    timer.now = 2100;
    clock.tick();
    EXPECT_FLOAT_EQ(clock.time(), 0.1f);
    EXPECT_FLOAT_EQ(clock.frameTime(), 0.1f);
    // setBpm(40) is stored as four times the value, 160, and restart leaves it there.
    EXPECT_FLOAT_EQ(clock.bpm(), 160.0f);
    EXPECT_FLOAT_EQ(clock.beatPeriod(), 3.0f);
    timer.now = 2600;
    // secondsSinceStart reads the timer without a tick: 2600 − 2000 = 600 ms.
    EXPECT_FLOAT_EQ(clock.secondsSinceStart(), 0.6f);
}

TEST(EngineClock, TempoSetters)
{
    struct Case {
        const char *what;
        void (*apply)(morux::EngineClock &);
        float bpm, beatPeriod;
    };
    const Case cases[] = {
        {"setBpm is four times the value", [](morux::EngineClock &c) { c.setBpm(30); }, 120.0f, 1.0f},
        {"setBpm 127", [](morux::EngineClock &c) { c.setBpm(127); }, 508.0f, 1.0f},
        {"nudge 63 changes nothing", [](morux::EngineClock &c) { c.nudgeBpm(63); }, 120.0f, 1.0f},
        {"nudge 126 adds one", [](morux::EngineClock &c) { c.nudgeBpm(126); }, 121.0f, 1.0f},
        {"nudge 0 takes one", [](morux::EngineClock &c) { c.nudgeBpm(0); }, 119.0f, 1.0f},
        {"beat period", [](morux::EngineClock &c) { c.setBeatPeriod(4); }, 120.0f, 4.0f},
        {"beat divisor 4", [](morux::EngineClock &c) { c.setBeatDivisor(4); }, 120.0f, 0.25f},
    };
    for (const Case &c : cases) {
        FakeTimer timer;
        morux::EngineClock clock(timer.source());
        c.apply(clock);
        EXPECT_NEAR(clock.bpm(), c.bpm, 1e-4) << c.what;
        EXPECT_FLOAT_EQ(clock.beatPeriod(), c.beatPeriod) << c.what;
    }
}

TEST(EngineClock, BeatDivisorZeroGivesAnInfinitePeriod)
{
    FakeTimer timer;
    morux::EngineClock clock(timer.source());
    // Zero isn't refused; the clock reports an infinite period instead.
    clock.setBeatDivisor(0);
    EXPECT_TRUE(std::isinf(clock.beatPeriod()));
}

}  // namespace

// Driven by frames, the clock ignores the timer: frame k is at k / fps, each
// frame exactly 1 / fps long, however long the frame took to draw.
TEST(EngineClock, FollowingFramesGivesExactFrameTimes)
{
    FakeTimer timer;
    morux::EngineClock clock(timer.source());
    clock.followFrames(60);
    EXPECT_TRUE(clock.followsFrames());
    for (int frame = 0; frame <= 600; ++frame) {
        // Adds an irregular 0 to 78 ms per frame, so a clock still reading the timer would drift
        // away from frame / 60.
        timer.now += static_cast<uint32_t>(frame % 7) * 13;  // the real time runs as it likes
        clock.tick();
        // The first tick after followFrames gives time 0, yet frameTime is already 1/60.
        ASSERT_FLOAT_EQ(clock.time(), static_cast<float>(frame / 60.0)) << "frame " << frame;
        ASSERT_FLOAT_EQ(clock.frameTime(), static_cast<float>(1.0 / 60.0));
    }
    // 600 / 60 = 10 s after the last of 601 ticks.
    EXPECT_FLOAT_EQ(clock.time(), 10.0f);
}

TEST(EngineClock, FollowingFramesRestartAndPhaseCountInFrames)
{
    FakeTimer timer;
    morux::EngineClock clock(timer.source());
    clock.followFrames(50);
    for (int frame = 0; frame <= 100; ++frame) clock.tick();  // 2 s
    clock.restart();
    timer.now += 999999;
    // In frame mode the timer's jump of 999999 ms counts for nothing, and restart puts the origin
    // back at 0.
    EXPECT_FLOAT_EQ(clock.secondsSinceStart(), 0.0f);
    clock.tick();
    clock.tick();
    // The two ticks after restart count 2 frames of 1/50 s = 0.04 s.
    EXPECT_FLOAT_EQ(clock.time(), 0.04f);
    // 120 bpm, period 1: a cycle of 0.5 s; at a quarter of it now.
    clock.setBeatPhase(0.25f);
    // At 120 bpm and period 1 a cycle lasts 60 / 120 = 0.5 s. Phase 0.25 moves the origin so that
    // 0.125 s have passed.
    EXPECT_FLOAT_EQ(clock.secondsSinceStart(), 0.125f);
    clock.tick();
    // One more frame: 0.125 + 0.02 = 0.145.
    EXPECT_FLOAT_EQ(clock.time(), 0.145f);
}

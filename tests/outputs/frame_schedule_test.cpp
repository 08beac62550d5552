// The offline render's arithmetic and the script played by the frame counter.
#include <gtest/gtest.h>

#include <vector>

#include "frame_schedule.h"
#include "frame_script_source.h"

namespace {

using namespace morux;

TEST(FrameSchedule, FrameCountIsTimeTimesRateRoundedUp)
{
    struct Case {
        double seconds;
        int fps;
        int64_t frames;
    } cases[] = {{1.0, 60, 60}, {0.51, 30, 16}, {2.0, 60, 120}, {0.001, 60, 1},    {1.5, 30, 45},
                 {0.1, 30, 3},  {0.7, 60, 42},  {3600, 60, 216000}, {0.0, 60, 0}, {-1.0, 60, 0}};
    // The expected counts round up: 0.51 × 30 = 15.3 gives 16 and 0.001 × 60 gives 1. Whole
    // products such as 0.1 × 30 and 0.7 × 60 must stay 3 and 42, and zero or negative times give
    // 0.
    for (const Case &c : cases) EXPECT_EQ(renderFrameCount(c.seconds, c.fps), c.frames) << c.seconds << " s at " << c.fps;
}

// A message belongs to the frame its time falls in: [k / fps, (k + 1) / fps).
TEST(FrameSchedule, MessagesFallInTheFrameOfTheirTime)
{
    struct Case {
        double seconds;
        int fps;
        int64_t frame;
    } cases[] = {{0.0, 60, 0},   {1.0, 60, 60},  {0.999, 60, 59}, {1.016, 60, 60}, {1.017, 60, 61},
                 {0.1, 30, 3},   {0.7, 60, 42},  {0.5, 24, 12},   {2.0 / 3, 30, 20}, {59.999, 60, 3599}};
    for (const Case &c : cases) {
        int64_t frame = 0;
        while (c.seconds > frameWindowLast(frame, c.fps)) ++frame;
        EXPECT_EQ(frame, c.frame) << c.seconds << " s at " << c.fps;
    }
}

TEST(FrameSchedule, FrameTimesInMicroseconds)
{
    EXPECT_EQ(frameMicros(0, 60), 0);
    // Values round to the nearest microsecond: 1/60 s is 16666.7 µs, which gives 16667, and 2/24 s
    // is 83333.3 µs, which gives 83333.
    EXPECT_EQ(frameMicros(1, 60), 16667);
    EXPECT_EQ(frameMicros(60, 60), 1000000);
    EXPECT_EQ(frameMicros(216000, 60), 3600000000LL);
    EXPECT_EQ(frameMicros(2, 24), 83333);
}

TEST(FrameSchedule, ProgressLine)
{
    char line[128];
    // A rate of 120 frames in 2.0 s is 60.0 frames/s, and the remaining 480 frames at that rate
    // take 8 s.
    formatRenderProgress(line, sizeof line, 120, 600, 2.0);
    EXPECT_STREQ(line, "render: 120/600 frames, 60.0 frames/s, 8 s left");
    // With no time elapsed, the rate and the time left both read 0 and no division happens.
    formatRenderProgress(line, sizeof line, 0, 600, 0.0);
    EXPECT_STREQ(line, "render: 0/600 frames, 0.0 frames/s, 0 s left");
    char small[10];
    // The line is cut to fit 10 bytes with its terminator, and the call returns the 9 characters
    // written.
    EXPECT_EQ(formatRenderProgress(small, sizeof small, 1, 2, 1.0), 9u);
    EXPECT_STREQ(small, "render: 1");
}

// Each call to collect is one frame, and its events are copied out in order.
std::vector<int32_t> collectFrame(FrameScriptSource &source)
{
    EventList frame;
    source.collect(frame);
    return std::vector<int32_t>(frame.items(), frame.items() + frame.count());
}

TEST(FrameScriptSource, DeliversEachMessageInItsFrame)
{
    // At 60 fps, 0.5 s falls in frame 30. Both 1.0 s and 1.01 s are below 61/60 s, so messages 3,
    // 4 and 5 all arrive in frame 60.
    FrameScriptSource source({{0.0, 1}, {0.5, 2}, {1.0, 3}, {1.0, 4}, {1.01, 5}}, 60);
    std::vector<std::vector<int32_t>> frames;
    for (int k = 0; k < 62; ++k) frames.push_back(collectFrame(source));
    EXPECT_EQ(frames[0], std::vector<int32_t>{1});
    EXPECT_EQ(frames[30], std::vector<int32_t>{2});
    EXPECT_EQ(frames[59], std::vector<int32_t>{});
    EXPECT_EQ(frames[60], (std::vector<int32_t>{3, 4, 5}));
    for (int k : {1, 29, 31, 61}) EXPECT_TRUE(frames[static_cast<size_t>(k)].empty()) << k;
    EXPECT_EQ(source.remaining(), 0u);
}

// More messages in one frame than the frame list holds: the rest wait for
// the next frame, in order, none lost.
TEST(FrameScriptSource, OverflowWaitsForTheNextFrame)
{
    std::vector<TimedMessage> messages;
    for (int i = 0; i < MORU_MAX_EVENTS + 76; ++i) messages.push_back({0.0, i});
    FrameScriptSource source(std::move(messages), 30);
    EventList first;
    // One slot is already taken, so the source can add only MORU_MAX_EVENTS - 1 messages to this
    // frame.
    first.push(-1);  // another source came first
    source.collect(first);
    EXPECT_EQ(first.count(), MORU_MAX_EVENTS);
    EXPECT_EQ(first.at(1), 0);
    // Messages that wait for the next frame are not counted as dropped.
    EXPECT_EQ(first.takeDropped(), 0u);
    const std::vector<int32_t> second = collectFrame(source);
    // The remainder is (MORU_MAX_EVENTS + 76) - (MORU_MAX_EVENTS - 1) = 77 messages, starting at
    // message MORU_MAX_EVENTS - 1.
    ASSERT_EQ(second.size(), 77u);
    EXPECT_EQ(second.front(), MORU_MAX_EVENTS - 1);
    EXPECT_EQ(second.back(), MORU_MAX_EVENTS + 75);
}

}  // namespace

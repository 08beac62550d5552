// flicker on read-back pixels: the quad's size follows the tempo phase and the
// two values, centred, and draw leaves the matrices as it found them.
#include <gtest/gtest.h>

#include "effect_gl.h"
#include "effect_library.h"

namespace {

using namespace morux_test;

// litArea reports its bounds in pixels of this 256 by 256 frame.
constexpr int kWidth = 256;
constexpr int kHeight = 256;

class FlickerPixels : public testing::Test {
protected:
    // One frame of channel 0 at the given time and values.
    LitArea frame(float time, int x, int y)
    {
        // Every frame clears and binds the test texture again, so frames are independent of the
        // one before.
        startFrame(kWidth, kHeight);
        bindTestTexture(false);
        track.cd.time = time;
        // x and y go to controllers 102 and 103 on channel 0, the same as the track's ChanId.
        track.setEvents({controlChange(0, 102, x), controlChange(0, 103, y)});
        flicker.sim(&track.cd);
        flicker.draw(&track.cd);
        return litArea(readBackBuffer(kWidth, kHeight), kWidth, kHeight);
    }

    EffectLibrary flicker{"flicker"};
    TrackContext track{0};
};

TEST_F(FlickerPixels, HalfwayThroughTheBeatTheQuadCoversTheCentralHalf)
{
    ASSERT_TRUE(flicker.bound());
    const LitArea box = frame(0.25f, 127, 127);  // 120 BPM: phase 0.5
    // Halfway through the cycle the quad spans 256 / 4 = 64 to 3 * 256 / 4 - 1 = 191 on each axis,
    // within one pixel.
    EXPECT_NEAR(box.minX, kWidth / 4, 1);
    EXPECT_NEAR(box.maxX, 3 * kWidth / 4 - 1, 1);
    EXPECT_NEAR(box.minY, kHeight / 4, 1);
    EXPECT_NEAR(box.maxY, 3 * kHeight / 4 - 1, 1);
    // A lit count equal to the bounding box area means the lit region is one filled rectangle.
    EXPECT_EQ(box.count, (box.maxX - box.minX + 1) * (box.maxY - box.minY + 1)) << "the quad has holes";
}

TEST_F(FlickerPixels, AxesScaleIndependently)
{
    ASSERT_TRUE(flicker.bound());
    // Near the end of the cycle: full width, about half the height at 64.
    const LitArea box = frame(0.4999f, 127, 64);
    EXPECT_LE(box.minX, 1);
    EXPECT_GE(box.maxX, kWidth - 2);
    // The expected height is 256 * 64 / 127 = 129 pixels in integer arithmetic, within two.
    EXPECT_NEAR(box.maxY - box.minY + 1, kHeight * 64 / 127, 2);
    EXPECT_NEAR((box.minY + box.maxY) / 2.0, kHeight / 2.0, 1.0);
}

TEST_F(FlickerPixels, NothingIsDrawnAtZeroOnOneAxisOrAtTheStartOfACycle)
{
    ASSERT_TRUE(flicker.bound());
    struct Case {
        float time;
        int x, y;
    };
    // The last two cases fall on phase 0: at 0.5 s a new cycle begins, and 0 s is the start of the
    // first.
    const Case cases[] = {{0.25f, 127, 0}, {0.25f, 0, 127}, {0.5f, 127, 127}, {0.0f, 127, 127}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " s, " << c.x << "/" << c.y);
        EXPECT_EQ(frame(c.time, c.x, c.y).count, 0);
    }
}

TEST_F(FlickerPixels, ZeroTempoDrawsAsAtPhaseZero)
{
    ASSERT_TRUE(flicker.bound());
    // A zero tempo must behave as phase 0 and draw no pixel.
    track.cd.bpm = 0.0f;
    EXPECT_EQ(frame(0.25f, 127, 127).count, 0);
    // bpm is set back to 120 so that only the zero beat period is under test.
    track.cd.bpm = 120.0f;
    track.cd.beatPeriod = 0.0f;
    EXPECT_EQ(frame(0.25f, 127, 127).count, 0);
}

TEST_F(FlickerPixels, MatrixStacksAndModeAreAsBeforeTheCall)
{
    ASSERT_TRUE(flicker.bound());
    // sim and draw run inside expectMatricesKept, which compares the matrix stacks and mode before
    // and after.
    expectMatricesKept(kWidth, kHeight, [this] {
        track.cd.time = 0.25f;
        flicker.sim(&track.cd);
        flicker.draw(&track.cd);
    });
}

TEST_F(FlickerPixels, DrawBeforeTheFirstSimUsesTheFullScale)
{
    ASSERT_TRUE(flicker.bound());
    startFrame(kWidth, kHeight);
    bindTestTexture(false);
    // draw runs without any sim, so no values have been decoded yet, and every pixel of the frame
    // must be lit.
    flicker.draw(&track.cd);
    const LitArea box = litArea(readBackBuffer(kWidth, kHeight), kWidth, kHeight);
    EXPECT_EQ(box.count, kWidth * kHeight);
}

}  // namespace

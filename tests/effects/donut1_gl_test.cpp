// donut1 on read-back pixels: the ring around an empty centre, moving and
// turning it, ring 0's strip drawn twice.
#include <gtest/gtest.h>

#include <vector>

#include "track_frame.h"

namespace {

using namespace morux_test;

constexpr int kCentre = kFrameWidth / 2;

class Donut1Pixels : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(donut.bound());
        donut.reset(&track.cd);
    }

    std::vector<Rgba> frame(const std::vector<int32_t> &events, float frameTime, float mixVolume = 1.0f)
    {
        track.setEvents(events);
        track.cd.frameTime = frameTime;
        track.cd.mixVolume = mixVolume;
        return trackFrame(donut, track, Texture::White);
    }

    bool litAt(const std::vector<Rgba> &pixels, int x, int y) { return lit(pixelAt(pixels, kFrameWidth, x, y)); }

    EffectLibrary donut{"donut1"};
    TrackContext track{0};
};

// At distance 3 the tube spans 0.39 to 0.70 of the distance from the axis:
// 38 to 68 pixels across (half width 1.3), 50 to 89 up (half height 1).
TEST_F(Donut1Pixels, AfterInitTheTorusFacesTheViewerAroundAnEmptyCentre)
{
    const std::vector<Rgba> pixels = frame({}, 0.02f);
    EXPECT_FALSE(litAt(pixels, kCentre, kCentre));
    EXPECT_TRUE(litAt(pixels, kCentre + 52, kCentre));
    EXPECT_TRUE(litAt(pixels, kCentre - 52, kCentre));
    EXPECT_FALSE(litAt(pixels, kCentre + 74, kCentre));
    EXPECT_TRUE(litAt(pixels, kCentre, kCentre + 70));
    EXPECT_FALSE(litAt(pixels, kCentre, kCentre + 96));
}

TEST_F(Donut1Pixels, LayoutHMovesTheTorusRightOnly)
{
    // Value 127 is 1.0 to the right: 33 pixels at distance 3.
    const std::vector<Rgba> pixels = frame({controlChange(0, 102, 127)}, 0.02f);
    EXPECT_TRUE(litAt(pixels, kCentre + 87, kCentre));
    EXPECT_FALSE(litAt(pixels, kCentre - 52, kCentre));
    EXPECT_TRUE(litAt(pixels, kCentre - 20, kCentre));
}

TEST_F(Donut1Pixels, RotHTurnsTheTorusEdgeOnAboutTheXAxis)
{
    // "Rot  H" at 127 for 90 / 121.9 seconds: a quarter turn.
    const std::vector<Rgba> pixels = frame({controlChange(0, 104, 127)}, 90.0f / (120.0f * 64.0f / 63.0f));
    EXPECT_TRUE(litAt(pixels, kCentre, kCentre));
    EXPECT_TRUE(litAt(pixels, kCentre + 60, kCentre));
    EXPECT_FALSE(litAt(pixels, kCentre, kCentre + 70));
}

TEST_F(Donut1Pixels, RingZerosStripIsDrawnTwice)
{
    // Half alpha over black: the tube's front and back give 0.75; ring 0's
    // band (just above the +x axis) has both twice, 1 - 0.5^4 = 0.9375.
    const std::vector<Rgba> pixels = frame({}, 0.02f, 0.5f);
    const Rgba ringZero = pixelAt(pixels, kFrameWidth, kCentre + 52, kCentre + 3);
    const Rgba opposite = pixelAt(pixels, kFrameWidth, kCentre - 52, kCentre + 3);
    EXPECT_NEAR(opposite.r, 191, 3);
    EXPECT_NEAR(ringZero.r, 239, 3);
}

}  // namespace

// drift on read-back pixels: the undistorted middle of the picture at rest,
// scrolling, the field showing once a plane turns, texture generation off.
#include <gtest/gtest.h>

#include <vector>

#include "track_frame.h"

namespace {

using namespace morux_test;

constexpr int kCentre = kFrameWidth / 2;
const Rgba kLowerLeft = quadrantColour(false, false);
const Rgba kLowerRight = quadrantColour(true, false);

class DriftPixels : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(drift.bound());
        drift.reset(&track.cd);
    }

    // One sim of channel 0 with the given events and frame time, then a draw.
    std::vector<Rgba> frame(const std::vector<int32_t> &events, float frameTime)
    {
        track.setEvents(events);
        track.cd.frameTime = frameTime;
        return trackFrame(drift, track, Texture::Quadrants);
    }

    Rgba at(const std::vector<Rgba> &pixels, int x, int y) { return pixelAt(pixels, kFrameWidth, x, y); }

    EffectLibrary drift{"drift"};
    TrackContext track{0};
};

TEST_F(DriftPixels, AtRestThePictureIsItsUndistortedMiddle)
{
    // s = x / 5.2 + 0.5 and t = y / 4 + 0.5: the texture's centre sits at the
    // view's centre, whatever the poles do.
    for (int orbit : {63, 127}) {
        std::vector<Rgba> pixels;
        for (int step = 0; step < 5; ++step)
            pixels = frame({controlChange(0, 110, orbit), controlChange(0, 111, 127)}, 0.02f);
        EXPECT_EQ(quadrantMismatches(pixels), 0) << orbit;
    }
}

TEST_F(DriftPixels, ScrollingShowsTheLeftEdgeAtAThirdOfThePicture)
{
    // One frame of "TexTrans H" at 127 scrolls s by 0.18: the left edge of the
    // view (s = 0.3077) then lies just below the texture's middle, so the
    // quadrant border moves to x = -0.936, about pixel 8.
    const std::vector<Rgba> pixels = frame({controlChange(0, 104, 127)}, 0.18f / (64.0f * 2.0f / 127.0f));
    EXPECT_TRUE(sameColour(at(pixels, 4, kCentre - 20), kLowerLeft));
    EXPECT_TRUE(sameColour(at(pixels, 13, kCentre - 20), kLowerRight));
    EXPECT_TRUE(sameColour(at(pixels, kCentre, kCentre - 20), kLowerRight));
}

TEST_F(DriftPixels, TurningAPlaneLetsThePushedDepthShow)
{
    const std::vector<Rgba> flat = frame({}, 0.02f);
    // "TexRot   H" at 127 for a quarter second: about 30 degrees.
    const std::vector<Rgba> turned = frame({controlChange(0, 106, 127)}, 0.25f);
    int changed = 0;
    for (size_t i = 0; i < flat.size(); ++i) changed += sameColour(flat[i], turned[i]) ? 0 : 1;
    EXPECT_GT(changed, 500);
}

TEST_F(DriftPixels, DrawTurnsTextureGenerationOffAgain)
{
    frame({controlChange(0, 106, 100)}, 0.1f);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
}

}  // namespace

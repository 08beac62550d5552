// reelplay and ripple (with flat water) on read-back pixels: both lay the
// picture rectangle over the whole view and zoom it about the texture's centre.
#include <gtest/gtest.h>

#include <string>

#include "track_frame.h"

namespace {

using namespace morux_test;

class FullView : public testing::TestWithParam<const char *> {
protected:
    EffectLibrary effect{GetParam()};
    TrackContext track{0};
};

TEST_P(FullView, AtTheInitialValuesTheRectangleFillsTheView)
{
    ASSERT_TRUE(effect.bound());
    EXPECT_EQ(quadrantMismatches(trackFrame(effect, track, Texture::Quadrants, Step::DrawOnly)), 0);
}

TEST_P(FullView, OnlyThePictureRectangleIsShown)
{
    ASSERT_TRUE(effect.bound());
    track.rects[5] = MoruTexRect{0, 0.5f, 0.5f, 1.0f, 1.0f};  // the upper-right quadrant
    track.cd.texid = 5;
    const std::vector<Rgba> pixels = trackFrame(effect, track, Texture::Quadrants, Step::DrawOnly);
    for (int y = 0; y < kFrameHeight; y += 5)
        for (int x = 0; x < kFrameWidth; x += 5)
            ASSERT_TRUE(sameColour(pixelAt(pixels, kFrameWidth, x, y), quadrantColour(true, true))) << x << " " << y;
}

TEST_P(FullView, ScaleAt127ShowsThePictureAtHalfSizeRepeated)
{
    ASSERT_TRUE(effect.bound());
    track.setEvents({controlChange(0, 102, 127), controlChange(0, 103, 127)});
    const std::vector<Rgba> pixels = trackFrame(effect, track, Texture::Quadrants);
    // The centre still shows the texture's centre; an eighth in from a corner
    // the neighbouring copy shows its opposite quadrant.
    EXPECT_TRUE(sameColour(pixelAt(pixels, kFrameWidth, 120, 120), quadrantColour(false, false)));
    EXPECT_TRUE(sameColour(pixelAt(pixels, kFrameWidth, 136, 136), quadrantColour(true, true)));
    EXPECT_TRUE(sameColour(pixelAt(pixels, kFrameWidth, 32, 32), quadrantColour(true, true)));
    EXPECT_TRUE(sameColour(pixelAt(pixels, kFrameWidth, 224, 32), quadrantColour(false, true)));
}

TEST_P(FullView, MixVolumeIsTheAlpha)
{
    ASSERT_TRUE(effect.bound());
    track.cd.mixVolume = 0.5f;
    const std::vector<Rgba> pixels = trackFrame(effect, track, Texture::White, Step::DrawOnly);
    EXPECT_NEAR(pixelAt(pixels, kFrameWidth, 10, 200).r, 128, 2);
}

INSTANTIATE_TEST_SUITE_P(Effects, FullView, testing::Values("reelplay", "ripple"),
                         [](const testing::TestParamInfo<const char *> &p) { return std::string(p.param); });

}  // namespace

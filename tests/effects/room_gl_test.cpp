// room on read-back pixels: from inside the cube every line of sight meets one
// wall; from outside, the centre sees the near and the far wall blended.
#include <gtest/gtest.h>

#include "track_frame.h"

namespace {

using namespace morux_test;

class RoomPixels : public testing::Test {
protected:
    // Red channel of a white picture at alpha 0.5 over black: 128 for one
    // wall, 191 for two.
    std::vector<Rgba> halfAlphaFrame()
    {
        track.cd.mixVolume = 0.5f;
        return trackFrame(effect, track, Texture::White);
    }

    EffectLibrary effect{"room"};
    TrackContext track{0};
};

TEST_F(RoomPixels, TheEyeIsInsideTheRoom)
{
    ASSERT_TRUE(effect.bound());
    const std::vector<Rgba> pixels = halfAlphaFrame();
    for (int y = 0; y < kFrameHeight; y += 3)
        for (int x = 0; x < kFrameWidth; x += 3)
            ASSERT_NEAR(pixelAt(pixels, kFrameWidth, x, y).r, 128, 3) << x << " " << y;
}

TEST_F(RoomPixels, AFlatCubeIsSeenFromOutside)
{
    ASSERT_TRUE(effect.bound());
    track.setEvents({controlChange(0, 107, 3)});  // depth 2 x 0.48: z from -2.48 to -1.52
    const std::vector<Rgba> pixels = halfAlphaFrame();
    EXPECT_NEAR(pixelAt(pixels, kFrameWidth, kFrameWidth / 2, kFrameHeight / 2).r, 191, 3);
}

TEST_F(RoomPixels, TurningKeepsTheEyeInside)
{
    ASSERT_TRUE(effect.bound());
    track.cd.frameTime = 0.1f;
    track.setEvents({controlChange(0, 102, 100), controlChange(0, 103, 20), controlChange(0, 104, 127)});
    for (int frame = 0; frame < 5; ++frame)
        halfAlphaFrame();
    const std::vector<Rgba> pixels = halfAlphaFrame();
    for (int y = 0; y < kFrameHeight; y += 5)
        for (int x = 0; x < kFrameWidth; x += 5)
            ASSERT_NEAR(pixelAt(pixels, kFrameWidth, x, y).r, 128, 3) << x << " " << y;
}

}  // namespace

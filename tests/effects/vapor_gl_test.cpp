// vapor on read-back pixels: four blended layers, each wider than the view.
#include <gtest/gtest.h>

#include "track_frame.h"

namespace {

using namespace morux_test;

class VaporPixels : public testing::Test {
protected:
    EffectLibrary effect{"vapor"};
    TrackContext track{0};
};

// A white picture at alpha 0.5, four times over black: 1 - 0.5^4 of full.
TEST_F(VaporPixels, FourLayersCoverTheWholeViewStillOrFlying)
{
    ASSERT_TRUE(effect.bound());
    track.cd.mixVolume = 0.5f;
    track.cd.frameTime = 0.05f;
    for (int value : {63, 127, 0}) {
        track.setEvents({controlChange(0, 102, value), controlChange(0, 103, value)});
        for (int frame = 0; frame < 4; ++frame) {
            const std::vector<Rgba> pixels = trackFrame(effect, track, Texture::White);
            for (int y = 0; y < kFrameHeight; y += 4)
                for (int x = 0; x < kFrameWidth; x += 4)
                    ASSERT_NEAR(pixelAt(pixels, kFrameWidth, x, y).r, 239, 3) << value << ": " << x << " " << y;
        }
    }
}

// The texture matrix scales before it shifts: for a rectangle that starts at
// (0.5, 0.5) a layer coordinate u shows the texture at (u - 0.5) x 0.5.
TEST_F(VaporPixels, TheTextureMatrixScalesThenShifts)
{
    ASSERT_TRUE(effect.bound());
    track.rects[3] = MoruTexRect{0, 0.5f, 0.5f, 1.0f, 1.0f};
    track.cd.texid = 3;
    const std::vector<Rgba> pixels = trackFrame(effect, track, Texture::Quadrants, Step::DrawOnly);
    // The nearest layer, drawn last at alpha 1, is what shows. An eighth of
    // the view right of and above the centre it has u = v = 0.5625, the
    // texture 0.03 (lower-left quadrant); as far left and below, u = v =
    // 0.4375, the texture -0.03, repeated from the upper-right quadrant.
    const int eighth = kFrameWidth / 8;
    EXPECT_TRUE(sameColour(pixelAt(pixels, kFrameWidth, kFrameWidth / 2 + eighth, kFrameHeight / 2 + eighth),
                           quadrantColour(false, false)));
    EXPECT_TRUE(sameColour(pixelAt(pixels, kFrameWidth, kFrameWidth / 2 - eighth - 1, kFrameHeight / 2 - eighth - 1),
                           quadrantColour(true, true)));
}

}  // namespace

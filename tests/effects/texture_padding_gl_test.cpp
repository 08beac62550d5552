// tube1 and tube3d wrap the whole texture around the tunnel, padding and all.
// A picture whose sides are not powers of two, put into its texture slot as
// morux does, must show no black wedge there: the pixels read back are lit
// everywhere (tube3d's far end, clipped beyond the far plane, aside).
#include <gtest/gtest.h>

#include <vector>

#include "effect_gl.h"
#include "effect_library.h"
#include "texture_slot.h"

namespace {

using namespace morux_test;

constexpr int kWidth = 256;
constexpr int kHeight = 192;

struct TunnelCase {
    const char *effect;
    int darkAllowed;
};

class PaddedPictureOnATunnel : public testing::TestWithParam<TunnelCase> {};

TEST_P(PaddedPictureOnATunnel, ShowsNoBlackPadding)
{
    ensureGlWindow(kWidth, kHeight);
    // imagefeed's hand-over of a 100 x 60 picture: a 128 x 64 buffer, cleared
    // outside the picture, and the rectangle over the picture. Every picture
    // pixel is bright.
    const int width = 100, height = 60, textureWidth = 128, textureHeight = 64;
    std::vector<uint8_t> buffer(textureWidth * textureHeight * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = &buffer[static_cast<size_t>((y * textureWidth + x) * 4)];
            p[0] = static_cast<uint8_t>(90 + x);
            p[1] = static_cast<uint8_t>(90 + 2 * y);
            p[2] = 160;
            p[3] = 255;
        }
    PixelFrame frame{};
    frame.pixels = buffer.data();
    frame.textureWidth = frame.imageWidth = textureWidth;
    frame.textureHeight = frame.imageHeight = textureHeight;
    frame.components = 4;
    frame.smax = static_cast<float>(width) / textureWidth;
    frame.tmax = static_cast<float>(height) / textureHeight;
    morux::TextureSlot slot;
    slot.attachFrame(&frame);

    EffectLibrary effect(GetParam().effect);
    ASSERT_TRUE(effect.bound());
    TrackContext track(0);
    track.rects[0] = MoruTexRect{0, slot.smin(), slot.tmin(), slot.smax(), slot.tmax()};
    // Scrolled part of the way around, so that the wrap is in view.
    track.cd.frameTime = 0.37f;
    track.setEvents({controlChange(0, 102, 100), controlChange(0, 103, 90)});
    effect.sim(&track.cd);
    startFrame(kWidth, kHeight);
    slot.bind();
    effect.draw(&track.cd);
    const std::vector<Rgba> pixels = readBackBuffer(kWidth, kHeight);
    EXPECT_LE(kWidth * kHeight - countLit(pixels), GetParam().darkAllowed);
}

INSTANTIATE_TEST_SUITE_P(Effects, PaddedPictureOnATunnel,
                         testing::Values(TunnelCase{"tube1", 0}, TunnelCase{"tube3d", 16}),
                         [](const testing::TestParamInfo<TunnelCase> &param) { return std::string(param.param.effect); });

}  // namespace

// The three aspect modes on read-back pixels: a 2:1 picture, its left half
// red and its right half green, drawn by its slot's quad on a 4:3 stage.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "bank_aspect.h"
#include "gl_context.h"
#include "texture_slot.h"

namespace {

using morux::BankAspect;
using morux_test::Rgba;

constexpr int kStageWidth = 256, kStageHeight = 192;

struct Case {
    BankAspect mode;
    int pictureWidth, pictureHeight;  // in a 64 x 32 texture
    bool dynamic;                     // a movie's frame, uploaded by refresh
};

class AspectOnStage : public testing::TestWithParam<Case> {
protected:
    void SetUp() override { morux_test::ensureGlWindow(kStageWidth, kStageHeight); }
};

// The frame of a picture at the origin of a 64 x 32 texture; its padding
// holds blue, which no mode may show.
PixelFrame pictureFrame(const Case &c)
{
    PixelFrame frame{};
    frame.dynamic = c.dynamic ? 1 : 0;
    frame.textureWidth = 64;
    frame.textureHeight = 32;
    frame.imageWidth = 64;
    frame.imageHeight = 32;
    frame.components = 4;
    frame.pixels = static_cast<uint8_t *>(std::malloc(64 * 32 * 4));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t *p = frame.pixels + 4 * (y * 64 + x);
            const bool inside = x < c.pictureWidth && y < c.pictureHeight;
            const bool left = x < c.pictureWidth / 2;
            p[0] = inside && left ? 255 : 0;
            p[1] = inside && !left ? 255 : 0;
            p[2] = inside ? 0 : 255;
            p[3] = 255;
        }
    frame.smax = static_cast<float>(c.pictureWidth) / 64.0f;
    frame.tmax = static_cast<float>(c.pictureHeight) / 32.0f;
    return frame;
}

char colourOf(Rgba p)
{
    if (p.r > 200 && p.g < 60 && p.b < 60) return 'R';
    if (p.g > 200 && p.r < 60 && p.b < 60) return 'G';
    if (p.r < 30 && p.g < 30 && p.b < 30) return 'K';
    if (p.r > 200 && p.b > 200 && p.g < 60) return 'M';  // the clear colour: nothing drawn
    return '?';
}

TEST_P(AspectOnStage, ShowsThePictureAsTheModeSays)
{
    const Case &c = GetParam();
    PixelFrame frame = pictureFrame(c);
    morux::TextureSlot slot;
    slot.setAspect(c.mode, static_cast<float>(kStageWidth) / kStageHeight);
    slot.attachFrame(&frame);
    if (c.dynamic) {
        slot.markDirty();
        slot.refresh();
    }
    glViewport(0, 0, kStageWidth, kStageHeight);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    slot.drawQuad();
    const std::vector<Rgba> pixels = morux_test::readBackBuffer(kStageWidth, kStageHeight);
    const auto at = [&](int x, int y) { return colourOf(morux_test::pixelAt(pixels, kStageWidth, x, y)); };

    // Rows 4 from the top and bottom, the middle row; columns 4 from each side.
    const int top = kStageHeight - 5, bottom = 4, middle = kStageHeight / 2;
    const int left = 4, right = kStageWidth - 5;
    switch (c.mode) {
    case BankAspect::Stretch:
        // The whole picture over the whole stage.
        EXPECT_EQ(at(left, top), 'R');
        EXPECT_EQ(at(right, bottom), 'G');
        break;
    case BankAspect::Fill:
        // The full height; a sixth of the width cut off each side.
        EXPECT_EQ(at(left, top), 'R');
        EXPECT_EQ(at(right, bottom), 'G');
        EXPECT_EQ(at(kStageWidth / 2 - 8, middle), 'R');
        EXPECT_EQ(at(kStageWidth / 2 + 8, middle), 'G');
        break;
    case BankAspect::Fit:
        // Black bars of an eighth of the height above and below (128 of the
        // 192 rows show the 2:1 picture); the picture whole between them.
        EXPECT_EQ(at(left, top), 'K');
        EXPECT_EQ(at(right, bottom), 'K');
        EXPECT_EQ(at(kStageWidth / 2, kStageHeight - 20), 'K');
        EXPECT_EQ(at(kStageWidth / 2, 20), 'K');
        EXPECT_EQ(at(left, middle), 'R');
        EXPECT_EQ(at(right, middle), 'G');
        EXPECT_EQ(at(left, 40), 'R');
        EXPECT_EQ(at(right, kStageHeight - 40), 'G');
        break;
    }
    std::free(frame.pixels);
}

INSTANTIATE_TEST_SUITE_P(Modes, AspectOnStage,
                         testing::Values(Case{BankAspect::Stretch, 64, 32, false},
                                         Case{BankAspect::Fill, 64, 32, false},
                                         Case{BankAspect::Fit, 64, 32, false},
                                         Case{BankAspect::Fit, 48, 24, false},
                                         Case{BankAspect::Fill, 48, 24, false},
                                         Case{BankAspect::Fit, 48, 24, true},
                                         Case{BankAspect::Fill, 64, 32, true}));

}  // namespace

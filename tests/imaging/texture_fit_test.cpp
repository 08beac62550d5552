// The padded power-of-two texture of an image and its picture rectangle.
#include <gtest/gtest.h>

#include "texture_fit.h"

namespace {

struct FitCase {
    int width, height;
    int textureWidth, textureHeight;
    float smax, tmax;
};

class TextureFitSizes : public testing::TestWithParam<FitCase> {};

TEST_P(TextureFitSizes, PadsToPowersOfTwoOfAtLeastTwo)
{
    const FitCase &c = GetParam();
    const morux::TextureFit fit = morux::fitImageTexture(c.width, c.height);
    EXPECT_EQ(fit.textureWidth, c.textureWidth);
    EXPECT_EQ(fit.textureHeight, c.textureHeight);
    EXPECT_FLOAT_EQ(fit.smin, 0.0f);
    EXPECT_FLOAT_EQ(fit.tmin, 0.0f);
    EXPECT_FLOAT_EQ(fit.smax, c.smax);
    EXPECT_FLOAT_EQ(fit.tmax, c.tmax);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextureFitSizes,
                         testing::Values(FitCase{100, 60, 128, 64, 0.78125f, 0.9375f},
                                         FitCase{1, 1, 2, 2, 0.5f, 0.5f},
                                         FitCase{256, 256, 256, 256, 1.0f, 1.0f},
                                         FitCase{257, 2, 512, 2, 257.0f / 512.0f, 1.0f}));

// The result is the smallest power of two that is at least both arguments: 3 gives 4, 64 stays 64
// and 65 gives 128.
TEST(PowerOfTwoAtLeast, HonoursTheMinimum)
{
    EXPECT_EQ(morux::powerOfTwoAtLeast(1, 1), 1);
    EXPECT_EQ(morux::powerOfTwoAtLeast(1, 2), 2);
    EXPECT_EQ(morux::powerOfTwoAtLeast(3, 1), 4);
    EXPECT_EQ(morux::powerOfTwoAtLeast(64, 2), 64);
    EXPECT_EQ(morux::powerOfTwoAtLeast(65, 2), 128);
}

}  // namespace

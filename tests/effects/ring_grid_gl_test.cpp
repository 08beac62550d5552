// tube1, swirl and tube3d on read-back pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "effect_gl.h"
#include "effect_library.h"

namespace {

using namespace morux_test;

// The orthographic view of tube1 and swirl is 1.6 x 1.2: a 4:3 viewport.
constexpr int kWidth = 256;
constexpr int kHeight = 192;

class RingGridPixels : public testing::TestWithParam<const char *> {
protected:
    // Draws only, with no sim, so two calls after one sim must give the same pixels. The quadrants
    // flag picks the quadrant test texture over the plain one.
    std::vector<Rgba> drawFrame(bool quadrants)
    {
        startFrame(kWidth, kHeight);
        bindTestTexture(quadrants);
        effect.draw(&track.cd);
        return readBackBuffer(kWidth, kHeight);
    }

    // A frame that moves every ring-grid effect: scrolls, twist, turn.
    void simMovingFrame(float time)
    {
        track.cd.time = time;
        track.cd.frameTime = 0.1f;
        track.setEvents({controlChange(0, 102, 127), controlChange(0, 103, 20), controlChange(0, 104, 127),
                         controlChange(0, 110, 90), controlChange(0, 111, 127)});
        effect.sim(&track.cd);
    }

    EffectLibrary effect{GetParam()};
    TrackContext track{0};
};

TEST_P(RingGridPixels, DrawTwiceAfterOneSimGivesTheSamePixels)
{
    ASSERT_TRUE(effect.bound());
    simMovingFrame(1.0f);
    const std::vector<Rgba> first = drawFrame(true);
    const std::vector<Rgba> second = drawFrame(true);
    // memcmp compares the whole read-back buffer byte by byte.
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(Rgba)));
    // A later time plus another frame of motion must change at least one byte.
    simMovingFrame(1.3f);
    const std::vector<Rgba> next = drawFrame(true);
    EXPECT_NE(0, std::memcmp(first.data(), next.data(), first.size() * sizeof(Rgba))) << "the next sim moves the picture";
}

TEST_P(RingGridPixels, MatrixStacksAndModeAreRestored)
{
    ASSERT_TRUE(effect.bound());
    simMovingFrame(0.5f);
    expectMatricesKept(kWidth, kHeight, [this] { effect.draw(&track.cd); });
}

INSTANTIATE_TEST_SUITE_P(Effects, RingGridPixels, testing::Values("tube1", "swirl", "tube3d"));

class FlatDisc : public RingGridPixels {};

TEST_P(FlatDisc, FillsTheViewUpToTheRimAtTheCorners)
{
    ASSERT_TRUE(effect.bound());
    effect.sim(&track.cd);
    const std::vector<Rgba> pixels = drawFrame(false);
    // After a sim at the start values, every pixel is lit by the plain texture, the four corners
    // included.
    EXPECT_EQ(countLit(pixels), kWidth * kHeight);
    for (int x : {0, kWidth - 1})
        for (int y : {0, kHeight - 1})
            EXPECT_TRUE(lit(pixelAt(pixels, kWidth, x, y))) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Effects, FlatDisc, testing::Values("tube1", "swirl"));

TEST(Tube3dPixels, LeavesTheDepthTestAndMaskOnAndFillsTheView)
{
    EffectLibrary tube3d("tube3d");
    ASSERT_TRUE(tube3d.bound());
    TrackContext track(0);
    tube3d.sim(&track.cd);
    startFrame(kWidth, kHeight);
    bindTestTexture(false);
    // The test turns the depth test and depth writes off and blending on before drawing, so the
    // checks below show what draw leaves behind.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    tube3d.draw(&track.cd);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_TRUE(mask);
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "blending is left as the engine had it";
    // Only the far end of the cone, clipped beyond the far plane, may stay dark.
    EXPECT_GE(countLit(readBackBuffer(kWidth, kHeight)), kWidth * kHeight - 16);
}

}  // namespace

// The frame-buffer source, loaded from the staged morulib/screenfeed.so with
// dlopen: a frame opened with it brings the frame buffer's lower-left 512 x 512
// pixels on each UpdateFrame.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "gl_context.h"
#include "pixel_source.h"

namespace morux_test {
namespace {

constexpr int kSide = 512;

TEST(ScreenSource, GrabsTheFrameBufferIntoItsFrame)
{
    const PixelSourceCalls source = loadStagedPixelSource("screenfeed");
    ASSERT_TRUE(source.loaded);
    ensureGlWindow(kSide, kSide);

    PixelFrame frame = bankFrame("", "Feedback", 0);
    ASSERT_EQ(source.OpenPixelFile(&frame), 0);
    expectPicture(frame, {1, kSide, kSide, kSide, kSide, 0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(frame.pixels[3], 255);

    // Left half red, right half blue.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kSide / 2, kSide);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glFinish();

    source.UpdateFrame(&frame);
    const auto texel = [&](int x, int y) { return frame.pixels + 4 * (y * kSide + x); };
    for (int y : {0, kSide / 2, kSide - 1}) {
        EXPECT_EQ(texel(0, y)[0], 255);
        EXPECT_EQ(texel(0, y)[2], 0);
        EXPECT_EQ(texel(kSide / 2 - 1, y)[0], 255);
        EXPECT_EQ(texel(kSide / 2, y)[0], 0);
        EXPECT_EQ(texel(kSide / 2, y)[2], 255);
        EXPECT_EQ(texel(kSide - 1, y)[2], 255);
    }
    releaseFrame(source, frame);
}

}  // namespace
}  // namespace morux_test

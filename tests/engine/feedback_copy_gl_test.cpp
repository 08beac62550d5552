// The feedback copy on a real GL context: the block of the back buffer
// centred on the render region lands in the feedback texture.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "feedback_copy.h"
#include "gl_context.h"
#include "gl_texture.h"
#include "texture_slot.h"

namespace {

void fill(int x, int y, int w, int h, float r, float g, float b)
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// A small feedback side, so that the whole block lies inside the test window.
TEST(FeedbackCopyGl, TheBlockCentredOnTheRegionBecomesTheTexture)
{
    const int window = 256, side = 128;
    morux_test::ensureGlWindow(window, window);
    morux::TextureSlot slot;
    slot.createEmpty("Feedback", side, side, 4);
    glReadBuffer(GL_BACK);

    fill(0, 0, window, window, 0, 0, 0);
    fill(64, 64, 64, 64, 0, 1, 0);  // the region, centred on (96, 96)
    fill(32, 32, 4, 4, 1, 0, 0);    // the block's lower-left corner
    const morux::FeedbackCopy copy = morux::copyIntoFeedback(slot, morux::RenderRegion{64, 64, 64, 64}, side);
    EXPECT_EQ(copy.x0, 32);
    EXPECT_EQ(copy.y0, 32);
    EXPECT_FLOAT_EQ(copy.rect.smin, 0.25f);
    EXPECT_FLOAT_EQ(copy.rect.tmax, 0.75f);

    const auto texels = morux_test::readTexture(slot.texture(), side, side);
    const uint8_t *corner = morux_test::texelAt(texels, side, 0, 0);
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[1], 0);
    for (int at : {32, 95}) EXPECT_EQ(morux_test::texelAt(texels, side, at, at)[1], 255) << at;
    for (int at : {31, 96}) EXPECT_EQ(morux_test::texelAt(texels, side, at, at)[1], 0) << at;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

// The feedback copy on a real GL context: the block of the back buffer
// centred on the render region lands in the feedback texture.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>

#include "effect_bank.h"
#include "feedback_copy.h"
#include "fixture_folder.h"
#include "gl_context.h"
#include "gl_texture.h"
#include "native_effect_kind.h"
#include "texture_bank.h"
#include "texture_slot.h"
#include "track.h"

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

// Two display passes over a track that shows slot 0 through an effect that
// maps the texture rectangle over the region: the second pass shows what the
// first one left in the region, not what the second one cleared to.
TEST(FeedbackCopyGl, ATrackOnSlotZeroShowsThePreviousFrame)
{
    const int window = 256, side = 128;
    const morux::RenderRegion region{32, 32, 64, 64};
    morux_test::ensureGlWindow(window, window);
    morux_test::FixtureFolder folder;
    folder.addModule(FAKE_DRAWING_EFFECT_PATH, "effect_bank000/subbank00/paint.so");
    morux::EffectBank effects;
    morux::TextureBank textures;
    testing::internal::CaptureStdout();
    effects.addKind(std::make_unique<morux::NativeEffectKind>());
    effects.scan(folder.root(), {});
    testing::internal::GetCapturedStdout();
    textures.createFeedbackSlot(side);
    morux::Track track(0);
    track.setTables(textures.slots(), effects.slots());
    track.setTexture(0);
    track.loadTextureRects();
    track.setVolume(127);
    glDisable(GL_DEPTH_TEST);
    glReadBuffer(GL_BACK);

    fill(0, 0, window, window, 0, 0, 0);
    fill(region.x, region.y, region.width, region.height, 0, 1, 0);
    track.setTextureRect(0, morux::copyIntoFeedback(textures.slot(0), region, side).rect);

    fill(0, 0, window, window, 0, 0, 1);
    glViewport(region.x, region.y, region.width, region.height);
    glEnable(GL_TEXTURE_2D);
    track.run();
    glDisable(GL_TEXTURE_2D);
    const auto pixels = morux_test::readBackBuffer(window, window);
    for (int at : {33, 64, 94}) {
        const morux_test::Rgba p = morux_test::pixelAt(pixels, window, at, at);
        EXPECT_EQ(p.g, 255) << at;
        EXPECT_EQ(p.b, 0) << at;
    }
    EXPECT_EQ(morux_test::pixelAt(pixels, window, 20, 20).b, 255);
}

}  // namespace

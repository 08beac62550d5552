// The track's two previews (gui/track_preview.cpp) on a real GL context, with
// the fake test effect.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dynamic_library.h"
#include "effect_bank.h"
#include "fake_effect_log.h"
#include "fixture_folder.h"
#include "gl_context.h"
#include "native_effect_kind.h"
#include "texture_bank.h"
#include "track_preview.h"

namespace {

using morux::Bus;
using morux::drawBusPreview;
using morux::drawTrackPreview;
using morux::Track;

// Each test gets a GL window and a fixture folder holding the fake effect module as rec.so. The
// module is scanned into the effect bank, and a 2x2 image is loaded into texture slot 3. Output
// printed during the scan and the load is captured and dropped. The same module is then opened
// again and its "fakeEffectCalls" entry is bound, so tests can read the calls the effect logged.
// The track starts on texture 3.
class TrackPreview : public testing::Test {
protected:
    void SetUp() override
    {
        morux_test::ensureGlWindow(256, 256);
        folder_.addModule(FAKE_EFFECT_PATH, "effect_bank000/subbank00/rec.so");
        testing::internal::CaptureStdout();
        effects_.addKind(std::make_unique<morux::NativeEffectKind>());
        effects_.scan(folder_.root(), {});
        textures_.slot(3).loadImage("pic.rgb", "2x2x4.rgb", FAKE_IMGDECODE_PATH);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(recorder_.open(folder_.path("effect_bank000/subbank00/rec.so")));
        ASSERT_TRUE(recorder_.bind("fakeEffectCalls", calls_));
        track_.setTables(textures_.slots(), effects_.slots());
        track_.setTexture(3);
    }

    // Copies the fake effect's call log into a vector; the bound function fills in the count and
    // returns the first entry.
    std::vector<FakeEffectCall> calls() const
    {
        int count = 0;
        const FakeEffectCall *first = calls_(&count);
        return std::vector<FakeEffectCall>(first, first + count);
    }

    morux_test::FixtureFolder folder_;
    morux::EffectBank effects_;
    morux::TextureBank textures_;
    morux::DynamicLibrary recorder_;
    FakeEffectCallsFn calls_ = nullptr;
    Track track_{0};
};

// Silent in the main pass (all on bus A, crossfader at B), audible on bus A.
TEST_F(TrackPreview, ABusPreviewSimulatesWhenTheMainPassDidNot)
{
    // With volume and crossfade at 127, the track is silent in the main pass, so `run()` leaves a
    // simulation pending.
    track_.setVolume(127);
    track_.setCrossfade(127);
    track_.run();
    ASSERT_TRUE(track_.simPending());
    drawBusPreview(track_, 0, 0, 64, 64, Bus::A);
    drawBusPreview(track_, 64, 0, 64, 64, Bus::B);
    // Each bus A preview makes one 's' call and then one 'd' call at mix volume 1.0, and the bus B
    // preview makes none, which gives s, d, s, d.
    drawBusPreview(track_, 0, 0, 64, 64, Bus::A);
    const std::vector<FakeEffectCall> made = calls();
    ASSERT_EQ(made.size(), 4u);
    const char kinds[] = {'s', 'd', 's', 'd'};
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i].kind, kinds[i]);
        EXPECT_FLOAT_EQ(made[i].mixVolume, 1.0f);
    }
    // The previews do not change the track's own mix volume or clear its pending simulation.
    EXPECT_EQ(track_.context().mixVolume, 0.0f);
    EXPECT_TRUE(track_.simPending());
}

TEST_F(TrackPreview, ABusPreviewOfAnAudibleTrackOnlyDraws)
{
    track_.setVolume(127);
    track_.setSide(64);
    track_.setCrossfade(64);
    // The track is audible here. The main pass accounts for two logged calls, and the bus preview
    // adds only a final 'd' at 64/127.
    track_.run();
    drawBusPreview(track_, 0, 0, 64, 64, Bus::B);
    const std::vector<FakeEffectCall> made = calls();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[2].kind, 'd');
    EXPECT_NEAR(made[2].mixVolume, 64.0f / 127.0f, 1e-6f);
    // The main pass's mix volume, about 0.50003, differs from the 64/127 (about 0.504) the preview
    // drew with.
    EXPECT_NEAR(track_.context().mixVolume, 0.50003f, 1e-5f);
}

// A silent track keeps its texture refreshing only while its previews count
// down from a change; the change itself marks with the count it finds.
TEST_F(TrackPreview, PreviewsCountDownTheRefreshOfASilentTrack)
{
    // On a silent track, each preview draw counts `previewFrames` down by one and stops at zero.
    drawTrackPreview(track_, 0, 0, 128, 32);
    EXPECT_EQ(track_.previewFrames(), 1);
    drawBusPreview(track_, 0, 0, 64, 64, Bus::A);
    EXPECT_EQ(track_.previewFrames(), 0);
    drawBusPreview(track_, 0, 0, 64, 64, Bus::A);
    EXPECT_EQ(track_.previewFrames(), 0);

    // Changing the texture sets the count to 2 but does not mark the new slot dirty; the next
    // `run()` does, while the count is nonzero.
    track_.setTexture(4);
    EXPECT_FALSE(textures_.slot(4).dirty());
    EXPECT_EQ(track_.previewFrames(), 2);
    track_.run();
    EXPECT_TRUE(textures_.slot(4).dirty());

    drawTrackPreview(track_, 0, 0, 128, 32);
    drawTrackPreview(track_, 0, 0, 128, 32);
    track_.setTexture(5);
    drawTrackPreview(track_, 0, 0, 128, 32);
    drawTrackPreview(track_, 0, 0, 128, 32);
    track_.run();
    // The four draws around the change to texture 5 leave nothing to count, so `run()` leaves slot
    // 5 clean.
    EXPECT_FALSE(textures_.slot(5).dirty());
}

TEST_F(TrackPreview, TheTrackViewPreviewShowsColourPictureAndNames)
{
    const int w = 200, h = 40;
    track_.setSelected(true);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    // The draw must restore the caller's matrix mode, and leave depth test, blending and depth
    // writes on even though blending was off beforehand.
    drawTrackPreview(track_, 0, 0, w, h);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    glMatrixMode(GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_TRUE(depthMask);

    const auto pixels = morux_test::readBackBuffer(256, 256);
    // A selected track's background is (51, 153, 51), and the pixel near the corner comes from the
    // blue channel of the fixture image.
    const morux_test::Rgba background = morux_test::pixelAt(pixels, 256, 150, 20);
    EXPECT_NEAR(background.r, 51, 2);
    EXPECT_NEAR(background.g, 153, 2);
    EXPECT_NEAR(background.b, 51, 2);
    const morux_test::Rgba picture = morux_test::pixelAt(pixels, 256, 5, 5);
    EXPECT_NEAR(picture.b, 200, 2);
    // Label 0 names the effect module's file stem and label 1 names the texture.
    EXPECT_STREQ(track_.label(0).line(0), "rec");
    EXPECT_STREQ(track_.label(1).line(0), "pic.rgb");
}

TEST_F(TrackPreview, AnUnselectedTrackShowsTheNormalColour)
{
    glClear(GL_COLOR_BUFFER_BIT);
    drawTrackPreview(track_, 0, 0, 200, 40);
    const morux_test::Rgba background = morux_test::pixelAt(morux_test::readBackBuffer(256, 256), 256, 150, 20);
    // An unselected track's background is (51, 51, 77).
    EXPECT_NEAR(background.r, 51, 2);
    EXPECT_NEAR(background.g, 51, 2);
    EXPECT_NEAR(background.b, 77, 2);
}

}  // namespace

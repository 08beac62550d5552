// Blend modes on read-back pixels: a backdrop track of one known colour over
// the whole view, and a track of another colour over its right half, drawn
// in each mode at full and at half level. The drawing effect sets its own
// blend function, as effects written before blend modes existed do, to show
// that the modes need no change in the effect.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "blend_mode.h"
#include "effect_kind.h"
#include "effect_slot.h"
#include "gl_context.h"
#include "texture_bank.h"
#include "track.h"
#include "unit_projection.h"

namespace {

using morux::BlendMode;

constexpr int kSize = 64;

struct Colour {
    float r, g, b;
};

// Multiples of 1/255, so the 8-bit frame holds them exactly.
constexpr Colour kBackdrop{51.0f / 255, 153.0f / 255, 230.0f / 255};
constexpr Colour kDrawn{204.0f / 255, 77.0f / 255, 128.0f / 255};

// Paints a colour at alpha mixVolume over the left (whole) or right half of
// the view, with the blend function of a classic effect.
class SolidEffect : public morux::Effect {
public:
    SolidEffect(Colour colour, float left) : colour_(colour), left_(left) {}
    void init() override {}
    void reset(ChanData *) override {}
    void finish(ChanData *) override {}
    void sim(ChanData *) override {}
    void draw(ChanData *context) override
    {
        const morux::UnitProjection unit;
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(colour_.r, colour_.g, colour_.b, context->mixVolume);
        glRectf(left_, 0.0f, 1.0f, 1.0f);
        glEnable(GL_TEXTURE_2D);
    }
    int getNumParams() override { return 0; }
    char *getParamName(int) override { return nullptr; }
    unsigned char getParamVal(int, int) override { return 0; }

private:
    Colour colour_;
    float left_;
};

// What each mode must give for one channel: c drawn at alpha a over d.
float expected(BlendMode mode, float c, float a, float d)
{
    switch (mode) {
    case BlendMode::AlphaOver: return c * a + d * (1 - a);
    case BlendMode::Add: return std::min(d + a * c, 1.0f);
    case BlendMode::Screen: return d * (1 - a) + a * (1 - (1 - c) * (1 - d));
    case BlendMode::Multiply: return d * (1 - a) + a * c * d;
    case BlendMode::Difference: return d * (1 - a) + a * std::fabs(c - d);
    }
    return -1.0f;
}

class BlendModes : public testing::TestWithParam<std::tuple<BlendMode, int>> {
protected:
    void SetUp() override
    {
        morux_test::ensureGlWindow(kSize, kSize);
        effects_[0].install("backdrop", "", std::make_unique<SolidEffect>(kBackdrop, 0.0f));
        effects_[1].install("drawn", "", std::make_unique<SolidEffect>(kDrawn, 0.5f));
        for (int i = 0; i < 2; ++i) {
            tracks_[i].setTables(textures_.slots(), effects_);
            tracks_[i].setBlendLayer(&layer_);
            tracks_[i].setEffect(i);
        }
        tracks_[0].setVolume(127);
    }

    morux::TextureBank textures_;
    morux::moruEffect effects_[2];
    morux::BlendLayer layer_;
    morux::Track tracks_[2]{morux::Track(0), morux::Track(1)};
};

TEST_P(BlendModes, EachModeGivesItsFormulaWhereTheColoursOverlapAndLeavesTheRestAlone)
{
    const auto [mode, volume] = GetParam();
    tracks_[1].setVolume(volume);
    tracks_[1].setBlendMode(mode);
    glViewport(0, 0, kSize, kSize);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    tracks_[0].run();
    tracks_[1].run();
    const float a = tracks_[1].context().mixVolume;

    const auto pixels = morux_test::readBackBuffer(kSize, kSize);
    const morux_test::Rgba overlap = morux_test::pixelAt(pixels, kSize, 3 * kSize / 4, kSize / 2);
    const morux_test::Rgba backdropOnly = morux_test::pixelAt(pixels, kSize, kSize / 4, kSize / 2);
    const auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    EXPECT_NEAR(overlap.r, byte(expected(mode, kDrawn.r, a, kBackdrop.r)), 1) << morux::blendModeName(mode);
    EXPECT_NEAR(overlap.g, byte(expected(mode, kDrawn.g, a, kBackdrop.g)), 1) << morux::blendModeName(mode);
    EXPECT_NEAR(overlap.b, byte(expected(mode, kDrawn.b, a, kBackdrop.b)), 1) << morux::blendModeName(mode);
    EXPECT_EQ(backdropOnly.r, 51);
    EXPECT_EQ(backdropOnly.g, 153);
    EXPECT_EQ(backdropOnly.b, 230);

    // The next track finds the host's blend state, whatever the mode did.
    GLint source = 0, destination = 0, equation = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(equation, GL_FUNC_ADD);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kSize);
}

INSTANTIATE_TEST_SUITE_P(FullAndHalfLevel, BlendModes,
                         testing::Combine(testing::Values(BlendMode::AlphaOver, BlendMode::Add, BlendMode::Screen,
                                                          BlendMode::Multiply, BlendMode::Difference),
                                          testing::Values(127, 64)));

}  // namespace

// frei0r effects drawn in GL and read back: named Debian filters each show
// their property on a known picture, the mix level is the alpha, generators
// need no picture, the feedback texture reaches a filter through the read-back,
// a new viewport size makes a new instance that keeps the parameters, and a
// parameter mapped to the beat phase follows it.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "frei0r_effect.h"
#include "frei0r_kind.h"
#include "gl_context.h"
#include "moruPixelFrame.h"
#include "texture_slot.h"
#include "top_down_frame.h"

using namespace morux::frei0r;
using morux_test::Rgba;

namespace {

// The viewport is 160 x 120, so the top half is rows 0 to 59, and the bottom half splits into four
// bands of 40 columns each.
constexpr int kW = 160, kH = 120;

// The known picture, rows top first: a grey ramp left to right in the top
// half; four bands, red, green, blue, white, in the bottom half.
Rgba knownPixel(int x, int y)
{
    if (y < kH / 2) {
        // Integer arithmetic, so x = 0 gives 0, x = 80 gives 20400 / 159 = 128 and x = 159 gives
        // 255.
        const auto v = static_cast<uint8_t>(x * 255 / (kW - 1));
        return Rgba{v, v, v, 255};
    }
    const Rgba bands[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    // The band index is x / 40, so it stays within 0 to 3: x = 20 is red, 60 green, 100 blue, 150
    // white.
    return bands[x / (kW / 4)];
}

// An image as drawn, rows top first.
struct Image {
    std::vector<Rgba> pixels;
    // Row-major with no bounds check; callers must keep x in [0, kW) and y in [0, kH).
    Rgba at(int x, int y) const { return pixels[static_cast<size_t>(y) * kW + x]; }
};

// Back-buffer row kH - 1 - y becomes image row y, so row 0 is the top of the viewport, matching
// knownPixel's layout.
Image readViewport()
{
    const std::vector<Rgba> back = morux_test::readBackBuffer(kW, kH);
    Image image;
    image.pixels.resize(back.size());
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) image.pixels[static_cast<size_t>(y) * kW + x] = back[static_cast<size_t>(kH - 1 - y) * kW + x];
    return image;
}

// The tolerance is inclusive: near(127, 129) holds with the default of 2.
bool near(int a, int b, int tolerance = 2) { return std::abs(a - b) <= tolerance; }
bool grey(Rgba p, int tolerance = 2) { return near(p.r, p.g, tolerance) && near(p.g, p.b, tolerance); }
// Integer weights in hundredths: white gives 255, pure red 76, pure green 150, pure blue 28.
int luma(Rgba p) { return (p.r * 30 + p.g * 59 + p.b * 11) / 100; }

// Alpha is ignored; r, g and b are packed into separate bytes, so two pixels count as one value
// only if all three match.
int distinctInRow(const Image &image, int y, int x0 = 0, int x1 = kW)
{
    std::set<uint32_t> values;
    for (int x = x0; x < x1; ++x) {
        const Rgba p = image.at(x, y);
        values.insert(static_cast<uint32_t>(p.r) | p.g << 8 | p.b << 16);
    }
    return static_cast<int>(values.size());
}

// Slot 0 an empty texture (as the feedback texture), slot 1 the known picture
// as a still's pixel frame (rows top down, as the pixel sources deliver them).
class Frei0rGl : public ::testing::Test {
protected:
    // The GL window (320 x 240) is larger than the 160 x 120 viewport, and reads cover only the
    // viewport.
    void SetUp() override
    {
        morux_test::ensureGlWindow(320, 240);
        picture_.resize(static_cast<size_t>(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) picture_[static_cast<size_t>(y) * kW + x] = knownPixel(x, y);
        frame_ = topDownFrame(reinterpret_cast<uint8_t *>(picture_.data()), kW, kH, 256, 128);
        slots_[0].createEmpty("Feedback", 64, 64, 4);
        slots_[1].attachFrame(&frame_);
        for (int i = 0; i < 2; ++i)
            rects_[i] = MoruTexRect{0, slots_[i].smin(), slots_[i].tmin(), slots_[i].smax(), slots_[i].tmax()};
        // Reset before every test so that a change to bpm, time or texid in one test cannot carry
        // into the next.
        context_ = ChanData{};
        context_.ChanId = 2;
        context_.mixVolume = 1.0f;
        // texid 1 selects the known picture in slot 1; tests that want the feedback texture or no
        // slot overwrite it.
        context_.texid = 1;
        context_.tdata = rects_;
        context_.msg = messages_.data();
        glViewport(0, 0, kW, kH);
    }

    // The plug-in comes from the Debian frei0r folder by file name, and a failed load yields null,
    // which each test asserts against.
    std::unique_ptr<morux::Effect> load(const char *name)
    {
        Frei0rKind kind(morux::EffectHostView{slots_, 2});
        return kind.load({name, std::string("/usr/lib/frei0r-1/") + name + ".so"}, nullptr);
    }

    // frames sims and draws (over black), controllers given in the first.
    Image play(morux::Effect &effect, const std::vector<std::pair<int, int>> &controllers = {}, int frames = 2)
    {
        // Controller messages go only into frame 0, packed as status 0xB0 | channel, then
        // controller, then value. For example, controller 102 = 64 on channel 2 gives 0x4066B2.
        for (int f = 0; f < frames; ++f) {
            context_.msglen = 0;
            if (f == 0)
                for (auto [controller, value] : controllers)
                    messages_[static_cast<size_t>(context_.msglen++)] = 0xB0 | context_.ChanId | controller << 8 | value << 16;
            // Time runs in 0.04 s steps, so frame f sits at 0.04 f.
            context_.time = 0.04f * static_cast<float>(f);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // The bind is skipped for a texid outside the two slots, as the generator test's texid
            // 5 relies on.
            if (context_.texid >= 0 && context_.texid < 2) slots_[context_.texid].bind();
            effect.sim(&context_);
            effect.draw(&context_);
        }
        // Only the last frame is read back; earlier frames are cleared over.
        return readViewport();
    }

    // The pixel storage that frame_ points into; it lives as long as the fixture, so frame_ stays
    // valid.
    std::vector<Rgba> picture_;
    PixelFrame frame_{};
    morux::TextureSlot slots_[2];
    MoruTexRect rects_[2]{};
    // Holds at most 64 messages per frame; play writes without checking that count.
    std::array<int32_t, 64> messages_{};
    ChanData context_{};
};

// One table row: the plug-in's file name, controllers sent on the first frame, a description for
// the failure trace, and the check on the read-back image.
struct Property {
    const char *plugin;
    std::vector<std::pair<int, int>> controllers;
    const char *what;
    std::function<bool(const Image &)> holds;
};

}  // namespace

TEST_F(Frei0rGl, NamedFiltersShowTheirPropertyOnAKnownPicture)
{
    const Property table[] = {
        {"invert0r", {}, "every channel inverted", [](const Image &im) {
             for (int y = 0; y < kH; y += 7)
                 for (int x = 0; x < kW; x += 5) {
                     const Rgba in = knownPixel(x, y), out = im.at(x, y);
                     // Samples every 7th row and 5th column, each channel within 2 of 255 minus
                     // the input.
                     if (!near(out.r, 255 - in.r) || !near(out.g, 255 - in.g) || !near(out.b, 255 - in.b)) return false;
                 }
             return true;
         }},
        {"threshold0r", {{102, 64}}, "the ramp becomes two colours", [](const Image &im) {
             // Rows 10 and 50 both lie in the ramp half.
             return distinctInRow(im, 10) == 2 && distinctInRow(im, 50) == 2;
         }},
        {"pixeliz0r", {}, "the ramp becomes blocks (few values, runs of equal pixels)", [](const Image &im) {
             const int n = distinctInRow(im, 10);
             // At most 40 distinct values, and (0, 0) and (1, 1) sharing red, which holds when
             // they fall in the same block.
             return n >= 2 && n <= kW / 4 && im.at(0, 0).r == im.at(1, 1).r;
         }},
        {"bw0r", {}, "grey everywhere, the ramp kept", [](const Image &im) {
             for (const Rgba &p : im.pixels)
                 if (!grey(p, 1)) return false;
             // More than 100 of the 160 columns still differ, so the ramp was not flattened.
             return distinctInRow(im, 10) > 100;
         }},
        {"luminance", {}, "grey, green brighter than blue", [](const Image &im) {
             for (const Rgba &p : im.pixels)
                 if (!grey(p)) return false;
             // (60, 100) is in the green band and (100, 100) in the blue band.
             return im.at(60, 100).r > im.at(100, 100).r + 60;
         }},
        {"posterize", {{102, 0}}, "the ramp in a few levels", [](const Image &im) {
             const int n = distinctInRow(im, 10);
             return n >= 2 && n <= 8;
         }},
        {"sobel", {}, "flat bands black, band borders bright", [](const Image &im) {
             // x = 20 and x = 100 are mid-band; the red-green border is at x = 40, so one of
             // columns 39 to 41 must be bright.
             return luma(im.at(20, 100)) < 10 && luma(im.at(100, 100)) < 10 &&
                    std::max({luma(im.at(39, 100)), luma(im.at(40, 100)), luma(im.at(41, 100))}) > 80;
         }},
        {"squareblur", {{102, 40}}, "a red-green border is mixed", [](const Image &im) {
             const Rgba edge = im.at(40, 100);
             // x = 40 is the first green column, and x = 10 is deep enough in the red band to stay
             // unmixed.
             return edge.r > 30 && edge.g > 30 && im.at(10, 100).r > 200 && im.at(10, 100).g < 30;
         }},
        {"letterb0xed", {{102, 64}}, "black bars top and bottom", [](const Image &im) {
             // Column 150 is white in the bottom row and about 240 on the ramp at row 55, so only
             // a black bar makes luma 0 there.
             return luma(im.at(150, 0)) == 0 && luma(im.at(150, kH - 1)) == 0 && luma(im.at(150, kH / 2 - 5)) > 200;
         }},
        {"brightness", {{102, 127}}, "brighter than the picture", [](const Image &im) {
             // The input there is 128, so the output must exceed 158.
             return im.at(80, 10).r > knownPixel(80, 10).r + 30;
         }},
        {"flippo", {{102, 127}}, "mirrored left to right", [](const Image &im) {
             // Mirrored, x = 10 shows column 149's ramp value of 238; on row 100, x = 10 shows the
             // white band and x = 150 shows red.
             return near(im.at(10, 10).r, knownPixel(kW - 1 - 10, 10).r, 4) && im.at(10, 100).r > 200 &&
                    im.at(10, 100).g > 200 && im.at(150, 100).r > 200 && im.at(150, 100).g < 30;
         }},
        {"saturat0r", {{102, 0}}, "colours become grey", [](const Image &im) {
             return grey(im.at(20, 100), 3) && grey(im.at(60, 100), 3) && grey(im.at(100, 100), 3);
         }},
        {"hueshift0r", {{102, 42}}, "red turns, grey stays", [](const Image &im) {
             const Rgba red = im.at(20, 100);
             // Red at (20, 100) must lose its red and gain green or blue, while the grey ramp
             // pixel stays grey.
             return grey(im.at(80, 10), 3) && red.r < 60 && std::max(red.g, red.b) > 100;
         }},
        {"emboss", {}, "flat areas mid grey", [](const Image &im) {
             return near(im.at(20, 100).r, 128, 40) && grey(im.at(20, 100), 3);
         }},
    };
    for (const Property &p : table) {
        // Labels any failure below with the plug-in's name and property.
        SCOPED_TRACE(::testing::Message() << p.plugin << ": " << p.what);
        std::unique_ptr<morux::Effect> effect = load(p.plugin);
        ASSERT_TRUE(effect);
        const Image image = play(*effect, p.controllers);
        EXPECT_TRUE(p.holds(image)) << "pixel (20, 100) = " << int(image.at(20, 100).r) << " " << int(image.at(20, 100).g)
                                    << " " << int(image.at(20, 100).b) << ", row 10 has " << distinctInRow(image, 10)
                                    << " values";
    }
}

TEST_F(Frei0rGl, TheMixLevelIsTheAlphaAndTheStateIsLeftAsFound)
{
    std::unique_ptr<morux::Effect> effect = load("invert0r");
    ASSERT_TRUE(effect);
    // Half level, so the drawn colour is half of the inverted colour over the black clear.
    context_.mixVolume = 0.5f;
    GLint depths[3], mode = 0;
    // Set to a mode other than the usual one so the check below can see whether the effect
    // restores the mode it found.
    glMatrixMode(GL_TEXTURE);
    const Image image = play(*effect);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depths[0]);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depths[1]);
    glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depths[2]);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // Each stack is at least 1 deep, so a sum of 3 means every stack is back at exactly 1, with no
    // matrix left pushed.
    EXPECT_EQ(depths[0] + depths[1] + depths[2], 3);
    EXPECT_EQ(mode, GL_TEXTURE);
    glMatrixMode(GL_MODELVIEW);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // play bound slot 1; it must still be bound afterwards.
    EXPECT_EQ(static_cast<GLuint>(bound), slots_[1].texture());
    // Red inverted is cyan; at half level over black: 0, 127, 127.
    const Rgba p = image.at(20, 100);
    EXPECT_TRUE(near(p.r, 0, 2) && near(p.g, 127, 3) && near(p.b, 127, 3)) << int(p.r) << " " << int(p.g) << " " << int(p.b);
}

TEST_F(Frei0rGl, AGeneratorDrawsWithoutAPictureAndTakesItsColourControllers)
{
    std::unique_ptr<morux::Effect> effect = load("onecol0r");
    ASSERT_TRUE(effect);
    // Controllers 102 to 104 are the generator's three parameters.
    ASSERT_EQ(effect->getNumParams(), 3);
    context_.texid = 5;  // no such slot: a generator does not look
    // Values 127, 0 and 64 are expected to give 255, 0 and 129.
    const Image image = play(*effect, {{102, 127}, {103, 0}, {104, 64}});
    // Samples every 11th row and 13th column; ASSERT stops at the first wrong pixel.
    for (int y = 0; y < kH; y += 11)
        for (int x = 0; x < kW; x += 13) {
            const Rgba p = image.at(x, y);
            ASSERT_TRUE(near(p.r, 255) && near(p.g, 0) && near(p.b, 129)) << x << "," << y;
        }
}

TEST_F(Frei0rGl, TheFeedbackTextureReachesAFilterThroughTheReadBackAFrameLater)
{
    // Slot 0 holds an orange square's texture, no pixel frame.
    std::vector<Rgba> orange(64 * 64, Rgba{255, 128, 0, 255});
    slots_[0].bind();
    // Fills slot 0's 64 x 64 texture directly, with no pixel frame behind it.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, orange.data());
    context_.texid = 0;
    std::unique_ptr<morux::Effect> effect = load("invert0r");
    ASSERT_TRUE(effect);
    const Image first = play(*effect, {}, 1);
    // The first frame has no picture yet (the read-back is pending): black inverted.
    EXPECT_EQ(luma(first.at(80, 60)), 255);
    const Image second = play(*effect, {}, 1);
    const Rgba p = second.at(80, 60);
    // Orange (255, 128, 0) inverted is (0, 127, 255).
    EXPECT_TRUE(near(p.r, 0) && near(p.g, 127) && near(p.b, 255)) << int(p.r) << " " << int(p.g) << " " << int(p.b);
}

TEST_F(Frei0rGl, ANewViewportSizeMakesANewInstanceThatKeepsTheParameters)
{
    std::unique_ptr<morux::Effect> effect = load("brightness");
    ASSERT_TRUE(effect);
    auto &frei0r = static_cast<Frei0rEffect &>(*effect);
    // Channel 2 has no working size until it has drawn once.
    EXPECT_EQ(frei0r.workingSize(2), (WorkingSize{0, 0}));
    const Image bright = play(*effect, {{102, 127}}, 1);
    EXPECT_EQ(frei0r.workingSize(2), (WorkingSize{kW, kH}));
    // 84 x 60 is expected to become 80 x 56, each side taken down to a multiple of 8.
    glViewport(0, 0, 84, 60);
    play(*effect, {}, 1);
    EXPECT_EQ(frei0r.workingSize(2), (WorkingSize{80, 56}));
    // The second play sent no controllers, so 127 must have come over from the first instance.
    EXPECT_EQ(effect->getParamVal(2, 0), 127);
    // The output of the new instance is as bright as before.
    const uint32_t centre = frei0r.output(2)[28 * 80 + 40];
    EXPECT_TRUE(near(static_cast<int>(centre & 0xFF), bright.at(80, 30).r, 6))
        << (centre & 0xFF) << " vs " << int(bright.at(80, 30).r);
    // Channel 3 never drew, so it still has no working size.
    EXPECT_EQ(frei0r.workingSize(3), (WorkingSize{0, 0}));  // other channels untouched
}

// A list file's "phase=block_width": pixeliz0r's block width follows the
// engine's beat phase each frame, over what controller 102 says, and the
// panel's value shows it. At 120 BPM (a beat of 0.5 s), 10.025 s is 0.05 of a
// beat and 10.45 s is 0.9: small blocks, then large ones, on the ramp.
TEST_F(Frei0rGl, AParameterMappedToTheBeatPhaseFollowsIt)
{
    // mkdtemp replaces the XXXXXX in place, giving a fresh folder for the list file.
    char folder[] = "/tmp/morux-frei0r-phase-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string list = std::string(folder) + "/bank.frei0r";
    std::ofstream(list) << "pixeliz0r phase=block_width\n";
    Frei0rKind kind(morux::EffectHostView{slots_, 2});
    std::vector<morux::EffectCandidate> found;
    ASSERT_TRUE(kind.claim(folder, "bank.frei0r", found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].options, "phase=block_width");
    std::unique_ptr<morux::Effect> effect = kind.load(found[0], nullptr);
    // The file and folder are removed before ASSERT_TRUE(effect), so they are cleaned up even when
    // the load fails and the test returns early.
    std::remove(list.c_str());
    rmdir(folder);
    ASSERT_TRUE(effect);
    auto &frei0r = static_cast<Frei0rEffect &>(*effect);
    // Only parameter 0 (block_width) follows the phase.
    EXPECT_EQ(frei0r.phaseParams(), std::vector<int>{0});

    struct Case {
        float time;
        double phase;
    };
    // At 120 BPM, 10.025 s is 20.05 beats and 10.45 s is 20.9 beats; the fractions are the phases.
    const Case cases[] = {{10.025f, 0.05}, {10.45f, 0.9}};
    std::vector<int> distinct;
    for (const Case &c : cases) {
        context_.time = c.time;
        context_.bpm = 120.0f;
        // Sent every frame, so a value of 64 is seen and must still lose to the phase.
        messages_[0] = 0xB0 | context_.ChanId | 102 << 8 | 64 << 16;  // overridden by the phase
        context_.msglen = 1;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        slots_[1].bind();
        effect->sim(&context_);
        effect->draw(&context_);
        EXPECT_NEAR(frei0r.params(2).value(0).number, c.phase, 1e-4) << c.time;
        // The panel shows the phase on 0 to 127: 0.05 gives 6 and 0.9 gives 114.
        EXPECT_EQ(effect->getParamVal(2, 0), static_cast<int>(std::lround(c.phase * 127))) << c.time;
        // Row 30 (kH / 4) is on the ramp.
        distinct.push_back(distinctInRow(readViewport(), kH / 4));
    }
    // Blocks of about 4 pixels, then of about 70, across the 160-pixel ramp.
    EXPECT_GT(distinct[0], 4 * distinct[1]) << distinct[0] << " vs " << distinct[1];
}

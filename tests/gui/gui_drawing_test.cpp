// Drawing of the text panel, the widgets and the terminal, read back from the
// frame buffer, with small skins written by the test.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "button.h"
#include "control_surface.h"
#include "gl_context.h"
#include "sgi_writer.h"
#include "skins.h"
#include "slider.h"
#include "text_panel.h"
#include "track_preview.h"

namespace morux {
namespace {

using morux_test::pixelAt;
using morux_test::Rgba;

// Every test draws into one 256 x 256 window and reads it back, so pixel checks use this width.
constexpr int kWindow = 256;

struct Colour {
    unsigned char r, g, b, a;
};

// An RGBA picture whose rows (bottom first) take colour(x, y).
template <typename ColourOf>
void writePicture(const std::string &path, int width, int height, ColourOf colourOf)
{
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Colour c = colourOf(x, y);
            pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
        }
    ASSERT_TRUE(writeSgi(path, width, height, 4, pixels.data(), PixelLayout::Rgba, SgiStorage::Verbatim));
}

// kClear is fully transparent. The font uses it around the glyph so that only the "A" cell shows.
constexpr Colour kWhite{255, 255, 255, 255}, kClear{0, 0, 0, 0}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255},
    kBlue{0, 0, 255, 255}, kGrey{128, 128, 128, 255};

// The resource folder of the tests: a font whose only opaque glyph is "A",
// button and slider images with distinct halves, a terminal skin and layout.
class Resources {
public:
    // The folder is wiped and rewritten once, on the first call to resources().
    Resources() : folder(::testing::TempDir() + "gui_drawing_resources")
    {
        std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
        // 128 x 64 font: cells of 8 x 8; "A" (65) is column 1 of grid row 2 from the top, image rows 40..47.
        writePicture(folder + "/ascii.rgb", 128, 64,
                     [](int x, int y) { return x / 8 == 1 && (63 - y) / 8 == 2 ? kWhite : kClear; });
        // The button face is red above and green below, so an off button shows green and an on
        // button red.
        writePicture(folder + "/GUIbtn.rgb", 16, 16, [](int, int y) { return y >= 8 ? kRed : kGreen; });
        writePicture(folder + "/custom.rgb", 16, 16, [](int, int) { return kBlue; });
        // The slider picture is blue above and white below; the tests find white at the knob and
        // blue along the track.
        writePicture(folder + "/GUIslider.rgb", 32, 32, [](int, int y) { return y >= 16 ? kBlue : kWhite; });
        writePicture(folder + "/term.rgb", 4, 4, [](int, int) { return kGrey; });
        // Not a power of two: left third red, the rest blue, top row green.
        writePicture(folder + "/odd.rgb", 24, 12,
                     [](int x, int y) { return y == 11 ? kGreen : x < 8 ? kRed : kBlue; });
        // The terminal's text fills its whole panel. gui256x256.lay matches the window size, so a
        // surface over the window reads it and builds only the terminal at 16, 16; SELECT is
        // echoed only.
        std::ofstream(folder + "/term.lay") << "TERM_TEXT 0 0 1 1\n";
        std::ofstream(folder + "/gui256x256.lay") << "TERMINAL 16 16 320 60\nSELECT 0 0 1 1\n";
        // Red for on and blue for off; the track preview test reads these colours back.
        std::ofstream(folder + "/btncol.lay") << "ONCOLOR 1 0 0 1\nOFFCOLOR 0 0 1 1\n";
    }
    std::string folder;
};

const Resources &resources()
{
    static const Resources shared;
    return shared;
}

std::vector<Rgba> drawn()
{
    return morux_test::readBackBuffer(kWindow, kWindow);
}

// Opens the window on first use, then clears to opaque black, so anything not drawn reads as
// kBlack.
void startFrame()
{
    morux_test::ensureGlWindow(kWindow, kWindow);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool near(const Rgba &p, const Colour &c)
{
    // Allows 23 levels per channel to absorb filtering and blending, and ignores alpha.
    return std::abs(p.r - c.r) < 24 && std::abs(p.g - c.g) < 24 && std::abs(p.b - c.b) < 24;
}
constexpr Colour kBlack{0, 0, 0, 255};

// Runs first: the font is loaded once for the whole process.
TEST(GuiDrawing, TextPanelDrawsOnlyLoadedGlyphCellsInItsViewport)
{
    // Twelve columns by one row in a 120 x 20 viewport gives cells of 10 x 20 pixels, so x 5, 15,
    // 25 and 35 sample the centres of cells 0 to 3.
    TextPanel label(12, 1);
    label.pushLine("AAAA");
    startFrame();
    glViewport(0, 0, 120, 20);
    label.draw();
    EXPECT_TRUE(near(pixelAt(drawn(), kWindow, 5, 10), kBlack)) << "drawn before the font was loaded";

    TextPanel::loadFont(resources().folder, MORUX_IMGDECODE);
    ASSERT_TRUE(TextPanel::fontLoaded());
    // Cells of 10 x 20 pixels: "A", a code without a cell, "A", a space.
    label.pushLine("A\xC8" "A ");
    startFrame();
    glViewport(0, 0, 120, 20);
    label.draw();
    const std::vector<Rgba> pixels = drawn();
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 5, 10), kWhite));
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 15, 10), kBlack));
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 25, 10), kWhite));
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 35, 10), kBlack));
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 5, 30), kBlack)) << "outside the viewport";
}

TEST(GuiDrawing, ConsoleRowsStackNewestAtTheBottom)
{
    ::testing::internal::CaptureStdout();
    TextPanel::loadFont(resources().folder, MORUX_IMGDECODE);
    // A second loadFont prints nothing, which shows the font is already loaded and is not read
    // again.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "the font is read once per process";
    // 32 x 3 cells in a 320 x 60 viewport are 10 x 20 pixels. The last line pushed, " A", is row 0
    // at the bottom, and "A" moves up to row 1.
    TextPanel console(32, 3);
    console.pushLine("A");
    console.pushLine(" A");
    startFrame();
    glViewport(0, 0, 320, 60);
    console.draw();
    const std::vector<Rgba> pixels = drawn();
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 15, 10), kWhite));  // row 0, column 1
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 5, 10), kBlack));
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 5, 30), kWhite));   // row 1, column 0
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 5, 50), kBlack));   // row 2 empty
}

TEST(GuiDrawing, ButtonShowsTheUpperHalfWhenOnAndTheLowerWhenOff)
{
    Skins skins(resources().folder, MORUX_IMGDECODE);
    Button plain(PixelRect{10, 10, 40, 40}, false, skins.buttonFace());
    Button custom(PixelRect{60, 10, 40, 40}, true, skins.customButtonFace("custom.rgb"));
    startFrame();
    plain.draw();
    custom.draw();
    std::vector<Rgba> pixels = drawn();
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 30, 30), kGreen));
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 80, 30), kBlue));
    // x 55 falls in the gap between the two buttons, which stays black.
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 55, 30), kBlack));

    // A press inside the button turns it on, so it now shows the upper, red half of the face.
    plain.mouse(0, 0, 30, 30);
    startFrame();
    plain.draw();
    EXPECT_TRUE(near(pixelAt(drawn(), kWindow, 30, 30), kRed));

    // After the move, the button is drawn only at its new place with the given face; its old place
    // stays black.
    plain.moveTo(150, 150);
    startFrame();
    plain.drawWithTexture(skins.customButtonFace("custom.rgb"));
    pixels = drawn();
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 170, 170), kBlue));
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 30, 30), kBlack));
}

size_t occurrences(const std::string &text, const std::string &part)
{
    size_t count = 0;
    // Searching again from at + 1 counts overlapping matches too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(GuiDrawing, SharedButtonFaceIsReadOnceAheadOfCustomFaces)
{
    Skins skins(resources().folder, MORUX_IMGDECODE);
    ::testing::internal::CaptureStdout();
    skins.customButtonFace("custom.rgb");
    skins.buttonFace();
    skins.customButtonFace("custom.rgb");
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // The shared face is printed once, before custom.rgb, although custom.rgb was asked for first.
    // custom.rgb is read again on each request.
    EXPECT_EQ(occurrences(printed, "Loading RGB file ..  " + skins.path("GUIbtn.rgb")), 1u);
    EXPECT_EQ(occurrences(printed, "Loading RGB file ..  " + skins.path("custom.rgb")), 2u);
    EXPECT_LT(printed.find("GUIbtn.rgb"), printed.find("custom.rgb"));
}

TEST(GuiDrawing, SliderKnobSitsAtTheValue)
{
    Skins skins(resources().folder, MORUX_IMGDECODE);
    // The slider is 20 pixels high at y 100, so y 110 is its middle row.
    Slider slider(PixelRect{0, 100, 200, 20}, skins.sliderImage());
    const struct {
        int value;
        int knobX, trackX;
    } cases[] = {{0, 8, 100}, {127, 192, 100}, {63, 100, 20}};
    for (const auto &c : cases) {
        slider.setValue(c.value);
        startFrame();
        slider.draw();
        const std::vector<Rgba> pixels = drawn();
        EXPECT_TRUE(near(pixelAt(pixels, kWindow, c.knobX, 110), kWhite)) << c.value;
        EXPECT_TRUE(near(pixelAt(pixels, kWindow, c.trackX, 110), kBlue)) << c.value;
    }
}

// A fade's marker: an amber bar at the fade's target over the slider,
// leaving the knob where the level is.
TEST(GuiDrawing, FadeMarkerSitsAtTheTargetBesideTheKnob)
{
    Skins skins(resources().folder, MORUX_IMGDECODE);
    Slider slider(PixelRect{0, 100, 200, 20}, skins.sliderImage());
    constexpr Colour kAmber{255, 178, 25, 255};
    slider.setValue(0);
    startFrame();
    slider.draw();
    slider.drawMarker(127);
    const std::vector<Rgba> pixels = drawn();
    // With the level at 0 and the target at 127, the marker shows near the right end at x 198,
    // while the knob stays at x 8.
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 198, 110), kAmber));
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 8, 110), kWhite)) << "the knob";
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 100, 110), kBlue)) << "the track between";
}

TEST(GuiDrawing, DriverTakesAnySizeFromVersionOrExtension)
{
    struct Case {
        const char *version, *extensions;
        bool expected;
    } const cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", "", true},
        {"2.1 Mesa", nullptr, true},
        {"1.4", "GL_ARB_multitexture GL_ARB_texture_non_power_of_two", true},
        {"1.4", "GL_ARB_texture_non_power_of_two GL_EXT_bgra", true},
        {"1.4", "GL_ARB_texture_non_power_of_two_extra GL_EXT_bgra", false},
        {"1.4", "XGL_ARB_texture_non_power_of_two", false},
        {"1.5", "GL_ARB_multitexture", false},
        {nullptr, nullptr, false},
    };
    // A version of 2 or more is enough. Otherwise the extension must appear as a whole word: a
    // longer name or a prefixed one does not count, and null for both gives false.
    for (const Case &c : cases)
        EXPECT_EQ(takesAnySize(c.version, c.extensions), c.expected)
            << (c.version ? c.version : "null") << " / " << (c.extensions ? c.extensions : "null");
}

// A skin of any size gets a texture of its own size (no padding to 32 x 16),
// and its edges are its own pixels: the whole quad shows the picture.
TEST(GuiDrawing, SkinOfAnySizeFillsItsOwnTextureAndQuad)
{
    Skins skins(resources().folder, MORUX_IMGDECODE);
    // The frame is started first, so the GL window exists when the skin is loaded.
    startFrame();
    const ImageTexture *skin = skins.load("odd.rgb");
    ASSERT_TRUE(skin->valid());
    ASSERT_TRUE(driverTakesAnySize()) << "llvmpipe offers OpenGL 2.0 and later";
    EXPECT_EQ(skin->textureWidth(), 24);
    EXPECT_EQ(skin->textureHeight(), 12);
    EXPECT_EQ(windowOf(skin).s1, 1.0f);
    EXPECT_EQ(windowOf(skin).t1, 1.0f);
    Button face(PixelRect{0, 0, 240, 120}, false, nullptr);
    face.drawWithTexture(skin);
    const std::vector<Rgba> pixels = drawn();
    // The 24 x 12 picture is drawn 10 times larger. Columns below 8 become x below 80 and show
    // red; the top row, y 11, becomes the green band at y 110 to 120. Each corner keeps its own
    // colour.
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 1, 1), kRed));      // corners: no wrap to the other side
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 238, 1), kBlue));
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 238, 118), kGreen));
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 40, 60), kRed));
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 120, 60), kBlue));
}

TEST(GuiDrawing, AbsentWidgetsDrawNothing)
{
    startFrame();
    // An absent rectangle and a null image draw nothing, so the cleared black remains.
    Button(std::nullopt, false, nullptr).draw();
    Slider(std::nullopt, nullptr).draw();
    EXPECT_TRUE(near(pixelAt(drawn(), kWindow, 0, 0), kBlack));
}

TEST(GuiDrawing, TerminalShowsTheConsoleOverItsSkin)
{
    TextPanel::loadFont(resources().folder, MORUX_IMGDECODE);
    TextPanel console(32, 3);
    ControlSurface surface(0, 0, kWindow, kWindow, &console, nullptr, nullptr, nullptr, nullptr);
    surface.load(resources().folder, MORUX_IMGDECODE);
    ASSERT_NE(surface.panel(PanelKind::Terminal), nullptr);
    EXPECT_EQ(surface.panel(PanelKind::TrackView), nullptr);
    console.pushLine("A");
    startFrame();
    surface.draw();
    const std::vector<Rgba> pixels = drawn();
    // The terminal sits at 16, 16, and its 320 x 60 area holds 32 x 3 cells of 10 x 20. Cell (0,
    // 0) covers x 16 to 26, so x 21 shows the glyph, x 31 shows the grey skin and x 8 lies outside
    // the terminal.
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 21, 26), kWhite));  // cell (0, 0) of 10 x 20 pixels
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 31, 26), kGrey));
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 200, 70), kGrey));
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 8, 8), kBlack));
}

TEST(GuiDrawing, TrackPreviewsTakeTheColoursOfTheColourFile)
{
    TextPanel::loadFont(resources().folder, MORUX_IMGDECODE);
    std::vector<TextureSlot> textureSlots(128);
    std::vector<moruEffect> effectSlots(128);
    std::vector<std::unique_ptr<Track>> tracks;
    std::vector<Track *> table;
    for (int i = 0; i < ControlSurface::kTrackCount; ++i) {
        tracks.push_back(std::make_unique<Track>(i));
        tracks.back()->setTables(textureSlots.data(), effectSlots.data());
        // Only track 0 is selected, so its preview takes the on colour from btncol.lay (red) and
        // track 1 takes the off colour (blue).
        tracks.back()->setSelected(i == 0);
        table.push_back(tracks.back().get());
    }
    ControlSurface surface(0, 0, kWindow, kWindow, nullptr, nullptr, table.data(), textureSlots.data(),
                           effectSlots.data());
    // The empty builders build no panel, yet the load still reads the colour file that the
    // previews use.
    surface.load(resources().folder, MORUX_IMGDECODE, PanelBuilders{});
    startFrame();
    morux::drawTrackPreview(*tracks[0], 0, 0, 100, 40);
    morux::drawTrackPreview(*tracks[1], 0, 100, 100, 40);
    const std::vector<Rgba> pixels = drawn();
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 50, 20), kRed));
    EXPECT_TRUE(near(pixelAt(pixels, kWindow, 50, 120), kBlue));
}

}  // namespace
}  // namespace morux

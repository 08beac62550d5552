/*
 * Writes the control surface's resource folder. Every skin is a small RGBA SGI picture with one
 * colour in the upper half and one in the lower, and the font picture has zero alpha throughout.
 * Each panel's layout is written as fractional records built from pixel rectangles relative to
 * that panel. The panel placement file uses absolute screen pixels, and the screen file holds one
 * render region. writePanelResources joins every write with &&, so the first failure skips the
 * writes after it and the call returns false.
 */
#include "panel_resources.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "sgi_writer.h"

namespace morux_test {

namespace {

// Black, used only for the font, whose alpha is 0 everywhere.
constexpr SkinColour kClear{0, 0, 0};

// 16 x 16 pixels, the upper half in `upper`, the lower in `lower`; alpha 0 only for the font.
bool writeHalves(const std::string &path, SkinColour upper, SkinColour lower, unsigned char alpha = 255,
                 int width = 16, int height = 16)
{
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With the default height of 16, rows 8 to 15 take `upper`. SGI rows run bottom first,
            // so these form the top of the picture.
            const SkinColour c = y >= height / 2 ? upper : lower;
            // Four bytes per pixel, in the order the Rgba layout expects, with the same alpha for
            // every pixel.
            pixels.insert(pixels.end(), {c.r, c.g, c.b, alpha});
        }
    return morux::writeSgi(path, width, height, 4, pixels.data(), morux::PixelLayout::Rgba,
                           morux::SgiStorage::RunLength);
}

// A record of a rectangle given in pixels relative to the panel's lower-left corner.
std::string record(const char *key, const morux::PixelRect &panel, int x, int y, int w, int h)
{
    char line[160];
    // Each axis is divided by the panel's own size. For TEX_1 in the 1024 x 384 track view this
    // gives 0, 336 / 384 = 0.875, 48 / 1024 = 0.046875 and 0.125.
    std::snprintf(line, sizeof line, "%s %.10f %.10f %.10f %.10f\n", key, x / double(panel.width),
                  y / double(panel.height), w / double(panel.width), h / double(panel.height));
    return line;
}

std::string numbered(const char *prefix, int n) { return prefix + std::to_string(n); }

std::string trackViewLayout()
{
    const morux::PixelRect &p = kTrackViewPanel;
    std::string text;
    for (int i = 0; i < 8; ++i) {
        // Eight texture buttons 64 pixels apart in a row at y 336, with the effect buttons in the
        // row below at y 288.
        text += record(numbered("TEX_", i + 1).c_str(), p, 64 * i, 336, 48, 48);
        text += record(numbered("EFF_", i + 1).c_str(), p, 64 * i, 288, 48, 48);
    }
    text += record("TBANK_0", p, 576, 336, 48, 48) + record("TBANK_1", p, 640, 336, 48, 48);
    text += record("EBANK_0", p, 576, 288, 48, 48) + record("EBANK_1", p, 640, 288, 48, 48);
    // Sixteen 64-pixel columns, one per track, span the full 1024-pixel width. Each column has a
    // preview with a pan slider and a volume slider below it.
    for (int n = 0; n < 16; ++n) {
        text += record(numbered("TR_VIEW_", n + 1).c_str(), p, 64 * n, 144, 56, 96);
        text += record(numbered("TR_PAN_", n + 1).c_str(), p, 64 * n, 96, 56, 24);
        text += record(numbered("TR_VOL_", n + 1).c_str(), p, 64 * n, 48, 56, 24);
    }
    return text;
}

std::string controlLayout()
{
    const morux::PixelRect &p = kControlPanel;
    std::string text;
    for (int j = 0; j < 16; ++j)
        text += record(numbered("CNTL_PARAM_", j + 1).c_str(), p, 96 * (j % 4), 336 - 24 * (j / 4), 72, 12);
    text += record("CNTL_RESET_BTN", p, 0, 192, 48, 48);
    text += record("CNTL_PAD", p, 96, 48, 192, 192);
    text += record("CNTL_CHAN_TEXT", p, 0, 0, 192, 24);
    return text;
}

std::string switcherLayout()
{
    const morux::PixelRect &p = kSwitcherPanel;
    return record("SLIDER", p, 24, 24, 192, 24) + record("BTN_A", p, 24, 96, 48, 48) +
           record("BTN_B", p, 96, 96, 48, 48) + record("PREV_A", p, 240, 24, 48, 144) +
           record("PREV_B", p, 312, 24, 48, 144);
}

std::string bpmLayout()
{
    const morux::PixelRect &p = kBpmPanel;
    return record("BNTL_TEXT", p, 24, 144, 192, 24) + record("BNTL_RESET_BTN", p, 24, 24, 48, 48) +
           record("BNTL_PAD", p, 192, 24, 96, 96);
}

std::string placement()
{
    std::string text;
    const struct {
        const char *key;
        morux::PixelRect r;
    } panels[] = {{"TRACKVIEW", kTrackViewPanel},
                  {"CONTROL", kControlPanel},
                  {"SWITCHER", kSwitcherPanel},
                  {"BPMCONTROL", kBpmPanel},
                  {"TERMINAL", kTerminalPanel}};
    // The placement file holds whole screen pixels written with to_string, not fractions, so it is
    // read as absolute records.
    for (const auto &panel : panels)
        text += std::string(panel.key) + " " + std::to_string(panel.r.x) + " " + std::to_string(panel.r.y) + " " +
                std::to_string(panel.r.width) + " " + std::to_string(panel.r.height) + "\n";
    return text;
}

bool writeText(const std::string &path, const std::string &text)
{
    std::ofstream out(path);
    out << text;
    // The stream state after writing, which is false if the file could not be opened or written.
    return static_cast<bool>(out);
}

}  // namespace

bool writeSolidPicture(const std::string &path, SkinColour colour) { return writeHalves(path, colour, colour); }

bool writePanelResources(const std::string &folder)
{
    // The font is 128 x 64 and fully transparent. The slider picture is 32 x 32, with the track
    // colour above and the knob colour below.
    bool written = writeHalves(folder + "/ascii.rgb", kClear, kClear, 0, 128, 64) &&
                   writeHalves(folder + "/GUIbtn.rgb", kButtonOn, kButtonOff) &&
                   writeHalves(folder + "/GUIslider.rgb", kSliderTrack, kSliderKnob, 255, 32, 32);
    // Once `written` is false, the && stops any further picture from being written.
    for (const char *custom : {"tbankl", "tbankr", "ebankl", "ebankr", "cntlpad", "cntlreset", "bpmpad", "bpmreset"})
        written = written && writeSolidPicture(folder + "/" + custom + ".rgb", kCustomFace);
    for (const char *background : {"tv", "cntl", "sw", "bpm", "term"})
        written = written && writeSolidPicture(folder + "/" + background + ".rgb", kBackground);
    // For example "1024x768", which names the placement file and the screen file.
    const std::string size = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight);
    return written && writeText(folder + "/tv.lay", trackViewLayout()) &&
           writeText(folder + "/cntl.lay", controlLayout()) && writeText(folder + "/sw.lay", switcherLayout()) &&
           writeText(folder + "/bpm.lay", bpmLayout()) && writeText(folder + "/term.lay", "TERM_TEXT 0 0 1 1\n") &&
           writeText(folder + "/gui" + size + ".lay", placement()) &&
           writeText(folder + "/screen" + size + ".lay",
                     "MORU_REND1 0 0 " + std::to_string(kScreenWidth) + " " + std::to_string(kScreenHeight) + "\n");
}

}  // namespace morux_test

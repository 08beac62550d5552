// Paints every skin of the control surface and the colour file btncol.lay
// into the resource folder, and, per panel, the marker picture and key list
// that skinprobe measures into the panel's layout file.
//   make_skins FONT.rgb RESOURCE_FOLDER MARKER_FOLDER
// The panels are dark, with recessed wells where the controls sit; buttons
// keep their off look in the lower half of the picture and the lit on look
// in the upper half.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <tuple>

#include "canvas.h"
#include "panel_designs.h"

namespace {

using morux_assets::Canvas;
using morux_assets::Colour;
using morux_assets::Font;
using morux_assets::PanelDesign;
using morux_assets::Rect;

// kClear is the only colour here given a fourth component, zero. Button and slider pictures start
// from it, so only their drawn faces and symbols cover anything.
constexpr Colour kClear{0, 0, 0, 0};
// Colours come mostly in top and bottom pairs, which are passed together as roundedRect's two fill
// colours, followed by a border colour such as kFrame, kWellBorder or kFaceBorder.
constexpr Colour kPanelTop{0.125f, 0.135f, 0.16f};
constexpr Colour kPanelBottom{0.07f, 0.075f, 0.09f};
constexpr Colour kFrame{0.27f, 0.29f, 0.34f};
constexpr Colour kWellTop{0.035f, 0.04f, 0.05f};
constexpr Colour kWellBottom{0.055f, 0.06f, 0.07f};
constexpr Colour kWellBorder{0.21f, 0.23f, 0.27f};
constexpr Colour kDisplayTop{0.02f, 0.06f, 0.08f};
constexpr Colour kDisplayBottom{0.03f, 0.09f, 0.11f};
constexpr Colour kMuted{0.56f, 0.61f, 0.68f};
constexpr Colour kBright{0.9f, 0.93f, 0.96f};
constexpr Colour kAccent{0.18f, 0.64f, 0.96f};
constexpr Colour kAccentDeep{0.06f, 0.38f, 0.66f};
constexpr Colour kAccentLight{0.62f, 0.87f, 1.0f};
constexpr Colour kFaceTop{0.23f, 0.245f, 0.28f};
constexpr Colour kFaceBottom{0.15f, 0.16f, 0.185f};
constexpr Colour kFaceBorder{0.36f, 0.38f, 0.43f};

// Grows r by the same amount on every side, so it stays centred: inflate({10, 20, 100, 30}, 3) is
// {7, 17, 106, 36}. Wells use 3 and displays use 4, so both frames lie outside the control
// rectangle that the marker picture records.
Rect inflate(Rect r, int by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

// Linear search by key that returns the first match by reference into d.controls. The reference is
// valid only while d lives and its vector is not resized. A missing key throws logic_error, which
// main prints before exiting with 1.
const Rect &controlRect(const PanelDesign &d, const std::string &key)
{
    for (const auto &c : d.controls)
        if (c.key == key) return c.rect;
    throw std::logic_error("no control " + key + " in " + d.name);
}

// Panel background: gradient, frame, and a well under every control.
Canvas panelBase(const PanelDesign &d)
{
    // Starts from kPanelBottom rather than kClear, so nothing outside the rounded panel is left at
    // kClear.
    Canvas c(d.width, d.height, kPanelBottom);
    c.roundedRect({0, 0, d.width, d.height}, 6, kPanelTop, kPanelBottom, kFrame, 1.5f);
    // Draws a faint highlight 2.5 px below the top edge (design y grows upward from the lower
    // left), inset 8 px from each side.
    c.line(8, d.height - 2.5f, d.width - 8, d.height - 2.5f, 1.0f, withAlpha(kBright, 0.12f));
    // Gives every control a well 3 px larger on each side. paintTrackView repaints its slider
    // wells because its row stripes are drawn over these.
    for (const auto &control : d.controls)
        c.roundedRect(inflate(control.rect, 3), 4, kWellTop, kWellBottom, kWellBorder, 1.0f);
    return c;
}

// A section title with a small accent bar before it.
void title(Canvas &c, const Font &font, float x, float y, const std::string &text, float height = 16)
{
    // The accent bar is 4 px wide, starts 2 px above y and is height - 4 tall. The text starts 10
    // px right of x, leaving a 6 px gap after the bar. The bar's coordinates are truncated to int.
    c.roundedRect({static_cast<int>(x), static_cast<int>(y + 2), 4, static_cast<int>(height - 4)}, 1.5f, kAccent,
                  kAccent);
    c.text(font, x + 10, y, height, text, kMuted);
}

// A dark display behind a text panel.
void display(Canvas &c, Rect r)
{
    // Inflates by 4, one more than the 3 used for the well that panelBase drew under the same
    // control, so the display frame covers that well's border.
    c.roundedRect(inflate(r, 4), 5, kDisplayTop, kDisplayBottom, withAlpha(kAccentDeep, 0.9f), 1.5f);
}

// Ticks under a slider: n divisions, the middle one longer.
void ticks(Canvas &c, Rect slider, int divisions)
{
    // Draws divisions + 1 ticks, both ends included, so divisions must be positive. With 8
    // divisions, the ticks sit at 0, 1/8 … 1 of the width and k == 4 is the long one. Each tick
    // hangs downward from 3 px below slider.y.
    for (int k = 0; k <= divisions; ++k) {
        const float x = slider.x + slider.width * static_cast<float>(k) / divisions;
        const float length = (k == divisions / 2) ? 4.0f : 2.5f;
        c.line(x, slider.y - 3.0f, x, slider.y - 3.0f - length, 1.0f, withAlpha(kMuted, 0.5f));
    }
}

// The heading heights sit just above the blocks in panel_designs.cpp. The texture grid's top row
// ends at 934 + 100 = 1034 (title at 1044). The effect grid ends at 750 + 30 = 780 (title at 790).
// Track 1's row ends at rowY(0) + 34 = 646, with the column heads at 656 and the title at 684.
void paintTrackView(const PanelDesign &d, const Font &font, Canvas &c)
{
    using R = morux_assets::TrackViewRows;
    title(c, font, 12, 1044, "TEXTURES");
    c.text(font, 600, 1044, 14, "DRAG TO A TRACK", withAlpha(kMuted, 0.6f));
    title(c, font, 12, 790, "EFFECTS");
    title(c, font, 12, 684, "TRACKS");
    c.text(font, R::kPreviewX, 656, 13, "PREVIEW", withAlpha(kMuted, 0.8f));
    c.text(font, R::kPanX, 656, 13, "SIDE  A", withAlpha(kMuted, 0.8f));
    // The B label is right-aligned to the pan slider's end by a fixed 6.5 px offset, not by a
    // measured text width.
    c.text(font, R::kPanX + R::kPanWidth - 6.5f, 656, 13, "B", withAlpha(kMuted, 0.8f));
    c.text(font, R::kVolumeX, 656, 13, "VOLUME", withAlpha(kMuted, 0.8f));
    // Rows with even i (tracks 1, 3 …) get a faint stripe from x 8 to width - 8, 2 px taller than
    // the row at each end. Track numbers are right-aligned to x 38 using textWidth, just left of
    // the preview column at kPreviewX = 44.
    for (int i = 0; i < 16; ++i) {
        const int y = R::rowY(i);
        if (i % 2 == 0) c.roundedRect({8, y - 2, d.width - 16, R::kHeight + 4}, 3, withAlpha(kBright, 0.03f), withAlpha(kBright, 0.03f));
        const std::string number = std::to_string(i + 1);
        c.text(font, 38 - Canvas::textWidth(16, number), y + 10, 16, number, kMuted);
    }
    // Redraw the slider wells over the row stripes, with their scales.
    for (int i = 0; i < 16; ++i) {
        // Each key is looked up by name, so the design must define TR_PAN_1..16 and TR_VOL_1..16
        // or controlRect throws. prefix[3] is 'P' only for TR_PAN_, giving pan 2 divisions (a long
        // centre tick) and volume 8.
        for (const char *prefix : {"TR_PAN_", "TR_VOL_"}) {
            const Rect r = controlRect(d, prefix + std::to_string(i + 1));
            c.roundedRect(inflate(r, 3), 4, kWellTop, kWellBottom, kWellBorder, 1.0f);
            ticks(c, r, prefix[3] == 'P' ? 2 : 8);
        }
    }
}

void paintControl(const PanelDesign &d, const Font &font, Canvas &c)
{
    // The title at y 404 lines up with CNTL_CHAN_TEXT, whose rectangle starts at y 402 in
    // controlDesign.
    title(c, font, 12, 404, "EFFECT CONTROL", 18);
    display(c, controlRect(d, "CNTL_CHAN_TEXT"));
}

void paintSwitcher(const PanelDesign &d, const Font &font, Canvas &c)
{
    // The bus titles sit at y 246, just above both previews (66 + 172 = 238), aligned to their
    // left edges. CROSSFADE is right-aligned to PREV_B's right edge. A and B flank the slider, 13
    // px before it and 3 px after it.
    const Rect a = controlRect(d, "PREV_A"), b = controlRect(d, "PREV_B"), slider = controlRect(d, "SLIDER");
    title(c, font, a.x, 246, "BUS A", 18);
    title(c, font, b.x, 246, "BUS B", 18);
    c.text(font, b.x + b.width - Canvas::textWidth(14, "CROSSFADE"), 248, 14, "CROSSFADE", withAlpha(kMuted, 0.6f));
    c.text(font, slider.x - 13, slider.y - 2, 20, "A", kBright);
    c.text(font, slider.x + slider.width + 3, slider.y - 2, 20, "B", kBright);
    ticks(c, slider, 4);
}

void paintBpm(const PanelDesign &d, const Font &font, Canvas &c)
{
    title(c, font, 12, 137, "TEMPO", 16);
    // The BPM unit is right-aligned inside the display with a 2 px margin, 4 px above the text
    // control's bottom.
    const Rect text = controlRect(d, "BNTL_TEXT");
    display(c, text);
    c.text(font, text.x + text.width - Canvas::textWidth(14, "BPM") - 2, text.y + 4, 14, "BPM", withAlpha(kAccentLight, 0.7f));
}

void paintTerminal(const PanelDesign &d, const Font &font, Canvas &c)
{
    title(c, font, 12, 137, "MIDI MONITOR", 16);
    display(c, controlRect(d, "TERM_TEXT"));
}

// Writes one line per control, in d.controls order, with every rectangle zero. The stream is
// checked only after the last write, so a failure anywhere throws runtime_error once.
void writeStructure(const PanelDesign &d, const std::string &path)
{
    std::ofstream out(path);
    for (const auto &control : d.controls) out << control.key << " 0 0 0 0\n";
    if (!out) throw std::runtime_error("cannot write " + path);
}

// The k-th line of the .keys file and marker value k both come from d.controls[k], so the two
// files stay paired only while that order is kept. The cast to unsigned char allows at most 256
// distinct markers. The track view uses 8 + 2 + 8 + 2 + 48 = 68.
void writePanel(const PanelDesign &d, const Font &font, void (*paint)(const PanelDesign &, const Font &, Canvas &),
                const std::string &resources, const std::string &markers)
{
    Canvas skin = panelBase(d);
    paint(d, font, skin);
    skin.write(resources + "/" + d.name + ".rgb");

    Canvas marked(d.width, d.height, {0, 0, 0, 1});
    for (size_t k = 0; k < d.controls.size(); ++k) marked.markArea(d.controls[k].rect, static_cast<unsigned char>(k));
    marked.write(markers + "/" + d.name + "_markers.rgb");
    writeStructure(d, markers + "/" + d.name + ".keys");
}

// A button picture: the same face twice, off below and lit above; the
// symbol is drawn on each half with that half's colour.
template <class Symbol>
void writeButton(const std::string &path, int width, int height, float radius, Symbol symbol)
{
    // The canvas is twice the face height. The off face is in the lower rows and the on face in
    // the upper copy, each inset 3 px. For 256 × 64, off is {3, 3, 250, 58} and on is {3, 67, 250,
    // 58}. The highlight line runs 4 px below the on face's top, between its corner radii.
    Canvas c(width, height * 2, kClear);
    const Rect off{3, 3, width - 6, height - 6}, on{3, height + 3, width - 6, height - 6};
    c.roundedRect(off, radius, kFaceTop, kFaceBottom, kFaceBorder, 2.0f);
    c.roundedRect(on, radius, kAccent, kAccentDeep, kAccentLight, 2.0f);
    c.line(on.x + radius, on.y + on.height - 4.0f, on.x + on.width - radius, on.y + on.height - 4.0f, 2.0f,
           withAlpha(kBright, 0.35f));
    symbol(c, off, kMuted, false);
    symbol(c, on, kBright, true);
    c.write(path);
}

void noSymbol(Canvas &, Rect, Colour, bool) {}

// direction is +1 or -1. For +1 both strokes meet at (cx + w, cy), so the point faces larger x,
// and -1 mirrors it. For a 64-wide button the face is 58 wide, giving w ≈ 10.4 and a stroke ≈ 5.2.
// h is the smaller of 30% of the height and 45% of the width, so on a 250-high face it is ≈ 26.1,
// not 75.
void chevron(Canvas &c, Rect r, Colour colour, int direction)
{
    const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
    const float w = r.width * 0.18f, h = std::min(r.height * 0.3f, r.width * 0.45f);
    c.line(cx - direction * w, cy + h, cx + direction * w, cy, r.width * 0.09f, colour);
    c.line(cx + direction * w, cy, cx - direction * w, cy - h, r.width * 0.09f, colour);
}

// A circular arrow turning counter-clockwise.
void resetSymbol(Canvas &c, float cx, float cy, float radius, Colour colour)
{
    // The arc sweeps from 0.35π to 1.95π, leaving a 0.4π gap. The triangle's base spans s = 0.55
    // radius either side of the arc's start point along the normal. Its tip lies 1.1 s along the
    // tangent (sin start, −cos start), pointing away from the swept part.
    const float pi = static_cast<float>(M_PI);
    const float start = 0.35f * pi, end = 1.95f * pi;
    const float thickness = radius * 0.28f;
    c.arc(cx, cy, radius, start, end, thickness, colour);
    const float px = cx + radius * std::cos(start), py = cy + radius * std::sin(start);
    const float nx = std::cos(start), ny = std::sin(start);  // outwards
    const float tx = std::sin(start), ty = -std::cos(start); // clockwise tangent
    const float s = radius * 0.55f;
    c.triangle({px + nx * s, px - nx * s, px + tx * s * 1.1f}, {py + ny * s, py - ny * s, py + ty * s * 1.1f}, colour);
}

void writeSlider(const std::string &path)
{
    // 32 across the slider, 256 along it; the track in the upper half (its
    // top row at the slider's left end), the knob in the lower half.
    Canvas c(32, 256, kClear);
    // The track is a 12-px groove centred on x 16, spanning rows 131–253 of the upper half, with
    // an accent line down its middle. The knob is a 28 × 40 face centred on row 64 of the lower
    // half, with a grip line across it.
    c.roundedRect({10, 131, 12, 122}, 3, {0.03f, 0.035f, 0.04f}, {0.03f, 0.035f, 0.04f}, {0.33f, 0.36f, 0.41f}, 1.5f);
    c.line(16, 134, 16, 250, 2.0f, withAlpha(kAccent, 0.55f));
    c.roundedRect({2, 44, 28, 40}, 6, {0.95f, 0.96f, 0.98f}, {0.68f, 0.71f, 0.76f}, {0.12f, 0.13f, 0.15f}, 1.5f);
    c.line(7, 64, 25, 64, 3.0f, kAccentDeep);
    c.write(path);
}

void writeColours(const std::string &path)
{
    std::ofstream out(path);
    // Writes two fixed colour lines. The stream is checked once after both.
    out << "ONCOLOR 0.08 0.36 0.58 1.0\n"
           "OFFCOLOR 0.12 0.13 0.155 1.0\n";
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Each tuple gives the file stem, face height and chevron direction: 256-high faces for the track
// bank arrows and 128 for the effect bank arrows. The init-capture direction = direction copies
// the binding, because structured bindings cannot be captured plainly before C++20.
void writeWidgets(const Font &font, const std::string &res)
{
    writeButton(res + "/GUIbtn.rgb", 256, 64, 10, noSymbol);
    writeSlider(res + "/GUIslider.rgb");
    for (const auto &[name, height, direction] :
         {std::tuple{"tbankl", 256, -1}, std::tuple{"tbankr", 256, 1}, std::tuple{"ebankl", 128, -1},
          std::tuple{"ebankr", 128, 1}}) {
        writeButton(res + "/" + name + ".rgb", 64, height, 8,
                    [direction = direction](Canvas &c, Rect r, Colour colour, bool) { chevron(c, r, colour, direction); });
    }
    writeButton(res + "/cntlpad.rgb", 256, 256, 8, [](Canvas &c, Rect r, Colour colour, bool on) {
        // Seven lines each way split the face into eighths, and the middle pair (k == 4) is
        // thicker and more opaque. The accent dot in the centre is drawn only on the off half.
        for (int k = 1; k < 8; ++k) {
            const float x = r.x + r.width * k / 8.0f, y = r.y + r.height * k / 8.0f;
            const float alpha = k == 4 ? 0.7f : 0.22f;
            c.line(x, r.y + 4, x, r.y + r.height - 4, k == 4 ? 1.5f : 1.0f, withAlpha(colour, alpha));
            c.line(r.x + 4, y, r.x + r.width - 4, y, k == 4 ? 1.5f : 1.0f, withAlpha(colour, alpha));
        }
        if (!on) c.roundedRect({r.x + r.width / 2 - 6, r.y + r.height / 2 - 6, 12, 12}, 6, kAccent, kAccent);
    });
    // font is captured by reference. The lambda runs inside writeButton before writeWidgets
    // returns, so the reference stays valid. The label is centred both ways using textWidth with
    // the same aspect that is passed to text.
    writeButton(res + "/cntlreset.rgb", 512, 64, 12, [&font](Canvas &c, Rect r, Colour colour, bool) {
        resetSymbol(c, r.x + 40, r.y + r.height * 0.5f, 14, colour);
        const float height = 34, aspect = 0.9f;
        c.text(font, r.x + (r.width - Canvas::textWidth(height, "RESET", aspect)) * 0.5f, r.y + (r.height - height) * 0.5f,
               height, "RESET", colour, aspect);
    });
    writeButton(res + "/bpmpad.rgb", 256, 128, 14, [&font](Canvas &c, Rect r, Colour colour, bool) {
        const float height = 56, aspect = 0.55f;
        c.text(font, r.x + (r.width - Canvas::textWidth(height, "TAP", aspect)) * 0.5f, r.y + (r.height - height) * 0.5f,
               height, "TAP", colour, aspect);
    });
    writeButton(res + "/bpmreset.rgb", 128, 128, 14, [](Canvas &c, Rect r, Colour colour, bool) {
        // The radius is 26% of the face width: 122 × 0.26 ≈ 31.7 px.
        resetSymbol(c, r.x + r.width * 0.5f, r.y + r.height * 0.5f, r.width * 0.26f, colour);
    });
}

}  // namespace

// Returns 2 for wrong arguments and 1 for any exception, such as an unknown control key or an
// unwritable file. Outputs written before the throw stay on disk and later ones are not made.
int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_skins FONT.rgb RESOURCE_FOLDER MARKER_FOLDER\n");
        return 2;
    }
    try {
        const Font font(argv[1]);
        const std::string res = argv[2], markers = argv[3];
        writePanel(morux_assets::trackViewDesign(), font, paintTrackView, res, markers);
        writePanel(morux_assets::controlDesign(), font, paintControl, res, markers);
        writePanel(morux_assets::switcherDesign(), font, paintSwitcher, res, markers);
        writePanel(morux_assets::bpmDesign(), font, paintBpm, res, markers);
        writePanel(morux_assets::terminalDesign(), font, paintTerminal, res, markers);
        writeWidgets(font, res);
        writeColours(res + "/btncol.lay");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_skins: %s\n", e.what());
        return 1;
    }
    return 0;
}

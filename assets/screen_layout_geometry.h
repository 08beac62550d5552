// Where the output region and the five control surface panels lie on each
// screen. Everything is designed for a 1920 x 1080 screen: the output region
// at the upper right (three fifths of each side, the screen's own aspect), the
// track view in the left column and the other panels in the band below the
// output. Other screens scale every edge, so neighbouring areas share their
// edges and nothing overlaps whatever the rounding (morux derives layouts for
// unbundled sizes with the same rule).
#pragma once

#include <array>

#include "layout_file.h"
#include "screen_sizes.h"

namespace morux_assets {

struct Rect {
    int x, y, width, height;
};

inline constexpr ScreenSize kDesignScreen{1920, 1080};
inline constexpr Rect kDesignOutput{768, 432, 1152, 648};

// A panel's key in gui%dx%d.lay and its rectangle on the design screen; the
// panel's skin and layout are drawn at this size.
struct PanelPlacement {
    const char *key;
    Rect design;
};

inline constexpr std::array<PanelPlacement, 5> kDesignPanels{{
    {"SWITCHER", {1328, 160, 592, 272}},
    {"TRACKVIEW", {0, 0, 768, 1080}},
    {"CONTROL", {768, 0, 560, 432}},
    {"BPMCONTROL", {1328, 0, 200, 160}},
    {"TERMINAL", {1528, 0, 392, 160}},
}};

inline Rect scaleToScreen(Rect design, ScreenSize size)
{
    const morux::PixelRect r = morux::scaleRect({design.x, design.y, design.width, design.height},
                                                kDesignScreen.width, kDesignScreen.height, size.width, size.height);
    return {r.x, r.y, r.width, r.height};
}

inline Rect outputRegion(ScreenSize size) { return scaleToScreen(kDesignOutput, size); }

}  // namespace morux_assets

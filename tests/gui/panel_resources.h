// A complete resource folder for the control surface on a 1024 x 768 screen:
// every skin as a small image of one colour per half, every panel layout, the
// panel placement and one render region over the whole screen. Used by the
// GL panel tests and by the end-to-end fixture.
#pragma once

#include <string>

#include "layout_file.h"

namespace morux_test {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// Panel rectangles of gui1024x768.lay.
const morux::PixelRect kTrackViewPanel{0, 384, 1024, 384};
const morux::PixelRect kControlPanel{0, 0, 384, 384};
const morux::PixelRect kSwitcherPanel{384, 0, 384, 192};
const morux::PixelRect kBpmPanel{384, 192, 384, 192};
const morux::PixelRect kTerminalPanel{768, 0, 256, 384};

// Skin colours: plain buttons are red when on (upper half) and green when
// off; custom buttons cyan; sliders a blue track with a white knob; panel
// backgrounds grey. The font has no opaque glyph.
struct SkinColour {
    unsigned char r, g, b;
};
constexpr SkinColour kButtonOn{255, 0, 0}, kButtonOff{0, 255, 0}, kCustomFace{0, 255, 255},
    kSliderTrack{0, 0, 255}, kSliderKnob{255, 255, 255}, kBackground{128, 128, 128};

// false when a file could not be written.
bool writePanelResources(const std::string &folder);

// A picture of one colour, for texture slots.
bool writeSolidPicture(const std::string &path, SkinColour colour);

}  // namespace morux_test

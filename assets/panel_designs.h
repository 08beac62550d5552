// Where each panel places its controls, in pixels of the panel's design
// rectangle (origin lower left). The same rectangles mark the controls for
// skinprobe, which writes the panel's layout file, and frame them on the
// panel's skin.
#pragma once

#include <string>
#include <vector>

#include "screen_layout_geometry.h"

namespace morux_assets {

struct Control {
    std::string key;
    Rect rect;
};

struct PanelDesign {
    std::string name;  // file stem: tv, cntl, sw, bpm, term
    int width, height;
    std::vector<Control> controls;  // in the order of the layout file's keys
};

// Track view geometry shared by its skin painting.
struct TrackViewRows {
    static constexpr int kFirstY = 12, kPitch = 40, kHeight = 34;
    static constexpr int kPreviewX = 44, kPreviewWidth = 136;
    static constexpr int kPanX = 204, kPanWidth = 236;
    static constexpr int kVolumeX = 456, kVolumeWidth = 300;
    static constexpr int kSliderInset = 10, kSliderHeight = 14;
    static int rowY(int track) { return kFirstY + (15 - track) * kPitch; }
};

PanelDesign trackViewDesign();
PanelDesign controlDesign();
PanelDesign switcherDesign();
PanelDesign bpmDesign();
PanelDesign terminalDesign();

}  // namespace morux_assets

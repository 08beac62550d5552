/*
 * Builds each panel's PanelDesign. emptyDesign copies the width and height of the panel's entry in
 * kDesignPanels, and each builder then adds controls in that panel's pixels, origin lower left.
 * The vector order becomes the .keys line order and the marker index in make_skins, so reordering
 * controls changes both. The track view and control panel append to the empty list, while the
 * other three assign whole lists.
 */
#include "panel_designs.h"

#include <stdexcept>

namespace morux_assets {

namespace {

PanelDesign emptyDesign(const char *name, const char *guiKey)
{
    // Matches on the GUI key and throws logic_error if kDesignPanels has no such entry.
    for (const auto &panel : kDesignPanels)
        if (std::string(panel.key) == guiKey) return {name, panel.design.width, panel.design.height, {}};
    throw std::logic_error(std::string("no design rectangle for ") + guiKey);
}

std::string numbered(const char *prefix, int n) { return prefix + std::to_string(n); }

// Four buttons a row, two rows, between the bank arrows.
void addButtonGrid(PanelDesign &d, const char *prefix, int topRowY, int rowPitch, int height)
{
    // i / 4 picks the row: buttons 1–4 sit at topRowY and 5–8 one rowPitch lower. Columns start at
    // 60 with a 164 pitch and a 156 width, so the last ends at 60 + 3 × 164 + 156 = 708, clear of
    // the right bank arrow at 716.
    for (int i = 0; i < 8; ++i)
        d.controls.push_back({numbered(prefix, i + 1), {60 + (i % 4) * 164, topRowY - (i / 4) * rowPitch, 156, height}});
}

}  // namespace

PanelDesign trackViewDesign()
{
    PanelDesign d = emptyDesign("tv", "TRACKVIEW");
    // The TEX rows at 934 and 826 (100 high) span 826–1034, exactly the TBANK arrows' height. The
    // EFF rows at 750 and 712 (30 high) likewise match EBANK's 712–780.
    addButtonGrid(d, "TEX_", 934, 108, 100);
    d.controls.push_back({"TBANK_0", {12, 826, 40, 208}});
    d.controls.push_back({"TBANK_1", {716, 826, 40, 208}});
    addButtonGrid(d, "EFF_", 750, 38, 30);
    d.controls.push_back({"EBANK_0", {12, 712, 40, 68}});
    d.controls.push_back({"EBANK_1", {716, 712, 40, 68}});
    using R = TrackViewRows;
    // Track i sits at rowY(i), so track 1 is at the top (y 612) and track 16 at the bottom (y 12).
    // Pan and volume sliders are inset 10 px into the 34-px row and are 14 px tall.
    for (int i = 0; i < 16; ++i) d.controls.push_back({numbered("TR_VIEW_", i + 1), {R::kPreviewX, R::rowY(i), R::kPreviewWidth, R::kHeight}});
    for (int i = 0; i < 16; ++i)
        d.controls.push_back({numbered("TR_PAN_", i + 1), {R::kPanX, R::rowY(i) + R::kSliderInset, R::kPanWidth, R::kSliderHeight}});
    for (int i = 0; i < 16; ++i)
        d.controls.push_back(
            {numbered("TR_VOL_", i + 1), {R::kVolumeX, R::rowY(i) + R::kSliderInset, R::kVolumeWidth, R::kSliderHeight}});
    return d;
}

PanelDesign controlDesign()
{
    PanelDesign d = emptyDesign("cntl", "CONTROL");
    // CNTL_PARAM_1 is the top row at y 12 + 15 × 24 = 372 and CNTL_PARAM_16 is the bottom row at
    // 12, with a 24-px pitch and a 21-px height.
    for (int j = 0; j < 16; ++j) d.controls.push_back({numbered("CNTL_PARAM_", j + 1), {288, 12 + (15 - j) * 24, 260, 21}});
    d.controls.insert(d.controls.end(), {{"CNTL_RESET_BTN", {12, 12, 264, 44}},
                                         {"CNTL_PAD", {12, 66, 264, 326}},
                                         {"CNTL_CHAN_TEXT", {300, 402, 248, 24}}});
    return d;
}

PanelDesign switcherDesign()
{
    PanelDesign d = emptyDesign("sw", "SWITCHER");
    d.controls = {{"SLIDER", {84, 25, 424, 18}},  {"BTN_A", {12, 14, 56, 40}},     {"BTN_B", {524, 14, 56, 40}},
                  {"PREV_A", {12, 66, 278, 172}}, {"PREV_B", {302, 66, 278, 172}}};
    return d;
}

PanelDesign bpmDesign()
{
    PanelDesign d = emptyDesign("bpm", "BPMCONTROL");
    d.controls = {{"BNTL_TEXT", {12, 84, 176, 44}}, {"BNTL_RESET_BTN", {136, 12, 52, 62}}, {"BNTL_PAD", {12, 12, 116, 62}}};
    return d;
}

PanelDesign terminalDesign()
{
    PanelDesign d = emptyDesign("term", "TERMINAL");
    d.controls = {{"TERM_TEXT", {12, 12, 368, 114}}};
    return d;
}

}  // namespace morux_assets

/*
 * Builds the control panel from cntl.lay, its sixteen parameter buttons and labels, the pad and
 * the reset button. Each frame takeFrame reads the selected track's effect for names and values
 * before anything is drawn. Presses arm parameters; while the pad is held each press, drag and
 * release sends the armed parameters' values from the pad's point, so sendArmed follows every pad
 * update.
 */
#include "control_panel.h"

#include <algorithm>
#include <cstdio>

#include "moruControllers.h"
#include "overlay.h"
#include "panel_parts.h"
#include "skins.h"
#include "track.h"

namespace morux {

namespace {

// Indices of cntl.lay's keys after CNTL_PARAM_1..16.
constexpr size_t kResetKey = 16;
constexpr size_t kPadKey = 17;
constexpr size_t kChannelTextKey = 18;

constexpr int kLabelColumns = 20;
constexpr int kLabelBytes = 128;

LayoutTable readLayout(const PixelRect &rect, const Skins &skins)
{
    std::vector<std::string> keys;
    appendNumberedKeys(keys, "CNTL_PARAM_", ControlPanel::kParams);
    keys.insert(keys.end(), {"CNTL_RESET_BTN", "CNTL_PAD", "CNTL_CHAN_TEXT"});
    LayoutTable layout(keys);
    layout.readFile(skins.path("cntl.lay"), RecordKind::Fractional, rect, LayoutEcho::RecordsAndFractions);
    return layout;
}

// Truncates: 0.5 gives 63, 1.0 gives 127.
int toController(float fraction) { return static_cast<int>(fraction * 127.0f); }

}  // namespace

ControlPanel::ControlPanel(const PixelRect &rect, Skins &skins, Track *const *tracks, moruEffect *effectSlots)
    : Panel(rect), layout_(readLayout(rect, skins)),
      paramButtons_(makeArray<kParams>(
          [&](int j) { return Button(layout_[static_cast<size_t>(j)].rect, false, skins.buttonFace()); })),
      pad_(layout_[kPadKey].rect, true, skins.customButtonFace("cntlpad.rgb")),
      resetButton_(layout_[kResetKey].rect, true, skins.customButtonFace("cntlreset.rgb")),
      paramLabels_(makeArray<kParams>([](int) { return TextPanel(kLabelColumns, 1); })),
      channelLabel_(kLabelColumns, 1), background_(skins.load("cntl.rgb")), tracks_(tracks),
      effectSlots_(effectSlots)
{
}

// The selected track picks its effect by index into the engine's slot table.
moruEffect &ControlPanel::selectedEffect() const { return effectSlots_[tracks_[selectedTrack_]->effectIndex()]; }

// A negative count gives 0 and a count of 20 gives 16, so loops never leave the arrays.
int ControlPanel::paramCount() const { return std::clamp(selectedEffect().getNumParams(), 0, kParams); }

bool ControlPanel::hiddenParam(int j) const { return selectedEffect().getParamName(j)[0] == '*'; }

void ControlPanel::takeFrame()
{
    moruEffect &effect = selectedEffect();
    char text[kLabelBytes];
    // All sixteen are labelled, whatever paramCount says, unless their name is hidden.
    for (int j = 0; j < kParams; ++j) {
        if (hiddenParam(j)) continue;
        const int value = effect.getParamVal(selectedTrack_, j) & 0xFF;
        std::snprintf(text, sizeof text, "%s   %d", effect.getParamName(j), value);
        paramLabels_[static_cast<size_t>(j)].pushLine(text);
    }
    std::snprintf(text, sizeof text, " %s   %d", "Channel", selectedTrack_);
    channelLabel_.pushLine(text);
}

void ControlPanel::draw()
{
    takeFrame();
    beginWithBackground(background_);
    pad_.draw();
    for (int j = 0; j < kParams; ++j) {
        if (hiddenParam(j)) continue;
        paramButtons_[static_cast<size_t>(j)].draw();
        drawTextIn(paramLabels_[static_cast<size_t>(j)], layout_[static_cast<size_t>(j)].rect);
    }
    resetButton_.draw();
    drawTextIn(channelLabel_, layout_[kChannelTextKey].rect);
    leaveOverlay();
    clearOutgoing();
}

void ControlPanel::sendArmed()
{
    const Button::Fraction at = pad_.pointerFraction();
    const int n = paramCount();
    // Parameters go in pairs, p on the pad's x and p + 1 on its y; with a count of 5 the pairs are
    // (0, 1) and (2, 3), and parameter 4 is not sent.
    for (int p = 0; p < n - 1; p += 2) {
        if (paramButtons_[static_cast<size_t>(p)].isOn())
            sendControlChange(selectedTrack_, MORU_CC_PARAM_FIRST + p, toController(at.x));
        if (paramButtons_[static_cast<size_t>(p + 1)].isOn())
            sendControlChange(selectedTrack_, MORU_CC_PARAM_FIRST + 1 + p, toController(at.y));
    }
}

// A press on the pad takes hold of it: until the release the drag moves the
// pad's point wherever the pointer goes, held at the pad's edges, and nothing
// else on the panel reacts to it.
void ControlPanel::mouse(int button, int state, int x, int y)
{
    // Only a press decides whether the pad is held, so a drag that leaves the pad stays with it.
    if (state == kPressed) padHeld_ = pad_.contains(x, y);
    if (padHeld_) {
        // The point is held at the pad's nearest edge, so values stay in 0..127.
        pad_.mouse(button, state, pad_.rect().nearestX(x), pad_.rect().nearestY(y));
        sendArmed();
        // The release still sends its values, then lets go.
        if (state != kPressed) padHeld_ = false;
        return;
    }
    if (!contains(x, y)) return;
    if (resetButton_.contains(x, y)) {
        resetButton_.mouse(button, state, x, y);
        // The value names the track whose effect is reset.
        if (state == kPressed) sendControlChange(MORU_SYSTEM_CHANNEL, MORU_CC_EFFECT_RESET, selectedTrack_);
    }
    const int n = paramCount();
    // Hidden parameters and those beyond paramCount are not toggled.
    for (int j = 0; j < n; ++j) {
        Button &param = paramButtons_[static_cast<size_t>(j)];
        if (!hiddenParam(j) && param.contains(x, y)) param.mouse(button, state, x, y);
    }
}

bool ControlPanel::learnTarget(int x, int y, int &channel, int &controller) const
{
    const int n = paramCount();
    for (int j = 0; j < n; ++j) {
        if (hiddenParam(j) || !paramButtons_[static_cast<size_t>(j)].contains(x, y)) continue;
        // The channel is the selected track's placeholder, so a learned controller follows
        // whichever track is selected.
        channel = MORU_LEARN_SELECTED_TRACK;
        controller = MORU_CC_PARAM_FIRST + j;
        return true;
    }
    return false;
}

void ControlPanel::motion(int x, int y)
{
    if (!padHeld_) return;
    pad_.motion(pad_.rect().nearestX(x), pad_.rect().nearestY(y));
    sendArmed();
}

std::unique_ptr<Panel> makeControlPanel(const PixelRect &rect, const PanelContext &context)
{
    return std::make_unique<ControlPanel>(rect, *context.skins, context.tracks, context.effectSlots);
}

}  // namespace morux

/*
 * Builds the tempo panel from bpm.lay and each frame fills its two labels, then draws the
 * background, the pad, the label or labels and the reset button inside one overlay. takeFrame must
 * run before the drawing, since draw decides from the source label whether to split the text
 * place. A press on the pad or the reset button sends one control change on the system channel;
 * releases send nothing.
 */
#include "bpm_panel.h"

#include <cstdio>

#include "engine_clock.h"
#include "moruControllers.h"
#include "overlay.h"
#include "panel_parts.h"
#include "skins.h"
#include "system_state.h"

namespace morux {

namespace {

// Indices of bpm.lay's keys.
constexpr size_t kTextKey = 0;
constexpr size_t kResetKey = 1;
constexpr size_t kPadKey = 2;

// The keys' order fixes the indices above: reordering this list without them would give the pad
// the reset button's place.
LayoutTable readLayout(const PixelRect &rect, const Skins &skins)
{
    LayoutTable layout({"BNTL_TEXT", "BNTL_RESET_BTN", "BNTL_PAD"});
    layout.readFile(skins.path("bpm.lay"), RecordKind::Fractional, rect, LayoutEcho::None);
    return layout;
}

}  // namespace

// layout_ is declared before pad_ and resetButton_, so it is read before their rects are taken
// from it.
BpmPanel::BpmPanel(const PixelRect &rect, Skins &skins, EngineClock *clock, SystemState *system)
    : Panel(rect), layout_(readLayout(rect, skins)),
      pad_(layout_[kPadKey].rect, true, skins.customButtonFace("bpmpad.rgb")),
      resetButton_(layout_[kResetKey].rect, true, skins.customButtonFace("bpmreset.rgb")), tempoLabel_(10, 1),
      sourceLabel_(10, 1), background_(skins.load("bpm.rgb")), clock_(clock), system_(system)
{
}

// Without a system state no taps are known, so the count is 0.
int BpmPanel::tapCount() const { return system_ ? system_->tap.count() : 0; }

void BpmPanel::takeFrame()
{
    char text[16];
    // The cast truncates: a tempo of 127.9 shows as "127".
    std::snprintf(text, sizeof text, "%d", static_cast<int>(clock_->bpm()));
    tempoLabel_.pushLine(text);
    // With no system state the source label is empty, which draw takes as "no source to show".
    if (system_) describeTempoSource(*system_, text, sizeof text);
    else text[0] = '\0';
    sourceLabel_.pushLine(text);
}

void BpmPanel::draw()
{
    takeFrame();
    beginWithBackground(background_);
    pad_.draw();
    const std::optional<PixelRect> &textRect = layout_[kTextKey].rect;
    if (sourceLabel_.line(0)[0] == '\0' || !textRect) {
        drawTextIn(tempoLabel_, textRect);
    } else {
        // The source takes the right half of the label's place.
        PixelRect left = *textRect;
        // A 101-pixel place gives the tempo 50 pixels and the source the other 51, so no column is
        // lost to rounding.
        left.width /= 2;
        PixelRect right = left;
        right.x += left.width;
        right.width = textRect->width - left.width;
        drawTextIn(tempoLabel_, left);
        drawTextIn(sourceLabel_, right);
    }
    resetButton_.draw();
    leaveOverlay();
    clearOutgoing();
}

void BpmPanel::mouse(int button, int state, int x, int y)
{
    if (!contains(x, y)) return;
    if (pad_.contains(x, y)) {
        pad_.mouse(button, state, x, y);
        // Only the press counts as a tap; the pad's release is still passed to it but sends
        // nothing.
        if (state == kPressed) sendControlChange(MORU_SYSTEM_CHANNEL, MORU_CC_TAP_TEMPO, 127);
    }
    if (resetButton_.contains(x, y)) {
        resetButton_.mouse(button, state, x, y);
        if (state == kPressed) sendControlChange(MORU_SYSTEM_CHANNEL, MORU_CC_TAP_CLEAR, 127);
    }
}

void BpmPanel::motion(int x, int y)
{
    if (contains(x, y)) pad_.motion(x, y);
}

std::unique_ptr<Panel> makeBpmPanel(const PixelRect &rect, const PanelContext &context)
{
    return std::make_unique<BpmPanel>(rect, *context.skins, context.clock, context.system);
}

}  // namespace morux

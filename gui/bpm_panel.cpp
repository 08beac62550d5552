#include "bpm_panel.h"

#include <cstdio>

#include "engine_clock.h"
#include "overlay.h"
#include "panel_parts.h"
#include "skins.h"

namespace morux {

namespace {

// Indices of bpm.lay's keys.
constexpr size_t kTextKey = 0;
constexpr size_t kResetKey = 1;
constexpr size_t kPadKey = 2;

// Four beats in s seconds are 240 / s beats per minute; a measurement of one
// second or less (240 or more) is taken as a mistap.
constexpr float kBeatsTimesSeconds = 240.0f;
constexpr float kShortestMeasurement = 1.0f;

LayoutTable readLayout(const PixelRect &rect, const Skins &skins)
{
    LayoutTable layout({"BNTL_TEXT", "BNTL_RESET_BTN", "BNTL_PAD"});
    layout.readFile(skins.path("bpm.lay"), RecordKind::Fractional, rect, LayoutEcho::None);
    return layout;
}

}  // namespace

BpmPanel::BpmPanel(const PixelRect &rect, Skins &skins, EngineClock *clock)
    : Panel(rect), layout_(readLayout(rect, skins)),
      pad_(layout_[kPadKey].rect, true, skins.customButtonFace("bpmpad.rgb")),
      resetButton_(layout_[kResetKey].rect, true, skins.customButtonFace("bpmreset.rgb")), tempoLabel_(10, 1),
      background_(skins.load("BPMBG", "bpm.rgb")), clock_(clock)
{
}

void BpmPanel::takeFrame()
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(clock_->bpm()));
    tempoLabel_.pushLine(text);
}

void BpmPanel::draw()
{
    takeFrame();
    beginWithBackground(background_);
    pad_.draw();
    drawTextIn(tempoLabel_, layout_[kTextKey].rect);
    resetButton_.draw();
    leaveOverlay();
}

void BpmPanel::tap()
{
    if (tapCount_ == 0) {
        clock_->restart();
        tapCount_ = 1;
    } else if (tapCount_ == kTapsPerMeasurement - 1) {
        const float seconds = clock_->secondsSinceStart();
        if (seconds > kShortestMeasurement) clock_->setBpmValue(kBeatsTimesSeconds / seconds);
        tapCount_ = 0;
    } else {
        ++tapCount_;
    }
}

void BpmPanel::mouse(int button, int state, int x, int y)
{
    if (!contains(x, y)) return;
    if (pad_.contains(x, y)) {
        pad_.mouse(button, state, x, y);
        if (state == kPressed) tap();
    }
    if (resetButton_.contains(x, y)) {
        resetButton_.mouse(button, state, x, y);
        tapCount_ = 0;
    }
}

void BpmPanel::motion(int x, int y)
{
    if (contains(x, y)) pad_.motion(x, y);
}

std::unique_ptr<Panel> makeBpmPanel(const PixelRect &rect, const PanelContext &context)
{
    return std::make_unique<BpmPanel>(rect, *context.skins, context.clock);
}

}  // namespace morux

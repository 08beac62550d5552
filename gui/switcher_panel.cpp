/*
 * Implements the crossfader panel. The constructor reads sw.lay as fractions of the panel
 * rectangle and builds the slider and the two preview buttons from it. draw first takes the routed
 * frame into the slider and buttons and only then paints, so what is shown follows routed state
 * rather than local presses. Pointer input only queues messages: crossfade on every track channel,
 * bus switches on the system channel.
 */
#include "switcher_panel.h"

#include "moruControllers.h"
#include "moruMidiEvents.h"
#include "overlay.h"
#include "panel_parts.h"
#include "skins.h"
#include "system_state.h"
#include "track_preview.h"

namespace morux {

namespace {

// Indices of sw.lay's keys.
constexpr size_t kSliderKey = 0;
constexpr size_t kButtonAKey = 1;
constexpr size_t kButtonBKey = 2;
constexpr size_t kPreviewAKey = 3;
constexpr size_t kPreviewBKey = 4;

LayoutTable readLayout(const PixelRect &rect, const Skins &skins)
{
    LayoutTable layout({"SLIDER", "BTN_A", "BTN_B", "PREV_A", "PREV_B"});
    layout.readFile(skins.path("sw.lay"), RecordKind::Fractional, rect, LayoutEcho::RecordsAndFractions);
    return layout;
}

}  // namespace

SwitcherPanel::SwitcherPanel(const PixelRect &rect, Skins &skins, Track *const *tracks, const SystemState *system)
    : Panel(rect), layout_(readLayout(rect, skins)), slider_(layout_[kSliderKey].rect, skins.sliderImage()),
      previewA_(layout_[kButtonAKey].rect, false, skins.buttonFace()),
      previewB_(layout_[kButtonBKey].rect, false, skins.buttonFace()),
      background_(skins.load("sw.rgb")), tracks_(tracks), system_(system)
{
    // Previews start on, and they stay that way when there is no SystemState to follow.
    previewA_.setOn(true);
    previewB_.setOn(true);
}

void SwitcherPanel::takeFrame()
{
    for (int i = 0; i < incomingCount_; ++i) {
        const int32_t message = incoming_[i];
        // The channel nibble is masked off, so a crossfade on any track counts; the last one in
        // the frame wins, and without one the previous value is kept.
        if ((moruMidiStatus(message) & 0xF0) == kControlChange && moruMidiData1(message) == MORU_CC_CROSSFADE)
            crossfade_ = static_cast<uint8_t>(moruMidiData2(message));
    }
    slider_.setValue(crossfade_);
    if (!system_) return;
    previewA_.setOn(system_->busShown[0]);
    previewB_.setOn(system_->busShown[1]);
}

const Button &SwitcherPanel::previewButton(Bus bus) const { return bus == Bus::A ? previewA_ : previewB_; }

void SwitcherPanel::drawBus(size_t previewKey, Bus bus)
{
    const LayoutEntry &preview = layout_[previewKey];
    if (!preview.found) return;
    const PixelRect area = fractionToPixels(rect(), preview.numbers);
    for (int i = 0; i < kTracks; ++i)
        drawBusPreview(*tracks_[i], area.x, area.y, area.width, area.height, bus);
}

void SwitcherPanel::draw()
{
    takeFrame();
    beginWithBackground(background_);
    slider_.draw();
    if (previewA_.isOn()) drawBus(kPreviewAKey, Bus::A);
    if (previewB_.isOn()) drawBus(kPreviewBKey, Bus::B);
    previewA_.draw();
    previewB_.draw();
    leaveOverlay();
    // Emptied at the end of each draw, so messages queued by input since the last collection are
    // sent once.
    clearOutgoing();
}

void SwitcherPanel::sendCrossfade()
{
    // Kept as crossfade_ as well, so the slider holds this value at the next draw unless a routed
    // crossfade replaces it.
    crossfade_ = static_cast<uint8_t>(slider_.value());
    for (int channel = 0; channel < kTracks; ++channel)
        sendControlChange(channel, MORU_CC_CROSSFADE, crossfade_);
}

// The crossfader's drag is its own from the press to the release, wherever
// the pointer goes (Slider holds it).
void SwitcherPanel::mouse(int button, int state, int x, int y)
{
    // Asked first and regardless of the panel rectangle, so a release outside the panel still ends
    // a drag and sends the final value.
    if (slider_.mouse(button, state, x, y)) sendCrossfade();
    if (!contains(x, y) || state != kPressed) return;
    // The switch is the routed state: a press asks for the opposite of what
    // the button shows, and the button follows once the message is routed.
    const struct {
        const Button &shown;
        int controller;
    } switches[] = {{previewA_, MORU_CC_BUS_A_SWITCH}, {previewB_, MORU_CC_BUS_B_SWITCH}};
    for (const auto &s : switches)
        if (s.shown.contains(x, y)) sendControlChange(MORU_SYSTEM_CHANNEL, s.controller, s.shown.isOn() ? 0 : 127);
}

void SwitcherPanel::motion(int x, int y)
{
    if (slider_.motion(x, y)) sendCrossfade();
}

std::unique_ptr<Panel> makeSwitcherPanel(const PixelRect &rect, const PanelContext &context)
{
    return std::make_unique<SwitcherPanel>(rect, *context.skins, context.tracks, context.system);
}

}  // namespace morux

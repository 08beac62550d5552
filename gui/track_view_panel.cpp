/*
 * Runs the track overview panel. Presses on slot buttons select a slot and start a drag, a release
 * over a track button assigns that slot to the track, and sliders report their values; each of
 * these goes out through sendControlChange. What the engine sends back is read in draw, whose
 * first step, takeFrame, moves incoming controllers and routed pages into the sliders, banks and
 * labels before anything is drawn. dragging_ and dragSource_ are the state that mouse and motion
 * share during a drag.
 */
#include "track_view_panel.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

#include "moruControllers.h"
#include "moruMidiEvents.h"
#include "overlay.h"
#include "panel_parts.h"
#include "skins.h"
#include "system_state.h"
#include "track_preview.h"

namespace morux {

namespace {

// Indices of tv.lay's keys.
constexpr int kTextureKeys = 0;   // TEX_1..TEX_8, then TBANK_0, TBANK_1
// 10 is the eight TEX keys plus the two TBANK keys ahead of it; 20, 36 = 20 + 16 and 52 = 36 + 16
// follow the order in which readLayout lists the keys, 68 keys in all.
constexpr int kEffectKeys = 10;   // EFF_1..EFF_8, then EBANK_0, EBANK_1
constexpr int kTrackKeys = 20;    // TR_VIEW_1..16
constexpr int kSideKeys = 36;     // TR_PAN_1..16
constexpr int kVolumeKeys = 52;   // TR_VOL_1..16

// dragSource: 0..7 a texture button, 10..17 an effect button.
constexpr int kTextureDragBase = 0;
// Effect drag sources start at 10, so dragSourceButton tests the effect range first, because every
// value from 10 up would also pass the texture test.
constexpr int kEffectDragBase = 10;
constexpr int kNoDragSource = -1;

constexpr int kLabelBytes = 128;

LayoutTable readLayout(const PixelRect &rect, const Skins &skins)
{
    std::vector<std::string> keys;
    appendNumberedKeys(keys, "TEX_", 8);
    keys.insert(keys.end(), {"TBANK_0", "TBANK_1"});
    appendNumberedKeys(keys, "EFF_", 8);
    keys.insert(keys.end(), {"EBANK_0", "EBANK_1"});
    appendNumberedKeys(keys, "TR_VIEW_", 16);
    appendNumberedKeys(keys, "TR_PAN_", 16);
    appendNumberedKeys(keys, "TR_VOL_", 16);
    LayoutTable layout(keys);
    layout.readFile(skins.path("tv.lay"), RecordKind::Fractional, rect, LayoutEcho::RecordsAndPixels);
    return layout;
}

}  // namespace

// Example slot 5: loaded and off gives "005" over the name, loaded and on gives "  5" over the
// name, and not loaded gives "  5" alone.
void fillTextureLabel(TextPanel &label, int slot, const char *loadedName, bool on)
{
    char number[kLabelBytes];
    std::snprintf(number, sizeof number, loadedName && !on ? "%03d" : "%3d", slot);
    label.clear();
    label.pushLine(number);
    if (loadedName) label.pushLine(loadedName);
}

// Example slot 12, loaded: off gives "012 " and the name on one row; on gives " 12" on the first
// row and the name on a second. Not loaded gives " 12" alone.
void fillEffectLabel(TextPanel &label, int slot, const char *loadedName, bool on)
{
    char text[kLabelBytes];
    if (loadedName && !on)
        std::snprintf(text, sizeof text, "%03d %s", slot, loadedName);
    else
        std::snprintf(text, sizeof text, "%3d", slot);
    label.clear();
    label.pushLine(text);
    if (loadedName && on) label.pushLine(loadedName);
}

// Buttons take keys firstKey to firstKey + 7, bank down takes firstKey + 8 and bank up firstKey +
// 9; labels are 12 wide with labelRows rows (two for textures, one for effects).
TrackViewPanel::SlotGroup::SlotGroup(const LayoutTable &layout, int firstKey, Skins &skins, const char *downFace,
                                     const char *upFace, int labelRows)
    : buttons(makeArray<kSlotButtons>(
          [&](int i) { return Button(layout[static_cast<size_t>(firstKey + i)].rect, true, skins.buttonFace()); })),
      bankDown(layout[static_cast<size_t>(firstKey + kSlotButtons)].rect, true, skins.customButtonFace(downFace)),
      bankUp(layout[static_cast<size_t>(firstKey + kSlotButtons + 1)].rect, true, skins.customButtonFace(upFace)),
      labels(makeArray<kSlotButtons>([&](int) { return TextPanel(12, labelRows); }))
{
}

// Members are initialized in declaration order, so layout_ is read before any group or slider
// takes its rectangle from it.
TrackViewPanel::TrackViewPanel(const PixelRect &rect, Skins &skins, Track *const *tracks,
                               TextureSlot *textureSlots, moruEffect *effectSlots, const SystemState *system)
    : Panel(rect), layout_(readLayout(rect, skins)),
      effects_(layout_, kEffectKeys, skins, "ebankl.rgb", "ebankr.rgb", 1),
      textures_(layout_, kTextureKeys, skins, "tbankl.rgb", "tbankr.rgb", 2),
      trackButtons_(makeArray<kTracks>(
          [&](int i) { return Button(layout_[static_cast<size_t>(kTrackKeys + i)].rect, true, skins.buttonFace()); })),
      volumeSliders_(makeArray<kTracks>(
          [&](int i) { return Slider(layout_[static_cast<size_t>(kVolumeKeys + i)].rect, skins.sliderImage()); })),
      sideSliders_(makeArray<kTracks>(
          [&](int i) { return Slider(layout_[static_cast<size_t>(kSideKeys + i)].rect, skins.sliderImage()); })),
      background_(skins.load("tv.rgb")), dragSource_(kNoDragSource), tracks_(tracks),
      textureSlots_(textureSlots), effectSlots_(effectSlots), system_(system)
{
    // The first texture button starts on, which gives its label the "%3d" form and draws it among
    // the on buttons, above the rest.
    textures_.buttons[0].setOn(true);
}

const char *TrackViewPanel::textureNameIfLoaded(int slot) const
{
    const TextureSlot &texture = textureSlots_[slot];
    return texture.valid() ? texture.name() : nullptr;
}

const char *TrackViewPanel::effectNameIfLoaded(int slot) const
{
    const moruEffect &effect = effectSlots_[slot];
    return effect.loaded() ? effect.name() : nullptr;
}

Button *TrackViewPanel::dragSourceButton()
{
    if (dragSource_ >= kEffectDragBase) return &effects_.buttons[static_cast<size_t>(dragSource_ - kEffectDragBase)];
    if (dragSource_ >= kTextureDragBase) return &textures_.buttons[static_cast<size_t>(dragSource_)];
    // -1, meaning no drag has begun, fails both tests and gives null.
    return nullptr;
}

void TrackViewPanel::takeFrame()
{
    for (int i = 0; i < incomingCount_; ++i) {
        const int32_t message = incoming_[i];
        // The status's high nibble picks control changes; its low nibble is the channel 0..15,
        // which indexes the 16-entry volume and side arrays directly.
        if ((moruMidiStatus(message) & 0xF0) != kControlChange) continue;
        const auto channel = static_cast<size_t>(moruMidiStatus(message) & 0x0F);
        const int controller = moruMidiData1(message);
        const auto value = static_cast<uint8_t>(moruMidiData2(message));
        if (controller == MORU_CC_VOLUME) volumes_[channel] = value;
        if (controller == MORU_CC_SIDE) sides_[channel] = value;
    }
    // Without routed state the banks keep whatever the bank buttons set locally in pressOrRelease.
    if (system_) {
        textures_.bank = system_->texturePage;
        effects_.bank = system_->effectPage;
    }
    for (size_t i = 0; i < kTracks; ++i) {
        sideSliders_[i].setValue(sides_[i]);
        volumeSliders_[i].setValue(volumes_[i]);
    }
    // Labels are rebuilt every frame from the slot tables, so a slot that is loaded or renamed
    // between frames shows at once.
    for (int i = 0; i < kSlotButtons; ++i) {
        const auto at = static_cast<size_t>(i);
        fillTextureLabel(textures_.labels[at], textures_.slot(i), textureNameIfLoaded(textures_.slot(i)),
                         textures_.buttons[at].isOn());
        fillEffectLabel(effects_.labels[at], effects_.slot(i), effectNameIfLoaded(effects_.slot(i)),
                        effects_.buttons[at].isOn());
    }
}

// A slot that is not loaded shows the button's plain face, so no stale texture shows through.
void TrackViewPanel::drawTextureButton(int i) const
{
    const Button &button = textures_.buttons[static_cast<size_t>(i)];
    if (!button.present()) return;
    const TextureSlot &texture = textureSlots_[textures_.slot(i)];
    if (texture.valid())
        button.drawWithTexture(&texture);
    else
        button.draw();
    // The label area keeps the button's origin and 2/5 of its height: a 50 px button gives 20 px.
    PixelRect lowerPart = button.drawRect();
    lowerPart.height = lowerPart.height * 2 / 5;
    drawTextIn(textures_.labels[static_cast<size_t>(i)], lowerPart);
}

void TrackViewPanel::drawEffectButton(int i) const
{
    const Button &button = effects_.buttons[static_cast<size_t>(i)];
    if (!button.present()) return;
    button.draw();
    drawTextIn(effects_.labels[static_cast<size_t>(i)], button.drawRect());
}

void TrackViewPanel::draw()
{
    // takeFrame runs first so the sliders, banks and labels drawn below reflect this frame's
    // messages.
    takeFrame();
    beginWithBackground(background_);
    for (size_t i = 0; i < kTracks; ++i) {
        if (const std::optional<PixelRect> &view = layout_[kTrackKeys + i].rect)
            drawTrackPreview(*tracks_[i], view->x, view->y, view->width, view->height);
        sideSliders_[i].draw();
        volumeSliders_[i].draw();
        // A fading track also shows its fade target as a marker on its volume slider.
        if (tracks_[i]->fadeTarget() != Track::kNoFade) volumeSliders_[i].drawMarker(tracks_[i]->fadeTarget());
    }
    // Buttons that are on come last, so a dragged button passes over everything else.
    for (int i = 0; i < kSlotButtons; ++i)
        if (!textures_.buttons[static_cast<size_t>(i)].isOn()) drawTextureButton(i);
    for (int i = 0; i < kSlotButtons; ++i)
        if (!effects_.buttons[static_cast<size_t>(i)].isOn()) drawEffectButton(i);
    effects_.bankDown.draw();
    effects_.bankUp.draw();
    textures_.bankDown.draw();
    textures_.bankUp.draw();
    for (int i = 0; i < kSlotButtons; ++i)
        if (textures_.buttons[static_cast<size_t>(i)].isOn()) drawTextureButton(i);
    for (int i = 0; i < kSlotButtons; ++i)
        if (effects_.buttons[static_cast<size_t>(i)].isOn()) drawEffectButton(i);
    leaveOverlay();
    clearOutgoing();
}

void TrackViewPanel::pressOrRelease(SlotGroup &group, int dragBase, int pageController, bool stopAtHit, int button,
                                    int state, int x, int y)
{
    // Every slot button sees the event, hit or not, so each can follow the press; only those
    // containing the point act on it.
    for (int i = 0; i < kSlotButtons; ++i) {
        Button &slotButton = group.buttons[static_cast<size_t>(i)];
        slotButton.mouse(button, state, x, y);
        if (!slotButton.contains(x, y)) continue;
        if (state == kPressed) {
            group.selected = group.slot(i);
            dragSource_ = dragBase + i;
            dragging_ = true;
            // The effect group stops at its first hit. The texture group goes on, so among
            // overlapping texture buttons the last one hit sets dragSource_ and selected.
            if (stopAtHit) break;
        } else {
            slotButton.snapBack();
            dragging_ = false;
        }
    }
    Button *const bankButtons[] = {&group.bankDown, &group.bankUp};
    for (int i = 0; i < 2; ++i) {
        Button &bankButton = *bankButtons[i];
        if (!bankButton.contains(x, y)) continue;
        bankButton.mouse(button, state, x, y);
        if (state == kPressed) {
            // The page changes once the message is routed (takeFrame); a
            // panel without the routed state steps its own.
            const int page = std::clamp(group.bank - 1 + 2 * i, 0, kBanks - 1);
            sendControlChange(MORU_SYSTEM_CHANNEL, pageController, page);
            if (!system_) group.bank = page;
            break;
        }
    }
}

int TrackViewPanel::selectedTrack() const
{
    for (int t = 0; t < kTracks; ++t)
        if (tracks_[t]->selected()) return t;
    // Returns 0 when no track has its mark, the same as when track 0 has it.
    return 0;
}

void TrackViewPanel::pressOrReleaseTracks(int state, int x, int y)
{
    for (int i = 0; i < kTracks; ++i) {
        if (!trackButtons_[static_cast<size_t>(i)].contains(x, y)) continue;
        if (state == kPressed) {
            // A press only sends the selection message; nothing local changes here.
            sendControlChange(MORU_SYSTEM_CHANNEL, MORU_CC_SELECT_TRACK, i);
        } else if (dragging_) {
            if (dragSource_ >= kEffectDragBase) {
                dragSourceButton()->snapBack();
                // & 0xFF keeps the value within a byte; slots run 0..127 across 16 banks of 8.
                sendControlChange(i, MORU_CC_EFFECT, effects_.selected & 0xFF);
            } else if (dragSource_ >= kTextureDragBase) {
                dragSourceButton()->snapBack();
                sendControlChange(i, MORU_CC_TEXTURE, textures_.selected & 0xFF);
            }
            dragging_ = false;
        }
    }
}

bool TrackViewPanel::learnTarget(int x, int y, int &channel, int &controller) const
{
    // Each track's volume slider is tested before its side slider. channel and controller are
    // written only on a hit and stay untouched when nothing contains the point.
    for (int i = 0; i < kTracks; ++i) {
        for (const auto &[sliders, number] : {std::pair{&volumeSliders_, MORU_CC_VOLUME},
                                              std::pair{&sideSliders_, MORU_CC_SIDE}}) {
            if (!(*sliders)[static_cast<size_t>(i)].contains(x, y)) continue;
            channel = i;
            controller = number;
            return true;
        }
    }
    return false;
}

// A drag belongs to the one slider its press took hold of (the first hit,
// should two share an edge): no other slider or track reacts until the release.
void TrackViewPanel::followSliders(bool motion, int button, int state, int x, int y)
{
    const struct {
        std::array<Slider, kTracks> &sliders;
        int controller;
    } groups[] = {{volumeSliders_, MORU_CC_VOLUME}, {sideSliders_, MORU_CC_SIDE}};
    // Once a press is taken, every later slider in the walk is let go, so only one slider holds
    // the drag.
    bool taken = false;
    for (const auto &group : groups)
        for (int i = 0; i < kTracks; ++i) {
            Slider &slider = group.sliders[static_cast<size_t>(i)];
            if (taken) {
                slider.letGo();
                continue;
            }
            // Motion goes to each slider's motion call and a press or release to its mouse call; a
            // true result means the slider took the event and its value is sent.
            if (motion ? slider.motion(x, y) : slider.mouse(button, state, x, y)) {
                // Taking the volume of a fading track ends its fade first, so the hand wins.
                if (!motion && state == kPressed && group.controller == MORU_CC_VOLUME &&
                    tracks_[i]->fadeTarget() != Track::kNoFade)
                    sendControlChange(i, MORU_CC_STOP_TRANSITIONS, 127);
                sendControlChange(i, group.controller, slider.value());
                // Only a press makes the rest let go; a release or a motion leaves later sliders
                // free to report as well.
                taken = !motion && state == kPressed;
            }
        }
}

void TrackViewPanel::mouse(int button, int state, int x, int y)
{
    // A press clears any drag left from before, so the calls below decide afresh whether this
    // press starts one.
    if (state == kPressed) dragging_ = false;
    if (contains(x, y)) {
        // Effects go before textures, so where both contain the point, the texture group's writes
        // to dragSource_ and selected win.
        pressOrRelease(effects_, kEffectDragBase, MORU_CC_EFFECT_PAGE, true, button, state, x, y);
        pressOrRelease(textures_, kTextureDragBase, MORU_CC_TEXTURE_PAGE, false, button, state, x, y);
        pressOrReleaseTracks(state, x, y);
    }
    // Every release returns the last dragged button to its place, wherever the pointer is.
    if (state == kReleased)
        if (Button *source = dragSourceButton()) source->snapBack();
    // Sliders hear the event only when no drag is in progress once the buttons have had it.
    if (!dragging_) followSliders(false, button, state, x, y);
}

void TrackViewPanel::motion(int x, int y)
{
    if (dragging_) {
        // The dragged button follows the pointer, offset by one pixel, while the pointer is inside
        // the panel; outside, the button stays where it was last moved.
        if (Button *source = dragSourceButton(); source && contains(x, y)) source->moveTo(x - 1, y - 1);
        return;
    }
    // Without a drag, motion goes to the sliders; button and state are not used for motion, so
    // zeros are passed.
    followSliders(true, 0, 0, x, y);
}

std::unique_ptr<Panel> makeTrackViewPanel(const PixelRect &rect, const PanelContext &context)
{
    return std::make_unique<TrackViewPanel>(rect, *context.skins, context.tracks, context.textureSlots,
                                            context.effectSlots, context.system);
}

}  // namespace morux

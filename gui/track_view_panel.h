// The overview of the 16 tracks: a preview with volume and side sliders per
// track, eight texture and eight effect slots at a time chosen by bank
// buttons, and drag and drop of a slot onto a track's preview to assign it.
// Every change but the selected-track mark goes out as a control change.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "button.h"
#include "layout_file.h"
#include "panel.h"
#include "slider.h"
#include "text_panel.h"

namespace morux {

// A texture button's label: the slot number on the upper row ("%03d" while the
// button is off, "%3d" while it is on) over the slot's name; "%3d" alone for a
// slot that is not loaded (loadedName null).
void fillTextureLabel(TextPanel &label, int slot, const char *loadedName, bool on);
// An effect button's one-row label: "%03d %s" while off, the name alone while
// on; "%3d" alone for a slot that is not loaded (loadedName null).
void fillEffectLabel(TextPanel &label, int slot, const char *loadedName, bool on);

class TrackViewPanel : public Panel {
public:
    static constexpr int kTracks = 16;
    static constexpr int kSlotButtons = 8;
    static constexpr int kBanks = 16;

    // Reads tv.lay and the skins; the tables are the engine's (16 tracks, 128
    // texture slots, 128 effect slots), not owned.
    // system (not owned; null: the first pages) holds the pages shown.
    TrackViewPanel(const PixelRect &rect, Skins &skins, Track *const *tracks, TextureSlot *textureSlots,
                   moruEffect *effectSlots, const SystemState *system);

    void draw() override;
    void mouse(int button, int state, int x, int y) override;
    bool learnTarget(int x, int y, int &channel, int &controller) const override;
    void motion(int x, int y) override;
    // The track whose selected mark is on (the mark is the one record of the
    // selection: a click here and controller MORU_CC_SELECT_TRACK both set it).
    int selectedTrack() const override;

    // The GL-free half of draw: the incoming controllers 7 and 10 into the
    // sliders, the routed pages, and the slot labels for the current banks
    // and button states.
    void takeFrame();

    const LayoutTable &layout() const { return layout_; }
    int textureBank() const { return textures_.bank; }
    int effectBank() const { return effects_.bank; }
    int selectedTexture() const { return textures_.selected; }
    int selectedEffect() const { return effects_.selected; }
    bool dragging() const { return dragging_; }
    const Button &textureButton(int i) const { return textures_.buttons[static_cast<size_t>(i)]; }
    const Button &effectButton(int i) const { return effects_.buttons[static_cast<size_t>(i)]; }
    const TextPanel &textureLabel(int i) const { return textures_.labels[static_cast<size_t>(i)]; }
    const TextPanel &effectLabel(int i) const { return effects_.labels[static_cast<size_t>(i)]; }
    const Slider &volumeSlider(int track) const { return volumeSliders_[static_cast<size_t>(track)]; }
    const Slider &sideSlider(int track) const { return sideSliders_[static_cast<size_t>(track)]; }

private:
    // Eight slot buttons with their labels and the two bank buttons, showing
    // slots bank x 8 to bank x 8 + 7.
    struct SlotGroup {
        // firstKey: the layout index of the group's first button; its bank
        // buttons follow the eight buttons' keys.
        SlotGroup(const LayoutTable &layout, int firstKey, Skins &skins, const char *downFace,
                  const char *upFace, int labelRows);
        int slot(int i) const { return i + bank * kSlotButtons; }

        std::array<Button, kSlotButtons> buttons;
        Button bankDown, bankUp;
        std::array<TextPanel, kSlotButtons> labels;
        int bank = 0;
        int selected = 0;  // slot of the button pressed last
    };

    // A press or release on a group's buttons and bank buttons; dragBase
    // names the group in dragSource, pageController its bank buttons' message.
    void pressOrRelease(SlotGroup &group, int dragBase, int pageController, bool stopAtHit, int button, int state,
                        int x, int y);
    void pressOrReleaseTracks(int state, int x, int y);
    Button *dragSourceButton();
    // The volume, then the side sliders containing the point follow it and send their values.
    void followSliders(bool motion, int button, int state, int x, int y);
    const char *textureNameIfLoaded(int slot) const;
    const char *effectNameIfLoaded(int slot) const;
    void drawTextureButton(int i) const;
    void drawEffectButton(int i) const;

    // Members that load skins are declared in the order the skins are read.
    LayoutTable layout_;
    SlotGroup effects_;
    SlotGroup textures_;
    std::array<Button, kTracks> trackButtons_;
    std::array<Slider, kTracks> volumeSliders_;
    std::array<Slider, kTracks> sideSliders_;
    const ImageTexture *background_;

    std::array<uint8_t, kTracks> volumes_{};
    std::array<uint8_t, kTracks> sides_{};
    bool dragging_ = false;
    int dragSource_;
    Track *const *tracks_;
    TextureSlot *textureSlots_;
    moruEffect *effectSlots_;
    const SystemState *system_;
};

std::unique_ptr<Panel> makeTrackViewPanel(const PixelRect &rect, const PanelContext &context);

}  // namespace morux

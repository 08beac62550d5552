// The operator GUI as one object: places its panels from gui%dx%d.lay, reads
// the button colours, collects the panels' control changes for the frame,
// hands the routed frame back to them, draws them and routes the mouse.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "layout_file.h"
#include "moruMidiEvents.h"
#include "panel.h"
#include "skins.h"
#include "surface_hooks.h"

namespace morux {

class ControlSurface : public SurfaceHooks {
public:
    static constexpr int kTrackCount = 16;

    // x, y: the window origin (kept, not used); width, height: the screen,
    // which chooses gui%dx%d.lay. The tables are the engine's, not owned.
    ControlSurface(int x, int y, int width, int height, TextPanel *console, EngineClock *clock,
                   Track *const *tracks, TextureSlot *textureSlots, moruEffect *effectSlots,
                   SystemState *system = nullptr);

    // The screen has no layout of its own: load reads gui%dx%d.lay of this
    // size instead and scales its rectangles to the screen.
    void deriveFrom(int layoutWidth, int layoutHeight);
    // Reads gui%dx%d.lay and btncol.lay from the resource folder and builds
    // the panels that have a rectangle, loading skins through the image
    // reader library at decoderPath.
    void load(const std::string &resourceFolder, const std::string &decoderPath,
              const PanelBuilders &builders = defaultPanelBuilders());

    // The messages the track view, control panel, switcher and tempo panel
    // produced since the last frame, in that order, then MIDI learn's arming,
    // appended to out while it has room (at most 1024 in all).
    void collectEvents(MidiEventList &out) override;
    // Keeps (at most the first 1024 of) the frame's routed events for the next draw.
    void receiveEvents(const MidiEventList &frame) override;
    void draw() override;
    // The right button is MIDI learn's: a press on a slider or a parameter
    // button arms it, the next press cancels (or re-arms on another control).
    void mouse(int button, int state, int x, int y) override;
    void motion(int x, int y) override;
    // Keys have no effect on the control surface.
    void key(unsigned char key, int x, int y) override {}

    // The program's surface for the engine (SurfaceFactory): built from the
    // tables, derived from the layout size, loaded from the resource folder.
    static std::unique_ptr<SurfaceHooks> make(const SurfaceTables &tables);

    static std::string placementFileName(int width, int height);
    Panel *panel(PanelKind kind) const { return panels_[static_cast<size_t>(kind)].get(); }
    int selectedTrack() const { return selectedTrack_; }
    const float *onColour() const { return onColour_; }
    const float *offColour() const { return offColour_; }
    int eventCount() const { return eventCount_; }
    bool learnArmed() const { return learnArmed_; }

private:
    void readColours(const std::string &path);
    void giveTracksColours();
    void learnGesture(int x, int y);

    int x_, y_, width_, height_;
    int layoutWidth_, layoutHeight_;
    int selectedTrack_ = 0;
    float onColour_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float offColour_[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    std::array<int32_t, MORU_MAX_EVENTS> events_{};
    int eventCount_ = 0;
    // Arming and cancelling messages for the next collection.
    EventList learnEvents_;
    bool learnArmed_ = false;
    int learnChannel_ = -1, learnController_ = -1;
    TextPanel *console_;
    EngineClock *clock_;
    Track *const *tracks_;
    TextureSlot *textureSlots_;
    moruEffect *effectSlots_;
    SystemState *system_;
    std::unique_ptr<Skins> skins_;
    std::array<std::unique_ptr<Panel>, kPanelKinds> panels_;
};

}  // namespace morux

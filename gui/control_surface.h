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

namespace morux {

class ControlSurface {
public:
    static constexpr int kTrackCount = 16;

    // x, y: the window origin (kept, not used); width, height: the screen,
    // which chooses gui%dx%d.lay. The tables are the engine's, not owned.
    ControlSurface(int x, int y, int width, int height, TextPanel *console, EngineClock *clock,
                   Track *const *tracks, TextureSlot *textureSlots, moruEffect *effectSlots,
                   SystemState *system = nullptr);

    // Reads gui%dx%d.lay and btncol.lay from the resource folder and builds
    // the panels that have a rectangle, loading skins through the image
    // reader library at decoderPath.
    void load(const std::string &resourceFolder, const std::string &decoderPath,
              const PanelBuilders &builders = defaultPanelBuilders());

    // The messages the track view, control panel, switcher and tempo panel
    // produced since the last frame, in that order, appended to out while it
    // has room (at most 1024 in all).
    void collectEvents(MidiEventList &out);
    // Keeps (at most the first 1024 of) the frame's routed events for the next draw.
    void receiveEvents(const MidiEventList &frame);
    void draw();
    void mouse(int button, int state, int x, int y);
    void motion(int x, int y);
    // Keys have no effect on the control surface.
    void key(unsigned char key, int x, int y) {}

    static std::string placementFileName(int width, int height);
    Panel *panel(PanelKind kind) const { return panels_[static_cast<size_t>(kind)].get(); }
    int selectedTrack() const { return selectedTrack_; }
    const float *onColour() const { return onColour_; }
    const float *offColour() const { return offColour_; }
    int eventCount() const { return eventCount_; }

private:
    void readColours(const std::string &path);
    void giveTracksColours();

    int x_, y_, width_, height_;
    int selectedTrack_ = 0;
    float onColour_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float offColour_[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    std::array<int32_t, MORU_MAX_EVENTS> events_{};
    int eventCount_ = 0;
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

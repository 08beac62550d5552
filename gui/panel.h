// What every panel of the control surface has: its rectangle from
// gui%dx%d.lay, a view of the frame's events (set by the root before the
// panel draws), and an outgoing list of control changes that the root
// collects each frame and the panel empties at the end of its draw.
#pragma once

#include <cstdint>
#include <memory>

#include "event_list.h"
#include "layout_file.h"

namespace morux {

class EngineClock;
struct SystemState;
class Skins;
class TextPanel;
class ImageTexture;
class TextureSlot;
class Track;
class moruEffect;

constexpr int kControlChange = 0xB0;

// status | channel in the low byte, data 1 in the next, data 2 in the third.
int32_t packMessage(int status, int channel, int data1, int data2);

// Everything the root hands to the panels it builds. The tables are the
// engine's (16 tracks, 128 texture slots, 128 effect slots); none is owned.
struct PanelContext {
    Skins *skins = nullptr;
    Track *const *tracks = nullptr;
    TextureSlot *textureSlots = nullptr;
    moruEffect *effectSlots = nullptr;
    EngineClock *clock = nullptr;
    TextPanel *console = nullptr;
    SystemState *system = nullptr;  // what the system controllers set (tap, tempo source)
};

class Panel {
public:
    explicit Panel(const PixelRect &rect) : rect_(rect) {}
    virtual ~Panel() = default;
    Panel(const Panel &) = delete;
    Panel &operator=(const Panel &) = delete;

    const PixelRect &rect() const { return rect_; }
    // The panel rectangle, edges included.
    bool contains(int px, int py) const { return rect_.contains(px, py); }

    // The frame's routed events, valid until the end of the next draw.
    void setIncoming(const int32_t *events, int count)
    {
        incoming_ = events;
        incomingCount_ = count;
    }
    const EventList &outgoing() const { return outgoing_; }

    // Draws the panel; a panel that produces messages empties its outgoing list at the end.
    virtual void draw() = 0;
    // Window coordinates; state 0 pressed, 1 released. Each panel decides by its own rectangle or widgets.
    virtual void mouse(int button, int state, int x, int y) {}
    virtual void motion(int x, int y) {}
    // The track chosen in the track view (read by the root at every collection)
    // and handed to the control panel before it draws.
    virtual int selectedTrack() const { return 0; }
    virtual void setSelectedTrack(int track) {}
    // MIDI learn: the control at window point (x, y) as the channel (or
    // MORU_LEARN_SELECTED_TRACK) and controller it sends; false where there is none.
    virtual bool learnTarget(int x, int y, int &channel, int &controller) const { return false; }

protected:
    // A control change on a track's channel; dropped when the list holds 1024 already.
    void sendControlChange(int channel, int controller, int value)
    {
        outgoing_.push(packMessage(kControlChange, channel, controller, value));
    }
    void clearOutgoing() { outgoing_.clear(); }
    // enterOverlay, then the background skin stretched over the panel
    // rectangle in white; the caller ends with leaveOverlay.
    void beginWithBackground(const ImageTexture *background) const;

    const int32_t *incoming_ = nullptr;
    int incomingCount_ = 0;

private:
    PixelRect rect_;
    EventList outgoing_;
};

// The five panels, in the order the root draws them.
enum class PanelKind { TrackView, Control, Switcher, Bpm, Terminal };
constexpr int kPanelKinds = 5;

// Builds one panel (reading its layout file and skins); null leaves the panel out.
using PanelBuilder = std::unique_ptr<Panel> (*)(const PixelRect &rect, const PanelContext &context);
struct PanelBuilders {
    PanelBuilder byKind[kPanelKinds] = {};
};
// The builders of the panels this program has.
PanelBuilders defaultPanelBuilders();

}  // namespace morux

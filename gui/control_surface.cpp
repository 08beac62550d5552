/*
 * Builds the operator GUI's panels from a placement table and passes each engine frame through
 * them. make constructs the surface, records the layout size, then load reads gui%dx%d.lay and
 * btncol.lay, creates the skins and calls each panel builder with one shared context. Each frame,
 * collectEvents gathers the panels' outgoing messages and MIDI learn's into events_, receiveEvents
 * replaces them with the routed frame, and draw hands that frame to every panel and then empties
 * it. Right-button presses drive MIDI learn, whose armed state and target persist across frames.
 */
#include "control_surface.h"

#include <algorithm>
#include <cstdio>

#include "moruControllers.h"
#include "path_join.h"
#include "track.h"

namespace morux {

namespace {

// The keys of gui%dx%d.lay in table order; SELECT and IMGCNTL are read and
// echoed but place nothing.
const std::vector<std::string> kPlacementKeys = {"SWITCHER", "SELECT",   "TRACKVIEW", "CONTROL",
                                                 "BPMCONTROL", "TERMINAL", "IMGCNTL"};

struct PanelPlacement {
    PanelKind kind;
    const char *key;
};
// Built in this order, so the console shows the panels' lines in it.
constexpr PanelPlacement kBuildOrder[] = {{PanelKind::TrackView, "TRACKVIEW"},
                                          {PanelKind::Control, "CONTROL"},
                                          {PanelKind::Switcher, "SWITCHER"},
                                          {PanelKind::Bpm, "BPMCONTROL"},
                                          {PanelKind::Terminal, "TERMINAL"}};

// GLUT's right button and pressed state.
constexpr int kRightButton = 2;
// Compared with mouse's state argument; any other right-button state, such as the release, is
// swallowed without learning.
constexpr int kPressed = 0;

// The panels asked for outgoing messages, in this order, which fixes the order of their messages
// in the collected frame; the terminal is not among them.
constexpr PanelKind kProducers[] = {PanelKind::TrackView, PanelKind::Control, PanelKind::Switcher, PanelKind::Bpm};
// The panels given mouse and motion input and asked for a learn target, in this order.
constexpr PanelKind kInputTakers[] = {PanelKind::TrackView, PanelKind::Control, PanelKind::Switcher,
                                      PanelKind::Bpm};

}  // namespace

// The layout size starts equal to the screen, so load reads the screen's own file and does not
// scale unless deriveFrom changes it.
ControlSurface::ControlSurface(int x, int y, int width, int height, TextPanel *console, EngineClock *clock,
                               Track *const *tracks, TextureSlot *textureSlots,
                               moruEffect *effectSlots, SystemState *system)
    : x_(x), y_(y), width_(width), height_(height), layoutWidth_(width), layoutHeight_(height), console_(console),
      clock_(clock), tracks_(tracks), textureSlots_(textureSlots), effectSlots_(effectSlots), system_(system)
{
}

std::unique_ptr<SurfaceHooks> ControlSurface::make(const SurfaceTables &t)
{
    auto surface = std::make_unique<ControlSurface>(t.x, t.y, t.width, t.height, t.console, t.clock, t.tracks,
                                                    t.textureSlots, t.effectSlots, t.system);
    // Must run before load, which compares the layout size with the screen to decide whether to
    // scale.
    surface->deriveFrom(t.layoutWidth, t.layoutHeight);
    surface->load(t.resourceFolder, t.decoderPath);
    return surface;
}

std::string ControlSurface::placementFileName(int width, int height)
{
    char name[64];
    // For example 1024 by 768 gives "gui1024x768.lay"; snprintf truncates rather than writing past
    // the 64-byte buffer.
    std::snprintf(name, sizeof name, "gui%dx%d.lay", width, height);
    return name;
}

void ControlSurface::readColours(const std::string &path)
{
    LayoutTable colours({"ONCOLOR", "OFFCOLOR"});
    // A key the file lacks leaves its entry unfound, so that colour keeps its default.
    colours.readFile(path, RecordKind::Colour, PixelRect{}, LayoutEcho::None);
    if (colours[0].found) std::copy(colours[0].numbers, colours[0].numbers + 4, onColour_);
    if (colours[1].found) std::copy(colours[1].numbers, colours[1].numbers + 4, offColour_);
}

void ControlSurface::giveTracksColours()
{
    if (!tracks_) return;
    // Expects kTrackCount usable track pointers whenever the table is non-null.
    for (int i = 0; i < kTrackCount; ++i) tracks_[i]->setColours(onColour_, offColour_);
}

void ControlSurface::deriveFrom(int layoutWidth, int layoutHeight)
{
    layoutWidth_ = layoutWidth;
    layoutHeight_ = layoutHeight;
}

void ControlSurface::load(const std::string &resourceFolder, const std::string &decoderPath,
                          const PanelBuilders &builders)
{
    // Derived means another size's file is read; its rectangles are then scaled and printed here,
    // instead of being echoed by the reader.
    const bool derived = layoutWidth_ != width_ || layoutHeight_ != height_;
    LayoutTable placement(kPlacementKeys);
    placement.readFile(pathJoin(resourceFolder, placementFileName(layoutWidth_, layoutHeight_)), RecordKind::Absolute,
                       PixelRect{}, derived ? LayoutEcho::None : LayoutEcho::MatchedPixels);
    readColours(pathJoin(resourceFolder, "btncol.lay"));

    // Created before any panel, since every panel gets a raw pointer to the skins through the
    // context.
    skins_ = std::make_unique<Skins>(resourceFolder, decoderPath);
    const PanelContext context{skins_.get(), tracks_, textureSlots_, effectSlots_, clock_, console_, system_};
    for (const PanelPlacement &place : kBuildOrder) {
        // Every key in kBuildOrder is also in kPlacementKeys, so find has an entry; its rect is
        // empty when the file had no such record.
        std::optional<PixelRect> rect = placement.find(place.key)->rect;
        if (rect && derived) {
            rect = scaleRect(*rect, layoutWidth_, layoutHeight_, width_, height_);
            std::printf("%s %d %d %d %d\n", place.key, rect->x, rect->y, rect->width, rect->height);
        }
        const PanelBuilder build = builders.byKind[static_cast<int>(place.kind)];
        // A panel without a rectangle or builder stays null, and every loop over the panels skips
        // it.
        if (rect && build) panels_[static_cast<size_t>(place.kind)] = build(*rect, context);
        // Runs at the track view's turn whether or not it was built, so the tracks get
        // btncol.lay's colours before the later panels are built.
        if (place.kind == PanelKind::TrackView) giveTracksColours();
    }
}

void ControlSurface::collectEvents(MidiEventList &out)
{
    // events_ is scratch for the collection; receiveEvents replaces its contents with the routed
    // frame.
    eventCount_ = 0;
    if (const Panel *trackView = panel(PanelKind::TrackView)) selectedTrack_ = trackView->selectedTrack();
    for (PanelKind kind : kProducers) {
        const Panel *producer = panel(kind);
        if (!producer) continue;
        const EventList &list = producer->outgoing();
        // Each producer gets only the room left, so the total never passes MORU_MAX_EVENTS; the
        // producer's own list is left for its draw to empty.
        const int room = MORU_MAX_EVENTS - eventCount_;
        const int taken = std::min(list.count(), room);
        std::copy(list.items(), list.items() + taken, events_.begin() + eventCount_);
        eventCount_ += taken;
    }
    const int learnTaken = std::min(learnEvents_.count(), MORU_MAX_EVENTS - eventCount_);
    std::copy(learnEvents_.items(), learnEvents_.items() + learnTaken, events_.begin() + eventCount_);
    eventCount_ += learnTaken;
    // Cleared whether or not every learn message fit.
    learnEvents_.clear();
    // Appends after whatever out already holds. Example: out.count 1000 with 50 collected gives
    // taken = min(50, 24) = 24 and out.count 1024; a negative count counts as 0.
    const int start = std::clamp(out.count, 0, MORU_MAX_EVENTS);
    const int taken = std::min(eventCount_, MORU_MAX_EVENTS - start);
    std::copy(events_.begin(), events_.begin() + taken, out.items + start);
    out.count = start + taken;
}

void ControlSurface::receiveEvents(const MidiEventList &frame)
{
    // Clamped so a bad count neither reads past frame.items nor overruns events_.
    eventCount_ = std::clamp(frame.count, 0, MORU_MAX_EVENTS);
    std::copy(frame.items, frame.items + eventCount_, events_.begin());
    // A click on a track is a message now: the selection it routed reaches
    // the control panel in this frame's draw.
    if (const Panel *trackView = panel(PanelKind::TrackView)) selectedTrack_ = trackView->selectedTrack();
    // The MIDI library says a binding was made by cancelling the arming.
    const int32_t learnDone = packMessage(kControlChange, MORU_SYSTEM_CHANNEL, MORU_CC_LEARN_TARGET, MORU_LEARN_CANCEL);
    // Disarms on any cancel in the routed frame, including one this surface queued itself;
    // learnChannel_ and learnController_ keep their values.
    if (std::find(events_.begin(), events_.begin() + eventCount_, learnDone) != events_.begin() + eventCount_)
        learnArmed_ = false;
}

void ControlSurface::learnGesture(int x, int y)
{
    // -1 is the same mark learnChannel_ and learnController_ use for no target.
    int channel = -1, controller = -1;
    bool found = false;
    for (PanelKind kind : kInputTakers)
        if (const Panel *taker = panel(kind); taker && !found) found = taker->learnTarget(x, y, channel, controller);
    const bool sameControl = channel == learnChannel_ && controller == learnController_;
    // While armed, a press on empty space or on the armed control sends the cancel and forgets the
    // target; a press on another control falls through and re-arms on it without a cancel.
    if (learnArmed_ && (!found || sameControl)) {
        learnEvents_.push(packMessage(kControlChange, MORU_SYSTEM_CHANNEL, MORU_CC_LEARN_TARGET, MORU_LEARN_CANCEL));
        learnArmed_ = false;
        learnChannel_ = learnController_ = -1;
        return;
    }
    if (!found) return;
    // Arming is two messages on the system channel, target channel first, then controller; they
    // leave with the next collectEvents.
    learnEvents_.push(packMessage(kControlChange, MORU_SYSTEM_CHANNEL, MORU_CC_LEARN_TARGET, channel));
    learnEvents_.push(packMessage(kControlChange, MORU_SYSTEM_CHANNEL, MORU_CC_LEARN_CONTROLLER, controller));
    learnArmed_ = true;
    learnChannel_ = channel;
    learnController_ = controller;
}

void ControlSurface::draw()
{
    // Panels draw in PanelKind order; the control panel receives the selection just before its own
    // draw.
    for (size_t kind = 0; kind < panels_.size(); ++kind) {
        Panel *each = panels_[kind].get();
        if (!each) continue;
        if (static_cast<PanelKind>(kind) == PanelKind::Control) each->setSelectedTrack(selectedTrack_);
        // Every panel gets a pointer into the same member array, so no copy is made per panel.
        each->setIncoming(events_.data(), eventCount_);
        each->draw();
    }
    // Emptied so each frame reaches the panels once; a second draw without a new frame passes no
    // events.
    eventCount_ = 0;
}

void ControlSurface::mouse(int button, int state, int x, int y)
{
    if (button == kRightButton) {
        // The right button never reaches the panels, so none of them sees its press or release.
        if (state == kPressed) learnGesture(x, y);
        return;
    }
    for (PanelKind kind : kInputTakers)
        if (Panel *taker = panel(kind)) taker->mouse(button, state, x, y);
}

void ControlSurface::motion(int x, int y)
{
    // Sent to every input taker whatever its rectangle, so a panel can follow a drag that leaves
    // it.
    for (PanelKind kind : kInputTakers)
        if (Panel *taker = panel(kind)) taker->motion(x, y);
}

}  // namespace morux

#include "control_surface.h"

#include <algorithm>
#include <cstdio>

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

constexpr PanelKind kProducers[] = {PanelKind::TrackView, PanelKind::Control, PanelKind::Switcher, PanelKind::Bpm};
constexpr PanelKind kInputTakers[] = {PanelKind::TrackView, PanelKind::Control, PanelKind::Switcher,
                                      PanelKind::Bpm};

}  // namespace

ControlSurface::ControlSurface(int x, int y, int width, int height, TextPanel *console, EngineClock *clock,
                               Track *const *tracks, TextureSlot *textureSlots,
                               moruEffect *effectSlots, SystemState *system)
    : x_(x), y_(y), width_(width), height_(height), console_(console), clock_(clock), tracks_(tracks),
      textureSlots_(textureSlots), effectSlots_(effectSlots), system_(system)
{
}

std::string ControlSurface::placementFileName(int width, int height)
{
    char name[64];
    std::snprintf(name, sizeof name, "gui%dx%d.lay", width, height);
    return name;
}

void ControlSurface::readColours(const std::string &path)
{
    LayoutTable colours({"ONCOLOR", "OFFCOLOR"});
    colours.readFile(path, RecordKind::Colour, PixelRect{}, LayoutEcho::None);
    if (colours[0].found) std::copy(colours[0].numbers, colours[0].numbers + 4, onColour_);
    if (colours[1].found) std::copy(colours[1].numbers, colours[1].numbers + 4, offColour_);
}

void ControlSurface::giveTracksColours()
{
    if (!tracks_) return;
    for (int i = 0; i < kTrackCount; ++i) tracks_[i]->setColours(onColour_, offColour_);
}

void ControlSurface::load(const std::string &resourceFolder, const std::string &decoderPath,
                          const PanelBuilders &builders)
{
    LayoutTable placement(kPlacementKeys);
    placement.readFile(pathJoin(resourceFolder, placementFileName(width_, height_)), RecordKind::Absolute,
                       PixelRect{}, LayoutEcho::MatchedPixels);
    readColours(pathJoin(resourceFolder, "btncol.lay"));

    skins_ = std::make_unique<Skins>(resourceFolder, decoderPath);
    const PanelContext context{skins_.get(), tracks_, textureSlots_, effectSlots_, clock_, console_, system_};
    for (const PanelPlacement &place : kBuildOrder) {
        const std::optional<PixelRect> &rect = placement.find(place.key)->rect;
        const PanelBuilder build = builders.byKind[static_cast<int>(place.kind)];
        if (rect && build) panels_[static_cast<size_t>(place.kind)] = build(*rect, context);
        if (place.kind == PanelKind::TrackView) giveTracksColours();
    }
}

void ControlSurface::collectEvents(MidiEventList &out)
{
    eventCount_ = 0;
    if (const Panel *trackView = panel(PanelKind::TrackView)) selectedTrack_ = trackView->selectedTrack();
    for (PanelKind kind : kProducers) {
        const Panel *producer = panel(kind);
        if (!producer) continue;
        const EventList &list = producer->outgoing();
        const int room = MORU_MAX_EVENTS - eventCount_;
        const int taken = std::min(list.count(), room);
        std::copy(list.items(), list.items() + taken, events_.begin() + eventCount_);
        eventCount_ += taken;
    }
    const int start = std::clamp(out.count, 0, MORU_MAX_EVENTS);
    const int taken = std::min(eventCount_, MORU_MAX_EVENTS - start);
    std::copy(events_.begin(), events_.begin() + taken, out.items + start);
    out.count = start + taken;
}

void ControlSurface::receiveEvents(const MidiEventList &frame)
{
    eventCount_ = std::clamp(frame.count, 0, MORU_MAX_EVENTS);
    std::copy(frame.items, frame.items + eventCount_, events_.begin());
}

void ControlSurface::draw()
{
    for (size_t kind = 0; kind < panels_.size(); ++kind) {
        Panel *each = panels_[kind].get();
        if (!each) continue;
        if (static_cast<PanelKind>(kind) == PanelKind::Control) each->setSelectedTrack(selectedTrack_);
        each->setIncoming(events_.data(), eventCount_);
        each->draw();
    }
    eventCount_ = 0;
}

void ControlSurface::mouse(int button, int state, int x, int y)
{
    for (PanelKind kind : kInputTakers)
        if (Panel *taker = panel(kind)) taker->mouse(button, state, x, y);
}

void ControlSurface::motion(int x, int y)
{
    for (PanelKind kind : kInputTakers)
        if (Panel *taker = panel(kind)) taker->motion(x, y);
}

}  // namespace morux

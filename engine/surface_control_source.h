// The control surface as a control source: while the GUI is shown, its
// panels' messages open the frame, and the routed frame comes back to them
// for their next draw.
#pragma once

#include "control_source.h"
#include "display_toggles.h"
#include "surface_hooks.h"

namespace morux {

class SurfaceControlSource : public ControlSource {
public:
    // Neither is owned; both outlive the source.
    SurfaceControlSource(SurfaceHooks &surface, const DisplayToggles &toggles)
        : surface_(surface), toggles_(toggles)
    {
    }

    const char *name() const override { return "surface"; }
    void collect(EventList &frame) override
    {
        if (toggles_.guiShown) surface_.collectEvents(*frame.raw());
    }
    void frameRouted(const int32_t *messages, int count) override
    {
        if (toggles_.guiShown) surface_.receiveEvents(MidiEventList{count, const_cast<int32_t *>(messages)});
    }

private:
    SurfaceHooks &surface_;
    const DisplayToggles &toggles_;
};

}  // namespace morux

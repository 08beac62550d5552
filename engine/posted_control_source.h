// A control source for messages the main thread makes between two frames
// (the keyboard's restart): post keeps them, collect hands them to the frame.
// Fixed room, no allocation; a message posted while full is counted as dropped
// with the frame's own drops.
#pragma once

#include "control_source.h"

namespace morux {

class PostedControlSource : public ControlSource {
public:
    explicit PostedControlSource(const char *name) : name_(name) {}

    const char *name() const override { return name_; }
    // Main thread only, like collect.
    void post(int32_t message) { posted_.push(message); }
    void collect(EventList &frame) override
    {
        for (int i = 0; i < posted_.count(); ++i) frame.push(posted_.at(i));
        posted_.clear();
    }
    uint32_t takeDropped() { return posted_.takeDropped(); }

private:
    const char *name_;
    EventList posted_;
};

}  // namespace morux

// The engine's registered control sources: a fixed list, asked in the order
// the sources were added, so the frame list keeps that order.
#pragma once

#include <array>

#include "control_source.h"

namespace morux {

class ControlSourceList {
public:
    static constexpr int kCapacity = 8;

    // Not owned; the source outlives the list. false (with a message on
    // stderr naming the source) when kCapacity sources are there already.
    bool add(ControlSource *source);
    // Every source appends its messages to frame, in registration order.
    void collect(EventList &frame);
    // Every source sees the routed frame.
    void frameRouted(const EventList &frame);
    int count() const { return count_; }

private:
    std::array<ControlSource *, kCapacity> sources_{};
    int count_ = 0;
};

}  // namespace morux

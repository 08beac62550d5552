/*
 * Holds up to eight unowned control sources in a fixed array and passes each frame's collect and
 * frameRouted calls to them in the order they were added.
 */
#include "control_source_list.h"

#include <cstdio>

namespace morux {

bool ControlSourceList::add(ControlSource *source)
{
    if (count_ >= kCapacity) {
        std::fprintf(stderr, "morux: control source %s left out, at most %d\n", source->name(), kCapacity);
        return false;
    }
    sources_[static_cast<size_t>(count_++)] = source;
    return true;
}

void ControlSourceList::collect(EventList &frame)
{
    for (int i = 0; i < count_; ++i) sources_[static_cast<size_t>(i)]->collect(frame);
}

void ControlSourceList::frameRouted(const EventList &frame)
{
    // Every source gets the same whole list, its own messages included.
    for (int i = 0; i < count_; ++i) sources_[static_cast<size_t>(i)]->frameRouted(frame.items(), frame.count());
}

}  // namespace morux

// A MidiEventList with its own room for MORU_MAX_EVENTS packed messages, and
// a count of the messages pushed while it was full.
#pragma once

#include <array>
#include <cstdint>

#include "moruMidiEvents.h"

namespace morux {

class EventList {
public:
    EventList() { list_.items = items_.data(); }
    EventList(const EventList &) = delete;
    EventList &operator=(const EventList &) = delete;

    MidiEventList *raw() { return &list_; }
    int count() const { return list_.count; }
    int32_t at(int i) const { return items_[static_cast<size_t>(i)]; }
    const int32_t *items() const { return items_.data(); }
    void clear() { list_.count = 0; }
    bool full() const { return list_.count >= MORU_MAX_EVENTS; }
    // Appends when there is room; false when the message was dropped (and counted).
    bool push(int32_t message)
    {
        if (full()) {
            ++dropped_;
            return false;
        }
        items_[static_cast<size_t>(list_.count++)] = message;
        return true;
    }
    // The messages dropped since the last call (clear() keeps the count).
    uint32_t takeDropped()
    {
        const uint32_t dropped = dropped_;
        dropped_ = 0;
        return dropped;
    }

private:
    std::array<int32_t, MORU_MAX_EVENTS> items_{};
    MidiEventList list_{0, nullptr};
    uint32_t dropped_ = 0;
};

}  // namespace morux

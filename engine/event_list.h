// A MidiEventList with its own room for MORU_MAX_EVENTS packed messages.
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
    // Appends when there is room; false when the message was dropped.
    bool push(int32_t message)
    {
        if (full()) return false;
        items_[static_cast<size_t>(list_.count++)] = message;
        return true;
    }

private:
    std::array<int32_t, MORU_MAX_EVENTS> items_{};
    MidiEventList list_{0, nullptr};
};

}  // namespace morux

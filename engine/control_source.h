// Control sources: everything that steers the instrument (MIDI devices and the
// script through the MIDI library, the control surface, MIDI clock and maps,
// OSC, Ableton Link) delivers packed MIDI short messages into the one frame
// list through this interface. The frame routes that list in order, and the
// monitor, the MIDI output and the record see every message, so a replay of
// the record reproduces the show whatever steered it.
//
// The engine holds a fixed list of sources (Engine::addControlSource, at most
// ControlSourceList::kCapacity, not owned) and asks them in registration order:
// the control surface, the keyboard, the MIDI library, then those added after
// (OSC, Link, MIDI clock). Register in Engine::registerControlSources().
//
// Threads: collect and frameRouted are called on the main thread once per
// frame; they must neither block nor allocate. A source fed by a thread of its
// own (a network server, a library callback) hands messages over through a
// bounded queue and counts what it had to drop.
#pragma once

#include <cstdint>

#include "event_list.h"

namespace morux {

class ControlSource {
public:
    virtual ~ControlSource() = default;
    // Short name for messages: "midi", "surface", "osc", "link".
    virtual const char *name() const = 0;
    // Appends this frame's messages to frame, in arrival order, with push
    // (a full list drops the rest and counts them; the engine reports the
    // count once a second on stderr).
    virtual void collect(EventList &frame) = 0;
    // After routing: every message of the frame, from every source, in
    // routing order (sources that answer: MIDI out, OSC feedback).
    virtual void frameRouted(const int32_t *messages, int count) { (void)messages, (void)count; }
};

}  // namespace morux

/*
 * Binds the MIDI library's ten exports, then each frame pulls its input messages into the engine's
 * frame list and hands it the routed frame to send.
 */
#include "midi_host.h"

#include <algorithm>
#include <cstdio>

namespace morux {

int MidiHost::bind(const std::string &path)
{
    path_ = path;
    // path_ is kept even when the open or a bind fails.
    if (!library_.open(path_)) return 1;
    if (!library_.bind("InitializeMidiIn", initializeMidiIn_)) {
        std::printf("InitializeMidiIn loading failed\n");
        return 1;
    }
    std::printf("InitializeMidiIn successfully loaded\n");
    // The && chain stops at the first missing export, leaving the later pointers null.
    const bool complete = library_.bind("InitializeMidiOut", initializeMidiOut_) &&
                          library_.bind("OpenMidiIn", openMidiIn_) && library_.bind("OpenMidiOut", openMidiOut_) &&
                          library_.bind("FrameMidiIn", frameMidiIn_) && library_.bind("FrameMidiOut", frameMidiOut_) &&
                          library_.bind("CloseMidiIn", closeMidiIn_) && library_.bind("CloseMidiOut", closeMidiOut_) &&
                          library_.bind("FinalizeMidiIn", finalizeMidiIn_) &&
                          library_.bind("FinalizeMidiOut", finalizeMidiOut_);
    if (!complete) return 1;
    // Reached only once all ten exports are bound.
    library_.keep();
    return 0;
}

void MidiHost::collect(EventList &frame)
{
    frameMidiIn_(midiIn_.raw());
    // A negative count from the library yields no messages; one above MORU_MAX_EVENTS is cut to
    // it.
    const int received = std::clamp(midiIn_.count(), 0, MORU_MAX_EVENTS);
    for (int i = 0; i < received; ++i) frame.push(midiIn_.at(i));
}

void MidiHost::frameRouted(const int32_t *messages, int count)
{
    // The list FrameMidiOut has always had: the engine's frame list, whose
    // items these are (the library only reads them).
    MidiEventList frame{count, const_cast<int32_t *>(messages)};
    // The list borrows messages without copying them, so it must not outlive this call.
    frameMidiOut_(&frame);
}

}  // namespace morux

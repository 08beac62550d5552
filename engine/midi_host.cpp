#include "midi_host.h"

#include <algorithm>
#include <cstdio>

namespace morux {

int MidiHost::bind(const std::string &path)
{
    path_ = path;
    if (!library_.open(path_)) return 1;
    // The first export is reported on its own: it tells a library that is
    // not a MIDI library at all from one that lacks a later export.
    if (!library_.bind("InitializeMidiIn", exports_.InitializeMidiIn)) {
        std::printf("InitializeMidiIn loading failed\n");
        return 1;
    }
    std::printf("InitializeMidiIn successfully loaded\n");
    if (!MORUX_BIND_EXPORTS(library_, exports_, MORU_MIDI_EXPORTS)) return 1;
    library_.keep();
    return 0;
}

void MidiHost::collect(EventList &frame)
{
    exports_.FrameMidiIn(midiIn_.raw());
    const int received = std::clamp(midiIn_.count(), 0, MORU_MAX_EVENTS);
    for (int i = 0; i < received; ++i) frame.push(midiIn_.at(i));
}

void MidiHost::frameRouted(const int32_t *messages, int count)
{
    // The list FrameMidiOut has always had: the engine's frame list, whose
    // items these are (the library only reads them).
    MidiEventList frame{count, const_cast<int32_t *>(messages)};
    exports_.FrameMidiOut(&frame);
}

}  // namespace morux

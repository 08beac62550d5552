// The binding of the MIDI library (morulib/midiport.so): its ten exports,
// looked up in a fixed order. The engine uses only the open and frame calls;
// the others must exist for the library to be trusted.
#pragma once

#include <algorithm>
#include <string>

#include "dynamic_library.h"
#include "event_list.h"
#include "moruMidiEvents.h"

namespace morux {

class MidiHost {
public:
    static constexpr const char *kLibraryPath = "morulib/midiport.so";

    // Loads the library and binds the exports in order: 0 when all ten are
    // there, 1 otherwise. Prints whether "InitializeMidiIn" was found; a
    // library that cannot be loaded, or a later export missing, fails silently.
    int bind(const std::string &path);

    int openIn(EventList &list) { return openMidiIn_(list.raw()); }
    int openOut(EventList &list) { return openMidiOut_(list.raw()); }

    // One frame of MIDI: the library fills midiIn; append gets each received
    // message in order (it puts them into frame after the panels' messages);
    // then the whole of frame goes to the MIDI output.
    template <typename Append>
    void exchange(EventList &midiIn, EventList &frame, Append append)
    {
        frameMidiIn_(midiIn.raw());
        // The library's count is trusted no further than the list's room.
        const int received = std::clamp(midiIn.count(), 0, MORU_MAX_EVENTS);
        for (int i = 0; i < received; ++i) append(midiIn.at(i));
        frameMidiOut_(frame.raw());
    }

private:
    std::string path_;
    DynamicLibrary library_;
    MoruMidiInitializeIn initializeMidiIn_ = nullptr;
    MoruMidiInitializeOut initializeMidiOut_ = nullptr;
    MoruMidiOpenIn openMidiIn_ = nullptr;
    MoruMidiOpenOut openMidiOut_ = nullptr;
    MoruMidiFrameIn frameMidiIn_ = nullptr;
    MoruMidiFrameOut frameMidiOut_ = nullptr;
    MoruMidiCloseIn closeMidiIn_ = nullptr;
    MoruMidiCloseOut closeMidiOut_ = nullptr;
    MoruMidiFinalizeIn finalizeMidiIn_ = nullptr;
    MoruMidiFinalizeOut finalizeMidiOut_ = nullptr;
};

}  // namespace morux

// The binding of the MIDI library (morulib/midiport.so): its ten exports,
// looked up in a fixed order. The engine uses only the open and frame calls;
// the others must exist for the library to be trusted. As a control source,
// it brings the frame's MIDI input (after the control surface's messages)
// and sends the whole routed frame to the MIDI output.
#pragma once

#include <string>

#include "control_source.h"
#include "dynamic_library.h"
#include "event_list.h"
#include "moruMidiEvents.h"

namespace morux {

class MidiHost : public ControlSource {
public:
    static constexpr const char *kLibraryPath = "morulib/midiport.so";

    // Loads the library and binds the exports in order: 0 when all ten are
    // there, 1 otherwise. Prints whether "InitializeMidiIn" was found; a
    // library that cannot be loaded, or a later export missing, fails silently.
    int bind(const std::string &path);

    // Both open calls get the host's input list, as the interface says.
    int openIn() { return openMidiIn_(midiIn_.raw()); }
    int openOut() { return openMidiOut_(midiIn_.raw()); }

    const char *name() const override { return "midi"; }
    // FrameMidiIn fills the input list; its messages are appended to frame
    // in order. The library's count is trusted no further than the list's room.
    void collect(EventList &frame) override;
    // FrameMidiOut gets the frame's list itself: every routed message, from
    // every source, in routing order.
    void frameRouted(const int32_t *messages, int count) override;

private:
    std::string path_;
    DynamicLibrary library_;
    EventList midiIn_;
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

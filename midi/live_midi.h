// Live MIDI on the ALSA sequencer through RtMidi: the input side listens to
// every input port present and to a virtual input "morux"; the output side is
// a virtual output "morux" that other programs connect to (aconnect).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class RtMidiIn;
class RtMidiOut;

namespace morux {

class InputQueue;

// false, with one line on stderr, when the machine has no MIDI sequencer.
bool midiSystemPresent(const char *side);

class LiveInput {
public:
    LiveInput();
    ~LiveInput();
    // Starts feeding queue; false (with one line on stderr) when the virtual
    // input could not be created. Ports that fail to open are reported and left out.
    bool open(InputQueue &queue);
    void close();

private:
    std::vector<std::unique_ptr<RtMidiIn>> ports_;
};

class LiveOutput {
public:
    LiveOutput();
    ~LiveOutput();
    // false, with one line on stderr, when the virtual output could not be created.
    bool open();
    void close();
    // Sends each packed message with its length on the wire; non-status bytes are skipped.
    void send(const int32_t *messages, int count);
    // Errors reported by the MIDI system while sending, since the last call.
    uint64_t takeErrors() { return errors_.exchange(0); }

private:
    std::unique_ptr<RtMidiOut> port_;
    std::atomic<uint64_t> errors_{0};
};

}  // namespace morux

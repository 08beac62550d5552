// Live MIDI through RtMidi, on the ALSA sequencer or on JACK (PipeWire's JACK
// server included), chosen by MORUX_MIDI_API=alsa|jack|auto (auto, the
// default: ALSA when /dev/snd/seq exists, else JACK when a JACK server
// answers). The input side listens to every input port present and to a
// virtual input "morux"; the output side is a virtual output "morux" that
// other programs connect to (aconnect, jack_connect, a patchbay). On JACK the
// output is morux's own client (jack_midi_output.h), whose process callback
// also writes the MIDI clock out at exact frame offsets.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "jack_midi_output.h"

class RtMidiIn;
class RtMidiOut;

namespace morux {

class ClockFollower;
class InputQueue;

enum class MidiApi { None, Alsa, Jack };

// The API MORUX_MIDI_API asks for on this machine; None, with one line on
// stderr naming side ("input", "output"), when there is no MIDI system.
MidiApi chooseMidiApi(const char *side);

// Tells when the JACK server goes away while morux plays.
class JackWatch {
public:
    JackWatch();
    ~JackWatch();
    // false when no JACK server answers.
    bool open();
    void close();
    bool gone() const { return gone_.load(); }

private:
    void *client_ = nullptr;  // jack_client_t
    std::atomic<bool> gone_{false};
};

class LiveInput {
public:
    LiveInput();
    ~LiveInput();
    // Starts feeding queue, and clock with the clock's real-time bytes; false
    // (with one line on stderr) when the virtual input could not be created.
    // Ports that fail to open are reported and left out.
    bool open(MidiApi api, InputQueue &queue, ClockFollower &clock);
    void close();

private:
    struct Sinks {
        InputQueue *queue;
        ClockFollower *clock;
    };
    Sinks sinks_{nullptr, nullptr};
    std::vector<std::unique_ptr<RtMidiIn>> ports_;
};

class LiveOutput {
public:
    LiveOutput();
    ~LiveOutput();
    // false, with one line on stderr, when the virtual output could not be
    // created. On JACK, a clock given here is sent by the port itself (it
    // outlives the open output); on ALSA the caller sends it (ClockSender).
    bool open(MidiApi api, ClockTempo *clock);
    void close();
    bool isOpen();
    // Sends each packed message with its length on the wire; non-status bytes are skipped.
    void send(const int32_t *messages, int count);
    // Any thread: one message of count bytes.
    void sendBytes(const unsigned char *bytes, size_t count);
    // Errors reported by the MIDI system while sending, since the last call.
    uint64_t takeErrors() { return errors_.exchange(0); }

private:
    // With mutex_ held.
    void sendLocked(const unsigned char *bytes, size_t count);

    // The frame and the clock-out thread share the port; RtMidi ports are
    // not safe to send on from two threads at once, and the JACK output's
    // ring buffer takes one writer.
    std::mutex mutex_;
    std::unique_ptr<RtMidiOut> port_;  // ALSA
    JackMidiOutput jack_;
    bool jackOpen_ = false;
    std::atomic<uint64_t> errors_{0};
};

}  // namespace morux

// morux's MIDI output on JACK: a client of its own ("morux out") with one
// MIDI output port ("morux"), written by its process callback. Messages the
// frame sends wait in a lock-free ring buffer and go out at the start of the
// next cycle, as RtMidi's JACK output placed them; the MIDI clock out, when
// asked for, is written by the same callback, each pulse at the exact frame
// of the cycle where it falls (PulseGrid), so its spacing depends on neither
// a thread's wake-up nor the cycle length.
//
// Threads: open, close and send from one thread (the frame's); the process
// callback runs on JACK's thread and never waits for a lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "clock_sender.h"

namespace morux {

// A JACK client whose own messages stay quiet: libjack's lines (a failed
// connection says four) would drown the one line morux gives. Null when no
// server answers. The result is a jack_client_t.
void *openQuietJackClient(const char *name);

class JackMidiOutput {
public:
    JackMidiOutput();
    ~JackMidiOutput();
    JackMidiOutput(const JackMidiOutput &) = delete;
    JackMidiOutput &operator=(const JackMidiOutput &) = delete;

    // Client clientName with the output port portName. With clock, its
    // pulses (and Starts) go out from the first cycle on; clock outlives the
    // open output. errors counts messages lost (ring buffer or JACK's port
    // buffer full). false, with one line on stderr, when JACK refuses.
    bool open(const char *clientName, const char *portName, ClockTempo *clock, std::atomic<uint64_t> &errors);
    void close();
    // One message of up to 255 bytes, for the start of the next cycle.
    void send(const unsigned char *bytes, size_t count);

private:
    struct State;
    static int process(uint32_t frames, void *state);
    std::unique_ptr<State> state_;
};

}  // namespace morux

// MIDI clock out (MORUX_MIDI_CLOCK_OUT=1): 24 pulses per quarter note at
// morux's tempo, on a thread of its own that sleeps to absolute deadlines, so
// the frame loop's pace never shows in the pulse spacing. The first pulse is
// preceded by Start, and so is the first pulse after every restart.
//
// The tempo is the one the routed frame sets: TempoMirror follows the tempo
// controllers (22, 54, the precise pair 26/27) and the restart (25) in every
// routed message, as the engine does. Taps (24) are timed inside the engine;
// the tempo they set comes as the precise pair in the next frame
// (engine/tempo_announcer.h), and so does every other tempo source (MIDI
// clock in, Link, OSC), which all set the tempo through the frame list.
//
// Threads: start, stop, setBpm and restart from the frame thread; send is
// called on the sender's thread only.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

namespace morux {

class TempoMirror {
public:
    // Follows the tempo controllers of the routed frame; answers true when a
    // restart (25) was among them.
    bool follow(const int32_t *messages, int count);
    double bpm() const { return bpm_; }

private:
    double bpm_ = 120.0;
    int fineMsb_ = -1;
};

class ClockSender {
public:
    using Send = std::function<void(const unsigned char *bytes, size_t count)>;

    ~ClockSender() { stop(); }
    void start(Send send, double bpm);
    void stop();
    bool running() const { return thread_.joinable(); }
    // Kept within 1 to 999 BPM.
    void setBpm(double bpm);
    // Start goes out just before the next pulse.
    void restart() { restart_ = true; }

private:
    void run();

    Send send_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<double> bpm_{120.0};
    std::atomic<bool> restart_{false};
};

}  // namespace morux

// MIDI clock out (MORUX_MIDI_CLOCK_OUT=1): 24 pulses per quarter note at
// morux's tempo. The first pulse is preceded by Start, and so is the first
// pulse after every restart of the engine's beat.
//
// The tempo is the one the routed frame sets: TempoMirror follows the tempo
// controllers (22, 54, the precise pair 26/27) and the restarts in every
// routed message, as the engine does. Taps (24) are timed inside the engine;
// the tempo they set comes as the precise pair in the next frame
// (engine/tempo_announcer.h), and so does every other tempo source (MIDI
// clock in, Link, OSC), which all set the tempo through the frame list.
//
// The frame thread hands the tempo and the restarts to whoever sends the
// pulses through ClockTempo, without a lock: on JACK the output port's
// process callback, which writes each pulse at its exact frame of the cycle
// (PulseGrid, jack_midi_output.h); on ALSA ClockSender, a thread of its own
// that sleeps to absolute deadlines, so the frame loop's pace never shows in
// the pulse spacing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

namespace morux {

class TempoMirror {
public:
    // Follows the tempo controllers of the routed frame; answers true when
    // the engine's beat restarted in it: a restart (25), or a tap (24) that
    // begins a measurement of five (engine/tap_tempo.h; 59 clears one).
    bool follow(const int32_t *messages, int count);
    double bpm() const { return bpm_; }

private:
    double bpm_ = 120.0;
    int fineMsb_ = -1;
    int taps_ = 0;  // taps of the measurement under way, as the engine counts them
};

// The clock out's tempo and restarts. Written by the frame thread, read by
// the thread that sends the pulses; lock-free (atomics), so neither waits.
class ClockTempo {
public:
    // Kept within 1 to 999 BPM.
    void setBpm(double bpm);
    double bpm() const { return bpm_.load(std::memory_order_relaxed); }
    // Start goes out just before the next pulse.
    void restart() { restart_.store(true, std::memory_order_relaxed); }
    // The sender's side: true once for each restart asked since the last call.
    bool takeRestart() { return restart_.exchange(false, std::memory_order_relaxed); }

private:
    std::atomic<double> bpm_{120.0};
    std::atomic<bool> restart_{false};
};

// One clock byte placed in a JACK cycle: offset frames after its start.
struct ClockByte {
    uint32_t offset;
    unsigned char byte;
};

// The pulse grid of a JACK output, free of JACK so it is tested as
// arithmetic. The pulses keep time on JACK's microsecond clock (the
// monotonic clock the engine's tempo runs on, and the one clients measure),
// 60 / (bpm x 24) seconds apart; each goes into the cycle whose time span
// holds it, at the frame its time falls on. A grid counted in frames instead
// would drift with the sound card's crystal, or lose time wherever cycles
// run late (jackd's dummy backend on a busy machine).
// Threads: JACK's process thread only (it keeps the grid's state).
class PulseGrid {
public:
    // Room for a cycle's bytes: every pulse of the longest JACK period (8192
    // frames at 22.05 kHz, 0.37 s) at 999 BPM, and one Start. Pulses that do
    // not fit (a burst after skipped cycles) wait for the next cycle.
    static constexpr int kMostBytes = 160;

    // The cycle of `frames` frames whose first frame is at startUsecs and the
    // next cycle's at nextUsecs: writes the Start and
    // pulse bytes due in it to out, in order, and answers how many. The first
    // cycle begins the grid. Pulses due before the cycle (cycles JACK
    // skipped) come at its first frame and the grid keeps its place; after a
    // stall of more than a quarter of a second the grid begins again.
    int cycle(uint64_t startUsecs, uint64_t nextUsecs, uint32_t frames, ClockTempo &tempo, ClockByte *out);

private:
    bool begun_ = false;
    double next_ = 0.0;  // the next pulse, microseconds on JACK's clock
};

class ClockSender {
public:
    using Send = std::function<void(const unsigned char *bytes, size_t count)>;

    ~ClockSender() { stop(); }
    // tempo outlives the sender's run (until stop).
    void start(Send send, ClockTempo &tempo);
    void stop();
    bool running() const { return thread_.joinable(); }

private:
    void run();

    Send send_;
    ClockTempo *tempo_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};

}  // namespace morux

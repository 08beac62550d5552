// MIDI clock in: 24 pulses per quarter note from a DJ's mixer or a sequencer
// become the engine's tempo, delivered as the system controllers of
// moruControllers.h on MORU_SYSTEM_CHANNEL: the precise tempo (26 then 27)
// when it moves, the tempo source (30) when the clock takes the lead or loses
// it, and a restart (25) at the first pulse after Start or Continue.
//
// The tempo is the slope of a least-squares line through the last 192 pulse
// times (eight beats), so pulse jitter of a few milliseconds moves it by a few
// hundredths of a BPM; it is sent again only when it moves by more than
// kTempoHysteresis, so the tempo panel does not flicker. Stop holds the tempo.
// After kSilence without pulses the internal tempo leads again from the last
// value. Tempos are kept within 1 to 999 BPM whatever the pulse rate.
//
// Threads: pulse bytes come from the MIDI input thread, poll runs on the frame
// thread; a mutex held for a few hundred instructions guards the state.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace morux {

class ClockFollower {
public:
    static constexpr int kWindow = 192;           // pulses in the tempo estimate
    static constexpr int kFirstEstimate = 12;     // pulse intervals before the first tempo
    static constexpr double kSilence = 2.0;       // seconds without pulses that end the lead
    static constexpr double kTempoHysteresis = 0.2;  // BPM
    static constexpr double kLowestBpm = 1.0, kHighestBpm = 999.0;

    // true for the real-time bytes the follower takes: clock, Start, Continue, Stop.
    static bool takes(int status) { return status == 0xF8 || status == 0xFA || status == 0xFB || status == 0xFC; }

    // Any thread. One real-time byte received at seconds (a steady clock).
    void receive(int status, double seconds);
    // Frame thread. The controllers due at seconds, at most room (6 is always
    // enough), into out; answers how many.
    int poll(double seconds, int32_t *out, int room);

    bool leading() const { return leading_; }
    double sentBpm() const { return sentBpm_; }

private:
    double estimateLocked() const;

    std::mutex mutex_;
    std::array<double, kWindow> pulses_{};  // ring of pulse times
    int pulseCount_ = 0;                    // in the ring, up to kWindow
    int newest_ = -1;
    bool newPulses_ = false;
    bool startPending_ = false;  // Start or Continue seen, waiting for its pulse
    bool restartDue_ = false;    // that pulse came: send the restart
    bool leading_ = false;
    double sentBpm_ = 0.0;
};

}  // namespace morux

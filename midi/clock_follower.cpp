/*
 * Follows an incoming MIDI clock. receive, on the input thread, stores pulse times in a ring and
 * notes Start, Continue and Stop; poll, on the frame thread, turns that state into system-channel
 * controllers. The tempo is a least-squares fit over the ring once it holds more than
 * kFirstEstimate pulses, and it is resent only when it moves past the hysteresis. A silence longer
 * than kSilence hands the lead back to the internal tempo. Both calls hold the one mutex, so each
 * flag set by receive is consumed by a single poll.
 */
#include "clock_follower.h"

#include <algorithm>
#include <cmath>

#include "moruControllers.h"
#include "moruMidiEvents.h"

namespace morux {

namespace {

constexpr int kSystemControl = 0xB0 | MORU_SYSTEM_CHANNEL;
constexpr double kPulsesPerBeat = 24.0;

}  // namespace

void ClockFollower::receive(int status, double seconds)
{
    std::lock_guard<std::mutex> lock(mutex_);
    switch (status) {
    case 0xFA:
    case 0xFB: startPending_ = true; break;
    case 0xFC: startPending_ = false; break;  // Stop: the tempo holds, nothing restarts
    case 0xF8: {
        // A gap longer than the silence starts a new estimate: one pulse a
        // minute never makes a tempo.
        if (pulseCount_ > 0 && seconds - pulses_[static_cast<size_t>(newest_)] > kSilence) pulseCount_ = 0;
        // newest_ starts at -1, so the first pulse lands in slot 0.
        newest_ = (newest_ + 1) % kWindow;
        pulses_[static_cast<size_t>(newest_)] = seconds;
        pulseCount_ = std::min(pulseCount_ + 1, kWindow);
        newPulses_ = true;
        if (startPending_) {
            startPending_ = false;
            restartDue_ = true;
        }
        break;
    }
    default: break;
    }
}

double ClockFollower::estimateLocked() const
{
    // Least squares of time against pulse index over the ring, oldest first.
    const int n = pulseCount_;
    // Adding kWindow keeps the index non-negative: newest 3 with 192 pulses gives oldest 4.
    const int oldest = (newest_ - n + 1 + kWindow) % kWindow;
    // Times are taken relative to the oldest pulse, so the sums stay small next to large
    // steady-clock values.
    const double origin = pulses_[static_cast<size_t>(oldest)];
    double sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    for (int i = 0; i < n; ++i) {
        const double y = pulses_[static_cast<size_t>((oldest + i) % kWindow)] - origin;
        sumX += i;
        sumY += y;
        sumXX += static_cast<double>(i) * i;
        sumXY += i * y;
    }
    // poll calls this only with more than kFirstEstimate pulses, so the denominator is never zero.
    const double slope = (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);  // seconds per pulse
    if (!(slope > 0)) return kHighestBpm;
    // For pulses 1/48 s apart: 60 / (1/48 x 24) = 120 BPM.
    return std::clamp(60.0 / (slope * kPulsesPerBeat), kLowestBpm, kHighestBpm);
}

int ClockFollower::poll(double seconds, int32_t *out, int room)
{
    std::lock_guard<std::mutex> lock(mutex_);
    int written = 0;
    auto send = [&](int controller, int value) {
        if (written < room) out[written++] = moruPackMidi(kSystemControl, controller, value);
    };
    if (leading_ && pulseCount_ > 0 && seconds - pulses_[static_cast<size_t>(newest_)] > kSilence) {
        leading_ = false;
        pulseCount_ = 0;
        send(MORU_CC_TEMPO_SOURCE, MORU_TEMPO_SOURCE_INTERNAL);
    }
    if (newPulses_ && pulseCount_ > kFirstEstimate) {
        const double bpm = estimateLocked();
        if (!leading_ || std::fabs(bpm - sentBpm_) > kTempoHysteresis) {
            if (!leading_) send(MORU_CC_TEMPO_SOURCE, MORU_TEMPO_SOURCE_MIDI_CLOCK);
            leading_ = true;
            sentBpm_ = bpm;
            // 120 BPM gives 1920, sent as 15 and then 0.
            const int sixteenths = static_cast<int>(std::lround(bpm * 16.0));
            send(MORU_CC_TEMPO_FINE_MSB, sixteenths >> 7);
            send(MORU_CC_TEMPO_FINE_LSB, sixteenths & 0x7F);
        }
    }
    // Pulses are marked as seen even when no estimate was made yet, so the next estimate waits for
    // a new pulse.
    newPulses_ = false;
    if (restartDue_) {
        restartDue_ = false;
        send(MORU_CC_TEMPO_RESTART, 127);
    }
    return written;
}

}  // namespace morux

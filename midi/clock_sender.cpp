#include "clock_sender.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cmath>

#include "deadline_sleep.h"
#include "moruControllers.h"
#include "moruMidiEvents.h"

namespace morux {

namespace {

constexpr unsigned char kPulse = 0xF8;
constexpr unsigned char kStart = 0xFA;
constexpr double kPulsesPerBeat = 24.0;
// Late pulses go out at once up to this far behind; beyond it (a stall, a
// suspended machine) the grid begins again instead of a burst.
constexpr double kLongestCatchUpSeconds = 0.25;
constexpr auto kLongestCatchUp = static_cast<int64_t>(kLongestCatchUpSeconds * 1e9);  // ns
constexpr int64_t kLongestSlice = 50000000;                                           // ns

double clampBpm(double bpm) { return std::clamp(bpm, 1.0, 999.0); }

}  // namespace

bool TempoMirror::follow(const int32_t *messages, int count)
{
    bool restarted = false;
    for (int i = 0; i < count; ++i) {
        if ((moruMidiStatus(messages[i]) & 0xF0) != 0xB0) continue;
        const int value = moruMidiData2(messages[i]);
        switch (moruMidiData1(messages[i])) {
        case MORU_CC_SET_BPM: bpm_ = 4.0 * value; break;
        case MORU_CC_NUDGE_BPM: bpm_ += (value - 63) / 63.0; break;
        case MORU_CC_TEMPO_FINE_MSB: fineMsb_ = value; break;
        case MORU_CC_TEMPO_FINE_LSB:
            if (fineMsb_ >= 0) bpm_ = (fineMsb_ * 128 + value) / 16.0;
            fineMsb_ = -1;
            break;
        case MORU_CC_TEMPO_RESTART: restarted = true; break;
        case MORU_CC_TAP_TEMPO:
            if (value < 64) break;  // a release, as the engine reads it
            if (taps_ == 0) restarted = true;
            taps_ = (taps_ + 1) % MORU_TAPS_PER_MEASUREMENT;
            break;
        case MORU_CC_TAP_CLEAR: taps_ = 0; break;
        default: break;
        }
    }
    return restarted;
}

void ClockTempo::setBpm(double bpm) { bpm_.store(clampBpm(bpm), std::memory_order_relaxed); }

int PulseGrid::cycle(uint64_t startUsecs, uint64_t nextUsecs, uint32_t frames, ClockTempo &tempo, ClockByte *out)
{
    const auto start = static_cast<double>(startUsecs);
    const double span = static_cast<double>(nextUsecs) - start;
    if (!(span > 0.0) || frames == 0) return 0;  // no time to place anything in
    if (!begun_ || next_ < start - kLongestCatchUpSeconds * 1e6) next_ = start;
    begun_ = true;
    int count = 0;
    while (next_ < start + span && count + 2 <= kMostBytes) {
        // Late pulses (cycles JACK skipped) go at the first frame.
        const double frame = std::floor((next_ - start) * frames / span);
        const auto offset = static_cast<uint32_t>(std::clamp(frame, 0.0, static_cast<double>(frames - 1)));
        if (tempo.takeRestart()) out[count++] = {offset, kStart};
        out[count++] = {offset, kPulse};
        next_ += 60e6 / (tempo.bpm() * kPulsesPerBeat);
    }
    return count;
}

void ClockSender::start(Send send, ClockTempo &tempo)
{
    stop();
    send_ = std::move(send);
    tempo_ = &tempo;
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

void ClockSender::stop()
{
    if (!thread_.joinable()) return;
    stopping_ = true;
    thread_.join();
}

void ClockSender::run()
{
    // A real-time priority where the system grants one (it is only asked for:
    // without it the pulses keep their spacing on an idle machine).
    sched_param priority{};
    priority.sched_priority = std::min(20, sched_get_priority_max(SCHED_FIFO));
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
    // The kernel may otherwise end a sleep up to 50 us late to group wake-ups.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    int64_t next = monotonicNanoseconds();
    while (!stopping_) {
        // Absolute deadlines: the time spent sending never adds up. A long
        // period (a slow tempo) is slept in slices so that stop answers soon.
        for (int64_t now = monotonicNanoseconds(); now < next && !stopping_; now = monotonicNanoseconds())
            sleepUntil(std::min(next, now + kLongestSlice));
        if (stopping_) break;
        if (tempo_->takeRestart()) send_(&kStart, 1);
        send_(&kPulse, 1);
        const auto period = static_cast<int64_t>(std::llround(60e9 / (tempo_->bpm() * kPulsesPerBeat)));
        next += period;
        // A thread woken late (a busy machine) keeps the grid: the late
        // pulses go out at once and the tempo holds. Only after a real stall
        // (a suspended machine) does the grid start again from now, instead
        // of a burst of every missed pulse.
        const int64_t now = monotonicNanoseconds();
        if (next < now - kLongestCatchUp) next = now + period;
    }
}

}  // namespace morux

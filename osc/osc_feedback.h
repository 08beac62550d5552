// OSC feedback: every control change the frame routed, from any source, sent
// back on its OSC address to MORUX_OSC_REPLY (host:port, UDP), at most once
// per frame per address, so a tablet layout shows the true state. The tempo
// and the beats per cycle are read from the clock after routing (tap and
// nudge change the tempo without naming it).
//
// frameRouted runs on the main thread: it coalesces the frame's values in
// fixed tables and hands them to a sender thread through a bounded lock-free
// ring (drops counted and reported at most once a second); the sender thread
// builds and sends the OSC messages.
#pragma once

#include <lo/lo.h>
#include <semaphore.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "osc_address_map.h"
#include "spsc_ring.h"
#include "tempo_reading.h"

namespace morux {

class OscFeedback {
public:
    static constexpr size_t kQueueCapacity = 4096;

    // target is "host:port". A malformed target gets one line on stderr and
    // answers null. reader may be empty: no tempo feedback then.
    static std::unique_ptr<OscFeedback> create(const std::string &target, TempoReader reader);
    ~OscFeedback();
    OscFeedback(const OscFeedback &) = delete;
    OscFeedback &operator=(const OscFeedback &) = delete;

    // Main thread, after routing: neither blocks nor allocates.
    void frameRouted(const int32_t *messages, int count);

    // Any thread: messages sent, values dropped (ring full) since start.
    uint64_t sent() const { return sent_.load(std::memory_order_relaxed); }
    uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    OscFeedback(lo_address address, TempoReader reader);
    void note(const FeedbackValue &value);
    void run();

    lo_address address_;
    TempoReader reader_;
    std::vector<std::string> paths_;

    // Main thread only.
    std::array<FeedbackValue, kFeedbackAddressCount> latest_{};
    std::array<bool, kFeedbackAddressCount> dirty_{};
    std::array<int, kFeedbackAddressCount> dirtyList_{};
    int dirtyCount_ = 0;
    std::array<float, 16> crossfade_{};
    std::array<bool, 16> crossfadeKnown_{};
    double lastBpm_ = -1.0;
    double lastBeats_ = -1.0;

    SpscRing<FeedbackValue> ring_{kQueueCapacity};
    sem_t wake_{};
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> sent_{0};
    std::atomic<uint64_t> dropped_{0};
    std::thread thread_;
};

}  // namespace morux

// Ableton Link as a control source of the engine. When on (MORUX_LINK=1 at
// start, or controller MORU_CC_LINK_SWITCH / OSC /morux/link at any time), the
// session's tempo and beat phase enter the frame as the precise tempo (26/27)
// and beat phase (28/29) controllers whenever the engine's differ, the tempo
// source (30 = Link) and the peer count (31) for the tempo panel; a tempo
// change made in morux (tap, nudge, controllers, OSC: seen after routing) is
// proposed to the session. The Link quantum is the engine's beat period.
// Start/stop sync is on.
//
// Threads: Link runs its own; collect and frameRouted (main thread) use only
// Link's realtime-safe calls (captured session state, no lock, no
// allocation). Switching Link on or off, which does allocate, is done by a
// thread of this source.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "control_source.h"
#include "tempo_reading.h"

namespace ableton {
class Link;
}

namespace morux {

class LinkSource : public ControlSource {
public:
    LinkSource(bool on, TempoReader reader);
    // On when MORUX_LINK=1.
    static std::unique_ptr<LinkSource> fromEnvironment(TempoReader reader);
    ~LinkSource() override;
    LinkSource(const LinkSource &) = delete;
    LinkSource &operator=(const LinkSource &) = delete;

    const char *name() const override { return "link"; }
    void collect(EventList &frame) override;
    void frameRouted(const int32_t *messages, int count) override;

    // Main thread: whether Link is wanted on.
    bool on() const { return on_; }
    // Any thread.
    size_t peers() const { return peers_.load(std::memory_order_relaxed); }
    bool connected() const;

private:
    void push(EventList &frame, int controller, int value);
    void requestSwitch(const TempoReading &reading);
    void run();

    std::unique_ptr<ableton::Link> link_;
    TempoReader reader_;

    // Main thread only.
    bool on_;
    bool requestedOn_ = false;
    bool announcedOn_ = false;
    int announcedPeers_ = 0;  // the engine starts at 0 peers: Link off adds nothing to the frame
    double bpmBeforeRouting_ = 0.0;
    double injectedBpm_ = -1.0;  // the tempo this frame's messages set, or < 0

    // Handed to the switching thread.
    std::atomic<bool> wantOn_{false};
    std::atomic<double> startBpm_{120.0};
    std::atomic<double> startBeat_{0.0};
    std::atomic<double> startQuantum_{1.0};
    std::atomic<int64_t> startMicros_{0};
    std::atomic<size_t> peers_{0};
    std::atomic<bool> stop_{false};
    sem_t wake_{};
    std::thread thread_;
};

}  // namespace morux

// The OSC server: liblo on one UDP and one TCP port, read by a thread of its
// own. Each message is translated (osc_address_map.h) into the control
// changes a MIDI controller would send and handed to the frame through a
// bounded lock-free ring. Bundles reach the frame whole, at their time tags
// (late ones at once); timed bundles wait in a schedule of bounded size.
//
// When the frame falls behind and the ring fills, the server keeps the newest
// value of each control that did not fit and hands it over as soon as there
// is room, so a flood loses intermediate values (counted) but never the last
// one, and memory stays bounded. Bad input (unknown addresses, wrong argument
// types or counts, clamped values, oversized packets, malformed bytes) is
// counted and reported on stderr at most once a second per kind, naming the
// latest sender. Nothing of this blocks the frame.
#pragma once

#include <lo/lo.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "osc_address_map.h"
#include "spsc_ring.h"

namespace morux {

class OscServer {
public:
    static constexpr int kMaxPacketBytes = 16384;
    static constexpr size_t kScheduleCapacity = 4096;
    static constexpr int kUdpReceiveBufferBytes = 2 << 20;

    enum Tally : int {
        kReceived,        // messages accepted
        kUnknownAddress,  // messages to an address morux does not have
        kBadArguments,    // wrong argument count or type
        kClamped,         // values outside their range, clamped
        kOversized,       // packets above kMaxPacketBytes, not read
        kMalformed,       // bytes that are not OSC
        kCoalesced,       // values replaced by newer ones while the ring was full
        kScheduleFull,    // timed messages dropped, the schedule being full
        kTallyCount
    };

    // Listens on port (UDP and TCP, every interface). When either cannot be
    // opened it says so in one line on stderr and listening() is false.
    OscServer(int port, SpscRing<int32_t> &toFrame);
    ~OscServer();
    OscServer(const OscServer &) = delete;
    OscServer &operator=(const OscServer &) = delete;

    bool listening() const { return thread_.joinable(); }
    // Any thread: totals since start.
    uint64_t total(Tally tally) const { return totals_[tally].load(std::memory_order_relaxed); }

private:
    struct Timed {
        lo_timetag due;
        uint64_t order;
        ControlUnit unit;
    };
    struct Recent {
        uint64_t count = 0;
        char sender[64] = "";
        char detail[96] = "";
    };

    static int onMessage(const char *path, const char *types, lo_arg **argv, int argc, lo_message message,
                         void *self);
    static int onBundleStart(lo_timetag time, void *self);
    static int onBundleEnd(void *self);
    static void onError(int number, const char *text, const char *where);

    void run();
    void receiveUdp();
    void handle(const char *path, const char *types, lo_arg **argv, int argc, lo_message message);
    void deliver(const ControlUnit &unit);
    void commitUnlessInBundle();
    void releaseDue();
    void flushWaiting();
    void count(Tally tally, const char *sender, const char *detail);
    void reportIfDue();
    int waitMilliseconds() const;

    SpscRing<int32_t> &toFrame_;
    lo_server udp_ = nullptr;
    lo_server tcp_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};

    // Server thread only.
    int bundleDepth_ = 0;
    uint64_t order_ = 0;
    std::vector<Timed> schedule_;          // sorted by due time, then arrival
    std::vector<int32_t> waitingValue_;    // per channel x controller: newest value not yet in the ring, or -1
    std::vector<uint16_t> waitingKeys_;    // which of them, oldest first
    char udpSender_[64] = "";              // the sender of the UDP packet being read
    std::array<Recent, kTallyCount> recent_{};
    uint64_t lastReportMs_ = 0;
    std::array<std::atomic<uint64_t>, kTallyCount> totals_{};
};

}  // namespace morux

// The Link source against a second Link peer in this process (the library's
// own discovery on this machine): the session's tempo enters the frame, a
// tempo set in morux reaches the session, the switch, Link off.
#include "ableton_link.h"
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "event_list.h"
#include "frame_loop.h"
#include "link_source.h"
#include "link_tempo.h"
#include "moruControllers.h"
#include "moruMidiEvents.h"

namespace morux {
namespace {

using Clock = std::chrono::steady_clock;

// The frame's value of a system controller, or -1.
int valueOf(const EventList &frame, int controller)
{
    int value = -1;
    for (int i = 0; i < frame.count(); ++i) {
        const int32_t m = frame.at(i);
        if (moruMidiStatus(m) == (0xB0 | MORU_SYSTEM_CHANNEL) && moruMidiData1(m) == controller)
            value = moruMidiData2(m);
    }
    return value;
}

struct Rig {
    TempoReading reading{120.0, 4.0, 0.0, 0.0};
    LinkSource source;
    EventList frame;
    explicit Rig(bool on) : source(on, [this] { return reading; }) {}
    // One frame: collect, then (no engine here) routed as collected.
    void runFrame(const std::function<void()> &routing = {})
    {
        frame.clear();
        source.collect(frame);
        if (routing) routing();
        source.frameRouted(frame.items(), frame.count());
    }
    bool runUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
    {
        return test::runFramesUntil([this] { runFrame(); }, done, timeout);
    }
};

TEST(LinkSource, FollowsTheSessionTempoAndProposesItsOwn)
{
    ableton::Link peer(90.0);
    peer.enable(true);
    Rig rig(true);
    ASSERT_TRUE(rig.runUntil([&] { return rig.source.peers() > 0 && peer.numPeers() > 0; }, std::chrono::seconds(20)))
        << "the two peers did not find each other";

    // The peer sets 133 bpm: within 1 s a frame carries it as the precise tempo.
    auto state = peer.captureAppSessionState();
    state.setTempo(133.0, peer.clock().micros());
    peer.commitAppSessionState(state);
    const auto set = Clock::now();
    int value = -1;
    ASSERT_TRUE(rig.runUntil(
        [&] {
            const int msb = valueOf(rig.frame, MORU_CC_TEMPO_FINE_MSB), lsb = valueOf(rig.frame, MORU_CC_TEMPO_FINE_LSB);
            if (msb >= 0 && lsb >= 0) value = msb * 128 + lsb;
            return value == preciseTempoValue(133.0);
        },
        std::chrono::seconds(1)))
        << "last precise tempo seen " << value;
    EXPECT_LT(Clock::now() - set, std::chrono::seconds(1));
    rig.reading.bpm = 133.0;  // what routing the pair does
    rig.runFrame();
    EXPECT_EQ(valueOf(rig.frame, MORU_CC_TEMPO_FINE_MSB), -1) << "the tempo is sent again though the engine has it";

    // A tap in morux moves the engine to 97.25 bpm: the session takes it.
    rig.runFrame([&] { rig.reading.bpm = 97.25; });
    const bool proposed = rig.runUntil(
        [&] { return std::fabs(peer.captureAppSessionState().tempo() - 97.25) < 1e-3; }, std::chrono::seconds(1));
    EXPECT_TRUE(proposed) << "session tempo " << peer.captureAppSessionState().tempo();
    peer.enable(false);
}

TEST(LinkSource, OffLeavesTheTempoAloneAndTheSwitchTurnsItOn)
{
    ableton::Link peer(90.0);
    peer.enable(true);
    Rig rig(false);
    // Off: whatever the session does, nothing of Link enters the frame.
    const auto until = Clock::now() + std::chrono::milliseconds(800);
    while (Clock::now() < until) {
        rig.runFrame();
        for (int c : {MORU_CC_TEMPO_FINE_MSB, MORU_CC_BEAT_PHASE_MSB, MORU_CC_TEMPO_SOURCE, MORU_CC_LINK_PEERS})
            ASSERT_EQ(valueOf(rig.frame, c), -1) << "controller " << c << " while Link is off";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(peer.numPeers(), 0u);

    // The switch (controller 21) turns it on: Link leads the tempo, the peer is found.
    const int32_t on = moruPackMidi(0xB0 | MORU_SYSTEM_CHANNEL, MORU_CC_LINK_SWITCH, 127);
    rig.source.frameRouted(&on, 1);
    rig.runFrame();
    EXPECT_EQ(valueOf(rig.frame, MORU_CC_TEMPO_SOURCE), MORU_TEMPO_SOURCE_LINK);
    EXPECT_TRUE(rig.runUntil([&] { return valueOf(rig.frame, MORU_CC_LINK_PEERS) == 1; }, std::chrono::seconds(20)));
    // Joining took the session's tempo, 90 bpm.
    EXPECT_TRUE(rig.runUntil([&] { return valueOf(rig.frame, MORU_CC_TEMPO_FINE_MSB) >= 0; }, std::chrono::seconds(1)));

    const int32_t off = moruPackMidi(0xB0 | MORU_SYSTEM_CHANNEL, MORU_CC_LINK_SWITCH, 0);
    rig.source.frameRouted(&off, 1);
    rig.runFrame();
    EXPECT_EQ(valueOf(rig.frame, MORU_CC_TEMPO_SOURCE), MORU_TEMPO_SOURCE_INTERNAL);
    EXPECT_EQ(valueOf(rig.frame, MORU_CC_LINK_PEERS), 0);
    EXPECT_TRUE(rig.runUntil([&] { return peer.numPeers() == 0; }, std::chrono::seconds(20)));
    peer.enable(false);
}

}  // namespace
}  // namespace morux

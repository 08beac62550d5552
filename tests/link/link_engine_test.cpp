// The Link source in front of the engine's real clock and routing, against a
// peer in this process: after joining, the engine's beat phase stays within
// 5 ms of the session's, and a tempo set on the peer reaches the engine
// within 1 s, frames running as they would (every 5 ms here).
#include "ableton_link.h"
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "effect_slot.h"
#include "event_list.h"
#include "frame_loop.h"
#include "event_router.h"
#include "link_source.h"
#include "link_tempo.h"
#include "millisecond_clock.h"
#include "moruControllers.h"
#include "texture_slot.h"

namespace morux {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTracks = 16;

class LinkEngineTest : public ::testing::Test {
protected:
    LinkEngineTest()
    {
        for (int i = 0; i < kTracks; ++i) {
            owned[static_cast<size_t>(i)] = std::make_unique<Track>(i);
            owned[static_cast<size_t>(i)]->setTables(textures.get(), effects.get());
            tracks[static_cast<size_t>(i)] = owned[static_cast<size_t>(i)].get();
        }
        clock.setBeatPeriod(4);
    }

    // One frame as the engine runs it: tick, collect, route, frameRouted.
    void runFrame()
    {
        clock.tick();
        frame.clear();
        source.collect(frame);
        routeEvents(frame.items(), frame.count(), {tracks.data(), kTracks, clock, system, console});
        source.frameRouted(frame.items(), frame.count());
    }

    bool runUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
    {
        return test::runFramesUntil([this] { runFrame(); }, done, timeout);
    }

    // The engine's and the session's phase at one moment, in seconds apart.
    // A measurement the scheduler interrupted (the two readings more than
    // 0.3 ms apart) is taken again.
    double phaseGapNow(ableton::Link &peer)
    {
        for (;;) {
            const auto before = peer.clock().micros();
            const double engineSeconds = clock.secondsSinceStart();
            const auto after = peer.clock().micros();
            if (after - before > std::chrono::microseconds(300)) continue;
            const double quantum = clock.beatPeriod();
            const double session = peer.captureAppSessionState().phaseAtTime(before, quantum) / quantum;
            const double engine = cycleFraction(engineSeconds, clock.bpm(), quantum);
            return phaseGapSeconds(session, engine, quantum * 60.0 / clock.bpm());
        }
    }

    std::unique_ptr<TextureSlot[]> textures = std::make_unique<TextureSlot[]>(128);
    std::unique_ptr<moruEffect[]> effects = std::make_unique<moruEffect[]>(128);
    std::array<std::unique_ptr<Track>, kTracks> owned;
    std::array<Track *, kTracks> tracks{};
    EngineClock clock{millisecondsNow};
    SystemState system;
    TextPanel console{32, 3};
    LinkSource source{true, [this] { return readTempo(clock); }};
    EventList frame;
};

TEST_F(LinkEngineTest, BeatPhaseWithin5MillisecondsAndTempoWithinASecond)
{
    ableton::Link peer(100.0);
    peer.enable(true);
    ASSERT_TRUE(runUntil([&] { return source.peers() > 0 && peer.numPeers() > 0; }, std::chrono::seconds(20)))
        << "the peers did not find each other";
    EXPECT_EQ(system.tempoSource, MORU_TEMPO_SOURCE_LINK);

    // The peer moves the session: 133 bpm at a phase of its own.
    auto state = peer.captureAppSessionState();
    state.setTempo(133.0, peer.clock().micros());
    state.forceBeatAtTime(1.5, peer.clock().micros(), 4.0);
    peer.commitAppSessionState(state);
    const auto set = Clock::now();
    ASSERT_TRUE(runUntil([&] { return std::fabs(clock.bpm() - 133.0) < 1.0 / 32; }, std::chrono::seconds(1)))
        << "engine at " << clock.bpm() << " bpm";
    EXPECT_LT(Clock::now() - set, std::chrono::seconds(1));
    EXPECT_EQ(system.linkPeers, 1);

    // Over a second of frames, the phases agree within 5 ms after every frame.
    double worst = 0.0;
    const auto until = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < until) {
        runFrame();
        worst = std::max(worst, std::fabs(phaseGapNow(peer)));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_LT(worst, 0.005) << "worst phase gap " << worst * 1000 << " ms";
    std::printf("worst phase gap over 1 s: %.3f ms\n", worst * 1000);
    peer.enable(false);
}

}  // namespace
}  // namespace morux

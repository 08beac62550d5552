#include "clock_sender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ostream>
#include <mutex>
#include <thread>
#include <vector>

#include "moruControllers.h"
#include "moruMidiEvents.h"

namespace morux {
namespace {

int32_t cc(int channel, int controller, int value) { return moruPackMidi(0xB0 | channel, controller, value); }

TEST(TempoMirror, FollowsTheTempoControllersOfTheRoutedFrame)
{
    struct Case {
        std::vector<int32_t> frame;
        double bpm;
        bool restarted;
    };
    const Case cases[] = {
        {{}, 120.0, false},
        {{cc(3, MORU_CC_SET_BPM, 35)}, 140.0, false},
        {{cc(0, MORU_CC_NUDGE_BPM, 126)}, 121.0, false},
        {{cc(15, MORU_CC_TEMPO_FINE_MSB, 16), cc(15, MORU_CC_TEMPO_FINE_LSB, 40)}, (16 * 128 + 40) / 16.0, false},
        {{cc(15, MORU_CC_TEMPO_FINE_LSB, 40)}, 120.0, false},  // an LSB without its MSB
        {{cc(15, MORU_CC_TEMPO_RESTART, 0)}, 120.0, true},
        {{moruPackMidi(0x90, MORU_CC_SET_BPM, 35)}, 120.0, false},  // a note, not a controller
        // A tap that begins a measurement of five restarts the beat, as in the engine.
        {{cc(15, MORU_CC_TAP_TEMPO, 127)}, 120.0, true},
        {{cc(15, MORU_CC_TAP_TEMPO, 0)}, 120.0, false},  // a release
    };
    for (const Case &each : cases) {
        TempoMirror mirror;
        EXPECT_EQ(mirror.follow(each.frame.data(), static_cast<int>(each.frame.size())), each.restarted);
        EXPECT_DOUBLE_EQ(mirror.bpm(), each.bpm);
    }
}

// Taps restart the beat on the first of every five; a clear begins a new
// measurement. Each row is a sequence of frames of one message each.
TEST(TempoMirror, RestartsOnTheFirstTapOfEachMeasurement)
{
    const int32_t tap = cc(15, MORU_CC_TAP_TEMPO, 127), release = cc(15, MORU_CC_TAP_TEMPO, 0);
    const int32_t clear = cc(15, MORU_CC_TAP_CLEAR, 127);
    const struct {
        std::vector<int32_t> frames;
        std::vector<bool> restarted;
    } cases[] = {
        {{tap, tap, tap, tap, tap, tap}, {true, false, false, false, false, true}},
        {{tap, release, tap, release, tap}, {true, false, false, false, false}},
        {{tap, tap, clear, tap, tap}, {true, false, false, true, false}},
        {{clear, tap}, {false, true}},
    };
    for (const auto &each : cases) {
        TempoMirror mirror;
        for (size_t i = 0; i < each.frames.size(); ++i)
            EXPECT_EQ(mirror.follow(&each.frames[i], 1), each.restarted[i]) << i;
    }
}

// Bytes a PulseGrid places over cycles, at their frame on a frame counter.
struct Placed {
    uint64_t frame;
    unsigned char byte;
    bool operator==(const Placed &o) const { return frame == o.frame && byte == o.byte; }
};

std::ostream &operator<<(std::ostream &out, const Placed &p)
{
    return out << std::hex << int(p.byte) << std::dec << "@" << p.frame;
}

// Back-to-back cycles of `frames` frames lasting spanUsecs each, the first
// at firstUsecs and frame firstFrame.
struct Cycles {
    uint64_t firstUsecs, spanUsecs, firstFrame;
    uint32_t frames;
    int count;
};

void run(PulseGrid &grid, ClockTempo &tempo, const Cycles &c, std::vector<Placed> &placed)
{
    ClockByte bytes[PulseGrid::kMostBytes];
    for (int i = 0; i < c.count; ++i) {
        const uint64_t start = c.firstUsecs + static_cast<uint64_t>(i) * c.spanUsecs;
        const int n = grid.cycle(start, start + c.spanUsecs, c.frames, tempo, bytes);
        for (int b = 0; b < n; ++b) {
            ASSERT_LT(bytes[b].offset, c.frames);
            if (b > 0) {
                ASSERT_GE(bytes[b].offset, bytes[b - 1].offset) << "JACK takes events in frame order";
            }
            placed.push_back({c.firstFrame + static_cast<uint64_t>(i) * c.frames + bytes[b].offset, bytes[b].byte});
        }
    }
}

// Every pulse in the cycle that holds its time, on the frame its time falls
// on, whatever the cycle's length and however long JACK's clock says it
// lasts: pulse k at k x 60 / (bpm x 24) s (tempos and spans exact in binary).
TEST(PulseGrid, PlacesEachPulseOnTheFrameOfItsTime)
{
    const struct {
        double bpm, periodUsecs;
        uint64_t spanUsecs;
        uint32_t frames;
    } cases[] = {
        {125.0, 20000.0, 1000, 48},   {128.0, 19531.25, 1000, 48}, {250.0, 10000.0, 16000, 768},
        {128.0, 19531.25, 4000, 192}, {125.0, 20000.0, 1024, 48},  // a cycle a little longer than its frames
    };
    for (const auto &c : cases) {
        ClockTempo tempo;
        tempo.setBpm(c.bpm);
        tempo.restart();
        PulseGrid grid;
        std::vector<Placed> placed;
        const int cycles = static_cast<int>(1000000 / c.spanUsecs);  // about a second
        run(grid, tempo, {5000000, c.spanUsecs, 0, c.frames, cycles}, placed);
        ASSERT_GT(placed.size(), 2u);
        EXPECT_EQ(placed[0], (Placed{0, 0xFA})) << c.bpm << " " << c.frames;
        const size_t pulses = placed.size() - 1;
        const double lasted = static_cast<double>(cycles) * static_cast<double>(c.spanUsecs);
        EXPECT_EQ(pulses, static_cast<size_t>(std::ceil(lasted / c.periodUsecs))) << c.bpm << " " << c.frames;
        for (size_t k = 0; k < pulses; ++k) {
            const double at = static_cast<double>(k) * c.periodUsecs * c.frames / static_cast<double>(c.spanUsecs);
            ASSERT_EQ(placed[k + 1], (Placed{static_cast<uint64_t>(std::floor(at)), 0xF8}))
                << c.bpm << " " << c.frames << " pulse " << k;
        }
    }
}

// Cycles JACK skipped: the late pulse comes at the next cycle's first frame
// and the grid keeps its place; after a stall of over 0.25 s it begins again.
// A restart puts Start just before the next pulse; a new tempo counts from
// the pulse after it. Cycles of 1 ms and 48 frames, 125 BPM (20 ms a pulse).
TEST(PulseGrid, CatchesUpBeginsAgainAfterAStallAndFollowsRestartAndTempo)
{
    ClockTempo tempo;
    tempo.setBpm(125.0);
    PulseGrid grid;
    std::vector<Placed> placed;
    run(grid, tempo, {0, 1000, 0, 48, 50}, placed);           // 0 to 50 ms
    run(grid, tempo, {65000, 1000, 3120, 48, 20}, placed);    // 50 to 65 ms skipped
    EXPECT_EQ(placed, (std::vector<Placed>{{0, 0xF8}, {960, 0xF8}, {1920, 0xF8}, {3120, 0xF8}, {3840, 0xF8}}));

    placed.clear();
    run(grid, tempo, {1000000, 1000, 48000, 48, 1}, placed);  // a stall: begins again
    tempo.restart();
    tempo.setBpm(250.0);  // 10 ms, from the pulse after the next
    run(grid, tempo, {1001000, 1000, 48048, 48, 40}, placed);
    EXPECT_EQ(placed, (std::vector<Placed>{{48000, 0xF8},
                                           {48960, 0xFA},
                                           {48960, 0xF8},
                                           {49440, 0xF8},
                                           {49920, 0xF8}}));
    // A cycle JACK gives no time to holds nothing.
    ClockByte bytes[PulseGrid::kMostBytes];
    EXPECT_EQ(grid.cycle(2000000, 2000000, 48, tempo, bytes), 0);
}

// The fastest tempo in the longest JACK period at a low rate fits the room a
// cycle has; a burst that does not waits for the next cycle, in order.
TEST(PulseGrid, TheFastestTempoFitsACycleAndABurstWaitsItsTurn)
{
    ClockTempo tempo;
    tempo.setBpm(2000.0);  // held at 999: 2502.5 us a pulse
    const double period = 60e6 / (999.0 * 24.0);
    PulseGrid fast;
    std::vector<Placed> placed;
    run(fast, tempo, {0, 371520, 0, 8192, 4}, placed);  // 8192 frames at 22.05 kHz
    EXPECT_EQ(placed.size(), static_cast<size_t>(std::ceil(4 * 371520 / period)));

    // A cycle 0.249 s late owes 99 pulses and holds 74 more (8192 frames at
    // 44.1 kHz): 173 bytes.
    PulseGrid burst;
    placed.clear();
    run(burst, tempo, {0, 1451, 0, 64, 1}, placed);
    run(burst, tempo, {249000, 185760, 100000, 8192, 2}, placed);
    ASSERT_GT(placed.size(), static_cast<size_t>(PulseGrid::kMostBytes));
    EXPECT_EQ(placed[1].frame, 100000u);
    // A cycle's room less one for a Start, then the rest at the next cycle's first frame.
    EXPECT_LT(placed[PulseGrid::kMostBytes - 1].frame, 108192u);
    EXPECT_EQ(placed[PulseGrid::kMostBytes].frame, 108192u);
}

// The sender's thread against the steady clock: Start first, then pulses at
// the tempo. The spacing is checked loosely (the test runs on loaded
// machines); bench/ measures the jitter through JACK.
TEST(ClockSender, SendsStartThenPulsesAtTheTempoAndStartAgainOnRestart)
{
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::vector<std::pair<unsigned char, Clock::time_point>> sent;
    ClockTempo tempo;
    tempo.setBpm(300.0);  // 120 pulses a second
    tempo.restart();
    ClockSender sender;
    const Clock::time_point began = Clock::now();
    sender.start(
        [&](const unsigned char *bytes, size_t count) {
            ASSERT_EQ(count, 1u);
            std::lock_guard<std::mutex> lock(mutex);
            sent.emplace_back(bytes[0], Clock::now());
        },
        tempo);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    tempo.restart();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sender.stop();
    const double ran = std::chrono::duration<double>(Clock::now() - began).count();
    EXPECT_FALSE(sender.running());

    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_GT(sent.size(), 10u);
    EXPECT_EQ(sent[0].first, 0xFA);
    int starts = 0, pulses = 0;
    for (size_t i = 0; i < sent.size(); ++i) {
        if (sent[i].first == 0xFA) {
            ++starts;
            ASSERT_LT(i + 1, sent.size());
            EXPECT_EQ(sent[i + 1].first, 0xF8) << "a Start goes just before a pulse";
        } else {
            EXPECT_EQ(sent[i].first, 0xF8);
            ++pulses;
        }
    }
    EXPECT_EQ(starts, 2);
    // 120 pulses a second for as long as it ran (the sleeps of this thread
    // may overrun on a loaded machine); a stalled sender may lose a few.
    EXPECT_GE(pulses, static_cast<int>(ran * 120 * 0.75)) << ran << " s";
    EXPECT_LE(pulses, static_cast<int>(ran * 120) + 2) << ran << " s";
    const double span = std::chrono::duration<double>(sent.back().second - sent.front().second).count();
    EXPECT_NEAR(span / (pulses - 1), 1.0 / 120.0, 0.002);
}

// At 1 BPM a pulse is 2.5 s away: the sender sleeps in slices and stops soon,
// and a tempo set while it sleeps takes effect from the next pulse.
TEST(ClockSender, StopsSoonAtTheSlowestTempoAndFollowsATempoChange)
{
    using Clock = std::chrono::steady_clock;
    std::atomic<int> pulses{0};
    ClockTempo tempo;
    tempo.setBpm(0.5);  // held at 1
    ClockSender sender;
    sender.start([&](const unsigned char *bytes, size_t) { pulses += bytes[0] == 0xF8; }, tempo);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(pulses.load(), 1);  // the first goes out at once, the next in 2.5 s
    const Clock::time_point stopping = Clock::now();
    sender.stop();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - stopping).count(), 1.0);

    pulses = 0;
    tempo.setBpm(1.0);
    sender.start([&](const unsigned char *bytes, size_t) { pulses += bytes[0] == 0xF8; }, tempo);
    tempo.setBpm(600.0);  // 240 pulses a second from the pulse after the first
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    sender.stop();
    EXPECT_GT(pulses.load(), 100);  // about 2 + 0.5 s x 240 (loaded machines lose some)
}

}  // namespace
}  // namespace morux

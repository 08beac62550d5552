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

// Bytes a PulseGrid places over cycles, at their frame on JACK's counter.
struct Placed {
    uint32_t frame;
    unsigned char byte;
    bool operator==(const Placed &o) const { return frame == o.frame && byte == o.byte; }
};

std::ostream &operator<<(std::ostream &out, const Placed &p) { return out << std::hex << int(p.byte) << std::dec << "@" << p.frame; }

void runCycles(PulseGrid &grid, ClockTempo &tempo, uint32_t first, uint32_t frames, int cycles,
               std::vector<Placed> &placed)
{
    ClockByte bytes[PulseGrid::kMostBytes];
    for (int c = 0; c < cycles; ++c) {
        const uint32_t start = first + static_cast<uint32_t>(c) * frames;
        const int n = grid.cycle(start, frames, tempo, bytes);
        for (int i = 0; i < n; ++i) {
            ASSERT_LT(bytes[i].offset, frames);
            if (i > 0) {
                ASSERT_GE(bytes[i].offset, bytes[i - 1].offset) << "JACK takes events in frame order";
            }
            placed.push_back({start + bytes[i].offset, bytes[i].byte});
        }
    }
}

// Every pulse on the frame it falls on, whatever the cycle length and across
// the wrap of JACK's frame counter: 60 x 48000 / (bpm x 24) frames apart.
TEST(PulseGrid, PlacesEachPulseOnItsFrame)
{
    const struct {
        double bpm;
        double period;  // frames, exact in binary
        uint32_t first, frames;
    } cases[] = {
        {120.0, 1000.0, 0, 32},    {120.0, 1000.0, 5000, 4096}, {128.0, 937.5, 0, 64},
        {250.0, 480.0, 0, 1024},   {128.0, 937.5, 0xFFFFF000u, 256},  // the counter wraps
    };
    for (const auto &c : cases) {
        ClockTempo tempo;
        tempo.setBpm(c.bpm);
        tempo.restart();
        PulseGrid grid(48000.0);
        std::vector<Placed> placed;
        const int cycles = static_cast<int>(48000 / c.frames);  // one second
        runCycles(grid, tempo, c.first, c.frames, cycles, placed);
        ASSERT_GT(placed.size(), 2u);
        EXPECT_EQ(placed[0], (Placed{c.first, 0xFA})) << c.bpm << " " << c.frames;
        const size_t pulses = placed.size() - 1;
        EXPECT_EQ(pulses, static_cast<size_t>(std::ceil(cycles * c.frames / c.period))) << c.bpm << " " << c.frames;
        for (size_t k = 0; k < pulses; ++k) {
            const auto expected = c.first + static_cast<uint32_t>(std::floor(static_cast<double>(k) * c.period + 1e-9));
            ASSERT_EQ(placed[k + 1], (Placed{expected, 0xF8})) << c.bpm << " " << c.frames << " pulse " << k;
        }
    }
}

// Cycles JACK skipped: the late pulse comes at the next cycle's first frame
// and the grid keeps its place; after a stall of over 0.25 s it begins again.
// A restart puts Start just before the next pulse; a new tempo counts from
// the pulse after it.
TEST(PulseGrid, CatchesUpBeginsAgainAfterAStallAndFollowsRestartAndTempo)
{
    ClockTempo tempo;  // 120 BPM: 1000 frames a pulse
    PulseGrid grid(48000.0);
    std::vector<Placed> placed;
    runCycles(grid, tempo, 0, 256, 10, placed);    // frames 0 to 2559
    runCycles(grid, tempo, 3584, 256, 2, placed);  // 2560 to 3583 skipped
    EXPECT_EQ(placed, (std::vector<Placed>{{0, 0xF8}, {1000, 0xF8}, {2000, 0xF8}, {3584, 0xF8}, {4000, 0xF8}}));

    placed.clear();
    runCycles(grid, tempo, 100000, 256, 1, placed);  // a stall: begins again
    tempo.restart();
    tempo.setBpm(240.0);  // 500 frames, from the pulse after the next
    runCycles(grid, tempo, 100256, 256, 10, placed);
    EXPECT_EQ(placed, (std::vector<Placed>{{100000, 0xF8},
                                           {101000, 0xFA},
                                           {101000, 0xF8},
                                           {101500, 0xF8},
                                           {102000, 0xF8},
                                           {102500, 0xF8}}));
}

// The fastest tempo at a low rate in the longest JACK period fits the room a
// cycle has; a burst that does not waits for the next cycle, in order.
TEST(PulseGrid, TheFastestTempoFitsACycleAndABurstWaitsItsTurn)
{
    ClockTempo tempo;
    tempo.setBpm(2000.0);  // held at 999
    PulseGrid fast(22050.0);
    std::vector<Placed> placed;
    runCycles(fast, tempo, 0, 8192, 4, placed);
    EXPECT_EQ(placed.size(), static_cast<size_t>(std::ceil(4 * 8192 / (60.0 * 22050.0 / (999.0 * 24.0)))));

    // At 44.1 kHz (110.4 frames a pulse) a cycle 0.249 s late owes 99 pulses
    // and holds 74 more: 173 bytes.
    PulseGrid burst(44100.0);
    placed.clear();
    runCycles(burst, tempo, 0, 64, 1, placed);
    runCycles(burst, tempo, 11000, 8192, 2, placed);
    ASSERT_GT(placed.size(), static_cast<size_t>(PulseGrid::kMostBytes));
    EXPECT_EQ(placed[1].frame, 11000u);
    // A cycle's room less one for a Start, then the rest at the next cycle's start.
    EXPECT_LT(placed[PulseGrid::kMostBytes - 1].frame, 19192u);
    EXPECT_EQ(placed[PulseGrid::kMostBytes].frame, 19192u);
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

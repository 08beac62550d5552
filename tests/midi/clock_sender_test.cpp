#include "clock_sender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
    };
    for (const Case &each : cases) {
        TempoMirror mirror;
        EXPECT_EQ(mirror.follow(each.frame.data(), static_cast<int>(each.frame.size())), each.restarted);
        EXPECT_DOUBLE_EQ(mirror.bpm(), each.bpm);
    }
}

// The sender's thread against the steady clock: Start first, then pulses at
// the tempo. The spacing is checked loosely (the test runs on loaded
// machines); bench/ measures the jitter through JACK.
TEST(ClockSender, SendsStartThenPulsesAtTheTempoAndStartAgainOnRestart)
{
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::vector<std::pair<unsigned char, Clock::time_point>> sent;
    ClockSender sender;
    const Clock::time_point began = Clock::now();
    sender.start(
        [&](const unsigned char *bytes, size_t count) {
            ASSERT_EQ(count, 1u);
            std::lock_guard<std::mutex> lock(mutex);
            sent.emplace_back(bytes[0], Clock::now());
        },
        300.0);  // 120 pulses a second
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sender.restart();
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
    ClockSender sender;
    sender.start([&](const unsigned char *bytes, size_t) { pulses += bytes[0] == 0xF8; }, 0.5);  // held at 1
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(pulses.load(), 1);  // the first goes out at once, the next in 2.5 s
    const Clock::time_point stopping = Clock::now();
    sender.stop();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - stopping).count(), 1.0);

    pulses = 0;
    sender.start([&](const unsigned char *bytes, size_t) { pulses += bytes[0] == 0xF8; }, 1.0);
    sender.setBpm(600.0);  // 240 pulses a second from the pulse after the first
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    sender.stop();
    EXPECT_GT(pulses.load(), 100);  // about 2 + 0.5 s x 240 (loaded machines lose some)
}

}  // namespace
}  // namespace morux

#include "clock_follower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "moruControllers.h"
#include "moruMidiEvents.h"

namespace morux {
namespace {

constexpr int kSystem = 0xB0 | MORU_SYSTEM_CHANNEL;

// What the follower sent, decoded as the engine reads it.
struct Heard {
    std::vector<double> tempos;  // each precise tempo pair
    std::vector<int> sources;    // each tempo source
    int restarts = 0;
    double firstTempoAt = -1;
    double lastTempoAt = -1;
};

class Listener {
public:
    void poll(ClockFollower &clock, double seconds)
    {
        int32_t out[8];
        const int count = clock.poll(seconds, out, 8);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(moruMidiStatus(out[i]), kSystem);
            const int value = moruMidiData2(out[i]);
            switch (moruMidiData1(out[i])) {
            case MORU_CC_TEMPO_FINE_MSB: msb_ = value; break;
            case MORU_CC_TEMPO_FINE_LSB:
                ASSERT_GE(msb_, 0) << "LSB without its MSB";
                heard.tempos.push_back((msb_ * 128 + value) / 16.0);
                if (heard.firstTempoAt < 0) heard.firstTempoAt = seconds;
                heard.lastTempoAt = seconds;
                msb_ = -1;
                break;
            case MORU_CC_TEMPO_SOURCE: heard.sources.push_back(value); break;
            case MORU_CC_TEMPO_RESTART: ++heard.restarts; break;
            default: ADD_FAILURE() << "unexpected controller " << moruMidiData1(out[i]);
            }
        }
    }
    Heard heard;

private:
    int msb_ = -1;
};

// Pulses at bpm from start for seconds, each moved by up to jitter seconds,
// polled at 60 frames a second as the frame does. Answers when the next
// pulse of the same grid is due.
double play(ClockFollower &clock, Listener &listener, double bpm, double start, double seconds, double jitter,
            unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> shift(-jitter, jitter);
    const double period = 60.0 / (bpm * 24.0);
    double nextFrame = start;
    int pulse = 0;
    for (; start + pulse * period < start + seconds; ++pulse) {
        const double t = start + pulse * period;
        while (nextFrame < t) {
            listener.poll(clock, nextFrame);
            nextFrame += 1.0 / 60.0;
        }
        clock.receive(0xF8, t + shift(random));
    }
    listener.poll(clock, start + seconds);
    return start + pulse * period;
}

TEST(ClockFollower, LocksToASteadyClockWithJitterWithinTwoSecondsAndStaysStill)
{
    const double cases[] = {130.0, 90.0, 174.0, 60.0};
    for (const double bpm : cases) {
        ClockFollower clock;
        Listener listener;
        const double next = play(clock, listener, bpm, 100.0, 2.0, 0.002);
        ASSERT_FALSE(listener.heard.tempos.empty()) << bpm;
        EXPECT_NEAR(listener.heard.tempos.back(), bpm, 0.5) << bpm;
        EXPECT_EQ(listener.heard.sources, std::vector<int>{MORU_TEMPO_SOURCE_MIDI_CLOCK}) << bpm;
        // Twenty more seconds of the same clock, on the same pulse grid: the
        // panel does not flicker.
        const size_t locked = listener.heard.tempos.size();
        play(clock, listener, bpm, next, 20.0, 0.002, 11);
        EXPECT_EQ(listener.heard.tempos.size(), locked) << bpm << " moved to " << listener.heard.tempos.back();
    }
}

TEST(ClockFollower, FollowsATempoChange)
{
    ClockFollower clock;
    Listener listener;
    play(clock, listener, 120.0, 0.0, 4.0, 0.001);
    play(clock, listener, 128.0, 4.0, 4.0, 0.001);
    EXPECT_NEAR(listener.heard.tempos.back(), 128.0, 0.2);
}

TEST(ClockFollower, AbsurdRatesStayWithinOneTo999Bpm)
{
    {
        ClockFollower clock;
        Listener listener;
        play(clock, listener, 5000.0, 0.0, 1.0, 0.0);
        ASSERT_FALSE(listener.heard.tempos.empty());
        for (double tempo : listener.heard.tempos) EXPECT_LE(tempo, 999.0);
    }
    for (const double interval : {60.0, 2.5}) {  // one pulse a minute; 1 BPM
        ClockFollower clock;
        Listener listener;
        for (int i = 0; i < 40; ++i) {
            clock.receive(0xF8, i * interval);
            listener.poll(clock, i * interval + 0.01);
        }
        EXPECT_TRUE(listener.heard.tempos.empty()) << interval;
        EXPECT_TRUE(listener.heard.sources.empty()) << interval;
    }
    {  // Pulses all at one instant never divide by zero.
        ClockFollower clock;
        Listener listener;
        for (int i = 0; i < 30; ++i) clock.receive(0xF8, 5.0);
        listener.poll(clock, 5.0);
        ASSERT_EQ(listener.heard.tempos.size(), 1u);
        EXPECT_LE(listener.heard.tempos[0], 999.0);
    }
}

TEST(ClockFollower, StartAndContinueRestartAtTheNextPulseStopHoldsSilenceHandsBack)
{
    ClockFollower clock;
    Listener listener;
    play(clock, listener, 130.0, 0.0, 2.0, 0.0);
    for (const int status : {0xFA, 0xFB}) {
        clock.receive(status, 2.001);
        listener.poll(clock, 2.002);
        EXPECT_EQ(listener.heard.restarts, status == 0xFA ? 0 : 1) << "before the pulse";
        clock.receive(0xF8, 2.003);
        listener.poll(clock, 2.004);
        EXPECT_EQ(listener.heard.restarts, status == 0xFA ? 1 : 2) << "at the pulse";
    }
    // Stop: the tempo holds while the pulses are gone for less than two seconds.
    clock.receive(0xFC, 2.01);
    const size_t tempos = listener.heard.tempos.size();
    listener.poll(clock, 3.9);
    EXPECT_EQ(listener.heard.sources, std::vector<int>{MORU_TEMPO_SOURCE_MIDI_CLOCK});
    EXPECT_TRUE(clock.leading());
    // Two seconds of silence: the internal tempo leads again, once.
    listener.poll(clock, 4.1);
    listener.poll(clock, 9.0);
    EXPECT_EQ(listener.heard.sources,
              (std::vector<int>{MORU_TEMPO_SOURCE_MIDI_CLOCK, MORU_TEMPO_SOURCE_INTERNAL}));
    EXPECT_EQ(listener.heard.tempos.size(), tempos);
    EXPECT_EQ(listener.heard.restarts, 2);
    // A Stop before the pulse cancels a pending Start.
    clock.receive(0xFA, 9.1);
    clock.receive(0xFC, 9.2);
    clock.receive(0xF8, 9.3);
    listener.poll(clock, 9.4);
    EXPECT_EQ(listener.heard.restarts, 2);
}

TEST(ClockFollower, TakesOnlyTheClockBytes)
{
    for (int status = 0x80; status <= 0xFF; ++status)
        EXPECT_EQ(ClockFollower::takes(status), status == 0xF8 || status == 0xFA || status == 0xFB || status == 0xFC)
            << status;
}

}  // namespace
}  // namespace morux

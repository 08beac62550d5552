// Tapped tempo reaches the listeners of the frame list: the real router taps
// the real clock, the announcer puts the precise pair into the next frame, and
// the MIDI library's tempo mirror (which steers the clock out) lands on it.
#include "tempo_announcer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "clock_sender.h"
#include "event_list.h"
#include "event_router.h"
#include "moruControllers.h"
#include "moruMidiEvents.h"
#include "../support/routed_state.h"

namespace morux {
namespace {

const int32_t kTap = moruPackMidi(0xB0 | MORU_SYSTEM_CHANNEL, MORU_CC_TAP_TEMPO, 127);

class TempoAnnouncerTest : public ::testing::Test, public RoutedState {
protected:
    // One frame as the engine runs it: collect (these messages, then the
    // announcer's), route, and let the announcer and the mirror see the list.
    std::vector<int32_t> frame(const std::vector<int32_t> &messages)
    {
        EventList list;
        for (int32_t m : messages) list.push(m);
        announcer.collect(list);
        routeEvents(list.items(), list.count(), targets());
        announcer.frameRouted(list.items(), list.count());
        mirrorRestarted = mirror.follow(list.items(), list.count());
        return std::vector<int32_t>(list.items(), list.items() + list.count());
    }

    // Five taps PERIOD ms apart, each in a frame of its own.
    void tapAt(uint32_t period)
    {
        for (int i = 0; i < 5; ++i) {
            if (i > 0) now += period;
            frame({kTap});
        }
    }

    TempoAnnouncer announcer{clock};
    TempoMirror mirror;
    bool mirrorRestarted = false;  // in the last frame
};

TEST_F(TempoAnnouncerTest, TappedTempoIsAnnouncedOnceAndTheMirrorFollows)
{
    tapAt(410);  // four beats in 1.64 s: 146.34 BPM
    EXPECT_NEAR(clock.bpm(), 240.0f / 1.64f, 0.01f);
    EXPECT_DOUBLE_EQ(mirror.bpm(), 120.0);  // the taps alone say nothing to it

    const std::vector<int32_t> next = frame({});
    const int sixteenths = static_cast<int>(std::lround(240.0 / 1.64 * 16.0));  // 2341
    const int status = 0xB0 | MORU_SYSTEM_CHANNEL;
    EXPECT_EQ(next, (std::vector<int32_t>{moruPackMidi(status, MORU_CC_TEMPO_FINE_MSB, sixteenths >> 7),
                                          moruPackMidi(status, MORU_CC_TEMPO_FINE_LSB, sixteenths & 0x7F)}));
    // Engine and mirror agree exactly, on the nearest 1/16 BPM.
    EXPECT_DOUBLE_EQ(mirror.bpm(), sixteenths / 16.0);
    EXPECT_FLOAT_EQ(clock.bpm(), static_cast<float>(sixteenths / 16.0));
    // Once: the pair itself is a tempo message, nothing more follows.
    EXPECT_TRUE(frame({}).empty());
}

TEST_F(TempoAnnouncerTest, TempoControllersAreNotAnnouncedAgain)
{
    const int status = 0xB0 | MORU_SYSTEM_CHANNEL;
    const std::vector<int32_t> cases[] = {
        {moruPackMidi(status, MORU_CC_SET_BPM, 35)},     // 140
        {moruPackMidi(0xB3, MORU_CC_NUDGE_BPM, 90)},     // any channel
        {moruPackMidi(status, MORU_CC_TEMPO_FINE_MSB, 17), moruPackMidi(status, MORU_CC_TEMPO_FINE_LSB, 3)},
    };
    for (const std::vector<int32_t> &messages : cases) {
        const float before = clock.bpm();
        frame(messages);
        EXPECT_NE(clock.bpm(), before);
        EXPECT_TRUE(frame({}).empty()) << messages.size();
        EXPECT_NEAR(mirror.bpm(), clock.bpm(), 1e-4);
    }
}

TEST_F(TempoAnnouncerTest, AMistapChangesNothingAndAnnouncesNothing)
{
    tapAt(200);  // four beats in 0.8 s: taken as a mistap, the tempo stays
    EXPECT_FLOAT_EQ(clock.bpm(), 120.0f);
    EXPECT_TRUE(frame({}).empty());
}

// The clock out sends Start whenever the engine's beat restarts: the mirror
// (which steers it) must see every restart the real router makes, taps
// included, and no other: one run of frames of one message each.
TEST_F(TempoAnnouncerTest, TheMirrorSeesEveryRestartOfTheEnginesBeat)
{
    const int status = 0xB0 | MORU_SYSTEM_CHANNEL;
    const int32_t release = moruPackMidi(status, MORU_CC_TAP_TEMPO, 0);
    const int32_t clear = moruPackMidi(status, MORU_CC_TAP_CLEAR, 127);
    const int32_t restart = moruPackMidi(status, MORU_CC_TEMPO_RESTART, 127);
    const int32_t bpm = moruPackMidi(status, MORU_CC_SET_BPM, 35);
    const int32_t run[] = {kTap, release, kTap, kTap,    kTap,    kTap, kTap,  // a sixth tap begins anew
                           kTap, kTap,    clear, kTap,    restart, kTap, bpm,   restart, kTap};
    int restarts = 0;
    for (size_t step = 0; step < std::size(run); ++step) {
        now += 1000;  // the engine's beat restarted when its time counts from now
        frame({run[step]});
        const bool engineRestarted = clock.secondsSinceStart() == 0.0f;
        EXPECT_EQ(mirrorRestarted, engineRestarted) << "step " << step;
        restarts += engineRestarted;
    }
    EXPECT_EQ(restarts, 5);  // taps 1 and 6, the tap after the clear, two restarts
}

}  // namespace
}  // namespace morux

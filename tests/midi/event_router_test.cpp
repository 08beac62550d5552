/*
 * Checks what routing a frame of packed MIDI messages does to engine state through the RoutedState
 * fixture. Each call to route applies one frame: the tracks, the one clock, the system state and
 * the console. Each track collects the messages of its channel, rebuilt for every frame. Control
 * changes set fields of that track, while system controllers act from any channel. Later tests
 * take a set snapshot, replay its messages into a fresh state and compare the two. The fixture's
 * now is a millisecond counter: moving it 250 after a restart gives 0.25 s.
 */
#include "event_router.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect_slot.h"
#include "moruControllers.h"
#include "moruMidiEvents.h"
#include "set_snapshot.h"
#include "texture_slot.h"
#include "../support/routed_state.h"

namespace morux {
namespace {

constexpr int kTracks = RoutedState::kTracks;

class EventRouterTest : public ::testing::Test, public RoutedState {};

// Status 0x95 is a note-on on channel 5, so only track 5 gets it. The clock keeps its defaults of
// 120 BPM and a beat period of 1.
TEST_F(EventRouterTest, ANoteOnReachesOnlyTheTrackOfItsChannelAndChangesNothingElse)
{
    const int32_t noteOn = moruPackMidi(0x95, 60, 100);
    route({noteOn});
    for (int t = 0; t < kTracks; ++t) {
        EXPECT_EQ(eventsOf(t), t == 5 ? std::vector<int32_t>{noteOn} : std::vector<int32_t>{}) << t;
        EXPECT_EQ(tracks[static_cast<size_t>(t)]->volume(), 0);
        EXPECT_EQ(tracks[static_cast<size_t>(t)]->effectIndex(), 0);
        EXPECT_EQ(tracks[static_cast<size_t>(t)]->textureIndex(), 0);
    }
    EXPECT_FLOAT_EQ(clock.bpm(), 120.0f);
    EXPECT_FLOAT_EQ(clock.beatPeriod(), 1.0f);
}

// Controllers 7, 8, 10, 52 and 53 set volume, crossfade, side, effect index and texture index.
// Values above 127 are stored as 127, as the last two cases show.
TEST_F(EventRouterTest, TrackControllersSetTheTrackOfTheChannel)
{
    const struct {
        int controller, value;
        int (Track::*read)() const;
        int expected;
    } cases[] = {
        {7, 100, &Track::volume, 100},     {8, 64, &Track::crossfade, 64},
        {10, 127, &Track::side, 127},      {52, 3, &Track::effectIndex, 3},
        {53, 9, &Track::textureIndex, 9},  {52, 200, &Track::effectIndex, 127},
        {53, 255, &Track::textureIndex, 127},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.controller);
        route({moruPackMidi(0xB0, c.controller, c.value)});
        EXPECT_EQ((tracks[0]->*c.read)(), c.expected);
        EXPECT_EQ((tracks[1]->*c.read)(), 0);
    }
    // The track's context also carries the texture index, left at 127 by the last case.
    EXPECT_EQ(tracks[0]->context().texid, 127);
}

// Messages apply in frame order, so the last volume wins. The track's event list still holds all
// three, the parameter in between included.
TEST_F(EventRouterTest, TheLaterOfTwoVolumesWinsAndTheEffectSeesBoth)
{
    const std::vector<int32_t> frame = {moruPackMidi(0xB3, 7, 20), moruPackMidi(0xB3, 102, 5),
                                        moruPackMidi(0xB3, 7, 90)};
    route(frame);
    EXPECT_EQ(tracks[3]->volume(), 90);
    EXPECT_EQ(eventsOf(3), frame);
}

// Controller 22 sets the tempo at four times its value: 30 gives 120 and 31 gives 124. On 54, a
// value of 63 leaves the tempo and 126 raises it by one. Controller 23 sets the beat period
// directly; 55 sets it to one over the value, with 0 giving an infinite period. No track volume
// changes, whatever channel these arrive on.
TEST_F(EventRouterTest, TempoControllersActOnTheOneClockWhateverTheChannel)
{
    route({moruPackMidi(0xB9, 22, 30)});
    EXPECT_FLOAT_EQ(clock.bpm(), 120.0f);
    route({moruPackMidi(0xB9, 22, 31)});
    EXPECT_FLOAT_EQ(clock.bpm(), 124.0f);
    route({moruPackMidi(0xBF, 54, 63)});
    EXPECT_FLOAT_EQ(clock.bpm(), 124.0f);
    route({moruPackMidi(0xB2, 54, 126)});
    EXPECT_FLOAT_EQ(clock.bpm(), 125.0f);
    route({moruPackMidi(0xB0, 23, 8)});
    EXPECT_FLOAT_EQ(clock.beatPeriod(), 8.0f);
    route({moruPackMidi(0xB4, 55, 4)});
    EXPECT_FLOAT_EQ(clock.beatPeriod(), 0.25f);
    route({moruPackMidi(0xB4, 55, 0)});
    EXPECT_TRUE(std::isinf(clock.beatPeriod()));
    for (int t = 0; t < kTracks; ++t) EXPECT_EQ(tracks[static_cast<size_t>(t)]->volume(), 0);
}

// Note, aftertouch and pitch bend with controller-like bytes change nothing, yet all three still
// reach track 0 as events.
TEST_F(EventRouterTest, OnlyControlChangesActNotOtherKindsWithTheSameBytes)
{
    route({moruPackMidi(0x90, 7, 100), moruPackMidi(0xA0, 52, 3), moruPackMidi(0xE0, 22, 1)});
    EXPECT_EQ(tracks[0]->volume(), 0);
    EXPECT_EQ(tracks[0]->effectIndex(), 0);
    EXPECT_FLOAT_EQ(clock.bpm(), 120.0f);
    EXPECT_EQ(eventsOf(0).size(), 3u);
}

// A track's events from one frame never carry into the next, even an empty one.
TEST_F(EventRouterTest, EachFrameStartsEveryTrackEmpty)
{
    route({moruPackMidi(0x90, 1, 1), moruPackMidi(0x9F, 1, 1)});
    route({moruPackMidi(0x91, 2, 2)});
    EXPECT_TRUE(eventsOf(0).empty());
    EXPECT_TRUE(eventsOf(15).empty());
    EXPECT_EQ(eventsOf(1), (std::vector<int32_t>{moruPackMidi(0x91, 2, 2)}));
    route({});
    EXPECT_TRUE(eventsOf(1).empty());
}

// Of 1030 volume messages, the track keeps only its first 1024 as events. All 1030 still apply:
// the final volume is 1029 mod 128 = 5, and the console's newest line shows that last message.
TEST_F(EventRouterTest, ATrackKeepsItsFirst1024MessagesOfAFrameButEveryOneIsApplied)
{
    std::vector<int32_t> frame;
    for (int i = 0; i < 1030; ++i) frame.push_back(moruPackMidi(0xB6, 7, i % 128));
    route(frame);
    const std::vector<int32_t> kept = eventsOf(6);
    ASSERT_EQ(kept.size(), 1024u);
    EXPECT_EQ(kept.back(), frame[1023]);
    EXPECT_EQ(tracks[6]->volume(), 1029 % 128);
    EXPECT_STREQ(console.line(0), "b6 7 5");
}

TEST_F(EventRouterTest, WritesEveryMessageToTheConsoleNewestFirst)
{
    route({moruPackMidi(0xB0, 7, 100), moruPackMidi(0x9C, 60, 0), moruPackMidi(0xF8, 0, 0)});
    EXPECT_STREQ(console.line(0), "f8 0 0");
    EXPECT_STREQ(console.line(1), "9c 60 0");
    EXPECT_STREQ(console.line(2), "b0 7 100");
}

// The system controllers act whatever the channel: each case routes its
// messages on one channel and reads what they changed.
TEST_F(EventRouterTest, SystemControllersActOnTheEngineFromAnyChannel)
{
    // Before each case the system state is reset, the tempo set back to 120, and track 0 selected
    // through the system channel. The same controls are then tried on channels 0, 7 and the system
    // channel.
    const struct Case {
        const char *title;
        std::vector<std::array<int, 2>> controls;  // controller, value
        float bpm;
        int selected;
    } cases[] = {
        {"select track 9", {{MORU_CC_SELECT_TRACK, 9}}, 120.0f, 9},
        {"select beyond the last track", {{MORU_CC_SELECT_TRACK, 100}}, 120.0f, 15},
        {"precise tempo 128.5", {{MORU_CC_TEMPO_FINE_MSB, 16}, {MORU_CC_TEMPO_FINE_LSB, 8}}, 128.5f, 0},
        {"precise tempo at its top", {{MORU_CC_TEMPO_FINE_MSB, 127}, {MORU_CC_TEMPO_FINE_LSB, 127}}, 1023.9375f, 0},
        {"the MSB alone waits", {{MORU_CC_TEMPO_FINE_MSB, 16}}, 120.0f, 0},
        {"an LSB before any MSB is ignored", {{MORU_CC_TEMPO_FINE_LSB, 8}}, 120.0f, 0},
        {"a pair of zero is ignored", {{MORU_CC_TEMPO_FINE_MSB, 0}, {MORU_CC_TEMPO_FINE_LSB, 0}}, 120.0f, 0},
        {"the MSB stays for the next LSB",
         {{MORU_CC_TEMPO_FINE_MSB, 10}, {MORU_CC_TEMPO_FINE_LSB, 0}, {MORU_CC_TEMPO_FINE_LSB, 64}},
         84.0f,
         0},
    };
    for (const Case &c : cases) {
        for (const int channel : {0, 7, MORU_SYSTEM_CHANNEL}) {
            SCOPED_TRACE(std::string(c.title) + " on channel " + std::to_string(channel));
            system = SystemState{};
            clock.setBpmValue(120.0f);
            route({moruPackMidi(0xB0 | MORU_SYSTEM_CHANNEL, MORU_CC_SELECT_TRACK, 0)});
            std::vector<int32_t> frame;
            for (const auto &[controller, value] : c.controls)
                frame.push_back(moruPackMidi(0xB0 | channel, controller, value));
            route(frame);
            EXPECT_FLOAT_EQ(clock.bpm(), c.bpm);
            for (int t = 0; t < kTracks; ++t) EXPECT_EQ(tracks[static_cast<size_t>(t)]->selected(), t == c.selected) << t;
            // System controllers also remain events of the track whose channel carried them.
            EXPECT_EQ(eventsOf(channel).size(), frame.size());
        }
    }
}

// Presses 800 ms apart give 60000 / 800 = 75 BPM. Each frame's press counts once; value 0 and
// value 63 do not. After five taps the count returns to 0. The next tap, value 64 on another
// channel, starts a new count of 1 and sets the time origin to now.
TEST_F(EventRouterTest, TapsOnControllerTwentyFourMeasureLikeThePad)
{
    const int32_t press = moruPackMidi(0xBF, MORU_CC_TAP_TEMPO, 127);
    const int32_t release = moruPackMidi(0xBF, MORU_CC_TAP_TEMPO, 0);
    for (int i = 0; i < 5; ++i) {
        now = 10000u + static_cast<uint32_t>(i) * 800u;
        route({press, release, moruPackMidi(0xBF, MORU_CC_TAP_TEMPO, 63)});
        EXPECT_EQ(system.tap.count(), (i + 1) % 5);
    }
    EXPECT_FLOAT_EQ(clock.bpm(), 75.0f);
    now = 20000u;
    route({moruPackMidi(0xB3, MORU_CC_TAP_TEMPO, 64)});
    EXPECT_EQ(system.tap.count(), 1);
    EXPECT_FLOAT_EQ(clock.secondsSinceStart(), 0.0f);
}

// After a tick, now 4000 reads as 3 s since start. A restart makes now the new origin, so 250 ms
// later the time is 0.25 s while the tempo stays unchanged.
TEST_F(EventRouterTest, RestartCountsTimeAgainFromNow)
{
    clock.tick();
    now = 4000u;
    EXPECT_FLOAT_EQ(clock.secondsSinceStart(), 3.0f);
    route({moruPackMidi(0xB5, MORU_CC_TEMPO_RESTART, 0)});
    EXPECT_FLOAT_EQ(clock.secondsSinceStart(), 0.0f);
    now = 4250u;
    clock.tick();
    EXPECT_FLOAT_EQ(clock.time(), 0.25f);
    EXPECT_FLOAT_EQ(clock.bpm(), 120.0f);
}

// At 120 bpm and a beat period of 2, one cycle is one second: a phase of
// (msb x 128 + lsb) / 16384 puts the time origin that many milliseconds back.
TEST_F(EventRouterTest, BeatPhaseMovesTheTimeOriginToThatPointOfTheCycle)
{
    // At 120 BPM with a beat period of 2, one cycle is 1 s. (96 x 128 + 64) / 16384 = 0.7539 of it
    // puts the origin about 754 ms back. The checks allow 0.5 ms for rounding.
    const struct {
        int msb, lsb;
        float secondsIntoCycle;
    } cases[] = {{64, 0, 0.5f}, {0, 0, 0.0f}, {32, 0, 0.25f}, {127, 127, 1.0f}, {96, 64, 0.754f}};
    route({moruPackMidi(0xB0, MORU_CC_BEAT_PERIOD, 2)});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.msb * 128 + c.lsb);
        now += 12345u;
        route({moruPackMidi(0xBF, MORU_CC_BEAT_PHASE_MSB, c.msb), moruPackMidi(0xB2, MORU_CC_BEAT_PHASE_LSB, c.lsb)});
        EXPECT_NEAR(clock.secondsSinceStart(), c.secondsIntoCycle, 0.0005f);
    }
}

// An LSB without an MSB moves nothing. With divisor 0 the cycle never ends, so even a full phase
// pair leaves the 2 s since start as it was.
TEST_F(EventRouterTest, BeatPhaseWaitsForItsMsbAndANeverEndingCycle)
{
    clock.tick();
    now = 3000u;
    route({moruPackMidi(0xBF, MORU_CC_BEAT_PHASE_LSB, 5)});
    EXPECT_FLOAT_EQ(clock.secondsSinceStart(), 2.0f);
    route({moruPackMidi(0xB0, MORU_CC_BEAT_DIVISOR, 0), moruPackMidi(0xBF, MORU_CC_BEAT_PHASE_MSB, 64),
           moruPackMidi(0xBF, MORU_CC_BEAT_PHASE_LSB, 0)});
    EXPECT_FLOAT_EQ(clock.secondsSinceStart(), 2.0f);
}

// The text for the tempo panel is built from the source and peer count, whichever order they
// arrived in. An unknown source value after Link leaves Link shown, with the peer count at its
// reset value of 0. Internal shows nothing.
TEST_F(EventRouterTest, TempoSourceAndLinkPeersAreKeptForTheTempoPanel)
{
    const struct {
        std::vector<std::array<int, 2>> controls;
        const char *shown;
    } cases[] = {
        {{}, ""},
        {{{MORU_CC_TEMPO_SOURCE, MORU_TEMPO_SOURCE_MIDI_CLOCK}}, "MIDI CLOCK"},
        {{{MORU_CC_LINK_PEERS, 3}, {MORU_CC_TEMPO_SOURCE, MORU_TEMPO_SOURCE_LINK}}, "LINK 3"},
        {{{MORU_CC_TEMPO_SOURCE, MORU_TEMPO_SOURCE_LINK}, {MORU_CC_LINK_PEERS, 12}}, "LINK 12"},
        {{{MORU_CC_TEMPO_SOURCE, MORU_TEMPO_SOURCE_LINK}, {MORU_CC_TEMPO_SOURCE, 9}}, "LINK 0"},
        {{{MORU_CC_TEMPO_SOURCE, MORU_TEMPO_SOURCE_LINK}, {MORU_CC_TEMPO_SOURCE, MORU_TEMPO_SOURCE_INTERNAL}}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        system = SystemState{};
        std::vector<int32_t> frame;
        for (const auto &[controller, value] : c.controls) frame.push_back(moruPackMidi(0xB6, controller, value));
        route(frame);
        char shown[16];
        describeTempoSource(system, shown, sizeof shown);
        EXPECT_STREQ(shown, c.shown);
    }
}

// Each step's frame changes the record or stream switch. Values of 64 and up turn a switch on;
// lower values turn it off. A note with the same bytes leaves both switches as they were.
TEST_F(EventRouterTest, RecordAndStreamSwitchesFollowTheirControllersOnAnyChannel)
{
    // status, controller, value -> record, stream after the frame
    const struct {
        int status, controller, value;
        bool record, stream;
    } steps[] = {
        {0xB3, MORU_CC_RECORD, 64, true, false},    // the threshold, a track's channel
        {0xBF, MORU_CC_STREAM, 127, true, true},
        {0xB0, MORU_CC_RECORD, 127, true, true},    // on again: stays on
        {0xBF, MORU_CC_RECORD, 63, false, true},    // below the threshold: off
        {0x93, MORU_CC_STREAM, 0, false, true},     // a note with the same bytes does nothing
        {0xB9, MORU_CC_STREAM, 0, false, false},
    };
    for (const auto &step : steps) {
        route({moruPackMidi(step.status, step.controller, step.value)});
        EXPECT_EQ(system.recordOn, step.record) << std::hex << step.status << std::dec << " " << step.controller;
        EXPECT_EQ(system.streamOn, step.stream) << std::hex << step.status << std::dec << " " << step.controller;
    }
    EXPECT_EQ(eventsOf(9).size(), 1u);  // and the effect of the channel's track still sees it
}

// Values 0 and 10 on 85 and 86 hide the buses, while 64 and 127 show them. An effect page of 200
// shows page 15. Feedback turns on at 127 and off at 63. A load value of 100 sets step 1, and 63
// sets -1.
TEST_F(EventRouterTest, SurfaceActionsAndSetRequestsSetTheSystemStateOnAnyChannel)
{
    const int32_t sys = 0xB0 | MORU_SYSTEM_CHANNEL;
    route({moruPackMidi(0xB4, 85, 0), moruPackMidi(sys, 86, 10), moruPackMidi(sys, 56, 3),
           moruPackMidi(0xB2, 57, 200), moruPackMidi(sys, 60, 127), moruPackMidi(sys, 87, 0),
           moruPackMidi(sys, 88, 100)});
    EXPECT_FALSE(system.busShown[0]);
    EXPECT_FALSE(system.busShown[1]);
    EXPECT_EQ(system.texturePage, 3);
    EXPECT_EQ(system.effectPage, 15);  // larger values show the last page
    EXPECT_TRUE(system.feedbackOn);
    EXPECT_TRUE(system.setSaveAsked);
    EXPECT_EQ(system.setLoadStep, 1);
    route({moruPackMidi(sys, 85, 64), moruPackMidi(sys, 86, 127), moruPackMidi(sys, 60, 63),
           moruPackMidi(sys, 88, 63)});
    EXPECT_TRUE(system.busShown[0]);
    EXPECT_TRUE(system.busShown[1]);
    EXPECT_FALSE(system.feedbackOn);
    EXPECT_EQ(system.setLoadStep, -1);
}

// A tap clear, even with value 0, drops the taps counted so far.
TEST_F(EventRouterTest, TapClearStartsANewMeasurement)
{
    const int32_t tap = moruPackMidi(0xBF, MORU_CC_TAP_TEMPO, 127);
    route({tap, tap, tap});
    EXPECT_EQ(system.tap.count(), 3);
    route({moruPackMidi(0xBF, MORU_CC_TAP_CLEAR, 0)});
    EXPECT_EQ(system.tap.count(), 0);
}

// Effect parameters such as 102 and 117, and the blend mode 89, are held per track. Changing the
// effect (52) drops that track's effect parameters, and an effect reset on the system channel does
// too. The blend mode survives both.
TEST_F(EventRouterTest, ParametersAreHeldPerTrackUntilTheEffectChangesOrResets)
{
    route({moruPackMidi(0xB3, 102, 40), moruPackMidi(0xB3, 117, 90), moruPackMidi(0xB4, 89, 2),
           moruPackMidi(0xB4, 103, 7), moruPackMidi(0xB3, 30, 5)});
    EXPECT_TRUE(system.held.has(3, 102));
    EXPECT_EQ(system.held.value(3, 117), 90);
    EXPECT_EQ(system.held.value(4, 89), 2);
    EXPECT_FALSE(system.held.has(3, 30));  // not a controller a set holds
    route({moruPackMidi(0xB3, 52, 1)});
    EXPECT_FALSE(system.held.has(3, 102));
    EXPECT_FALSE(system.held.has(3, 117));
    route({moruPackMidi(0xBF, MORU_CC_EFFECT_RESET, 4)});
    EXPECT_FALSE(system.held.has(4, 103));
    EXPECT_TRUE(system.held.has(4, 89));  // the blend mode is the track's, not the effect's
}

// A snapshot routed into a fresh engine state gives the same state.
TEST_F(EventRouterTest, ASetSnapshotRestoresEveryFieldItHolds)
{
    // 0xBF is the system channel. The frame sets the fine tempo, beat period, one track's mix,
    // held parameters, buses, pages, feedback and a selection of track 9.
    const int32_t sys = 0xBF;
    route({moruPackMidi(sys, 26, 15), moruPackMidi(sys, 27, 5), moruPackMidi(sys, 23, 4),
           moruPackMidi(0xB2, 7, 100), moruPackMidi(0xB2, 10, 30), moruPackMidi(0xB2, 8, 90),
           moruPackMidi(0xB2, 105, 66), moruPackMidi(0xB9, 89, 3), moruPackMidi(sys, 85, 0),
           moruPackMidi(sys, 56, 2), moruPackMidi(sys, 57, 5), moruPackMidi(sys, 60, 127),
           moruPackMidi(sys, 20, 9)});
    SetSnapshot snapshot;
    takeSetSnapshot({tracks.data(), kTracks, effects.get(), textures.get(), clock, system}, snapshot);

    RoutedState fresh;
    // Only the first snapshot.count messages are valid, so just those are replayed.
    fresh.route(std::vector<int32_t>(snapshot.messages.begin(), snapshot.messages.begin() + snapshot.count));
    // The fine tempo round-trips exactly: (15 x 128 + 5) / 16 = 120.3125.
    EXPECT_FLOAT_EQ(fresh.clock.bpm(), (15 * 128 + 5) / 16.0f);
    EXPECT_FLOAT_EQ(fresh.clock.beatPeriod(), 4.0f);
    EXPECT_FALSE(fresh.system.busShown[0]);
    EXPECT_TRUE(fresh.system.busShown[1]);
    EXPECT_EQ(fresh.system.texturePage, 2);
    EXPECT_EQ(fresh.system.effectPage, 5);
    EXPECT_TRUE(fresh.system.feedbackOn);
    for (int t = 0; t < kTracks; ++t) {
        const Track &a = *tracks[static_cast<size_t>(t)], &b = *fresh.tracks[static_cast<size_t>(t)];
        EXPECT_EQ(b.volume(), a.volume()) << t;
        EXPECT_EQ(b.side(), a.side()) << t;
        EXPECT_EQ(b.crossfade(), a.crossfade()) << t;
        EXPECT_EQ(b.selected(), t == 9) << t;
        for (int c = 0; c < 128; ++c) {
            EXPECT_EQ(fresh.system.held.has(t, c), system.held.has(t, c)) << t << " " << c;
            if (system.held.has(t, c)) {
                EXPECT_EQ(fresh.system.held.value(t, c), system.held.value(t, c));
            }
        }
    }
    EXPECT_EQ(fresh.system.held.value(2, 105), 66);
    EXPECT_EQ(fresh.system.held.value(9, 89), 3);
}

// A period set by divisor 4 is 0.25. The snapshot must save it as a divisor so that replay gives
// 0.25 again.
TEST_F(EventRouterTest, ABeatDivisorIsSavedAsTheDivisor)
{
    route({moruPackMidi(0xBF, MORU_CC_BEAT_DIVISOR, 4)});
    SetSnapshot snapshot;
    takeSetSnapshot({tracks.data(), kTracks, effects.get(), textures.get(), clock, system}, snapshot);
    RoutedState fresh;
    fresh.route(std::vector<int32_t>(snapshot.messages.begin(), snapshot.messages.begin() + snapshot.count));
    EXPECT_FLOAT_EQ(fresh.clock.beatPeriod(), 0.25f);
}

}  // namespace
}  // namespace morux

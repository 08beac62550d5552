// Beat-locked transitions without a GL context: the value conventions, the
// fade arithmetic, and the transition source playing fades and held cuts
// through the frame list with the real clock, router and tracks.
#include "transition_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "blend_mode.h"
#include "event_router.h"
#include "moruControllers.h"
#include "moruMidiEvents.h"
#include "texture_slot.h"

namespace morux {
namespace {

constexpr int kTracks = 16;
constexpr double kFrame = 1.0 / 60.0;

TEST(BlendModeValues, FiveEqualRangesSweepTheModesInOrder)
{
    const struct {
        int value;
        BlendMode mode;
    } cases[] = {{0, BlendMode::AlphaOver},   {25, BlendMode::AlphaOver}, {26, BlendMode::Add},
                 {32, BlendMode::Add},        {51, BlendMode::Add},       {52, BlendMode::Screen},
                 {64, BlendMode::Screen},     {77, BlendMode::Screen},    {78, BlendMode::Multiply},
                 {96, BlendMode::Multiply},   {103, BlendMode::Multiply}, {104, BlendMode::Difference},
                 {127, BlendMode::Difference}};
    for (const auto &c : cases) EXPECT_EQ(blendModeFromValue(c.value), c.mode) << c.value;
}

TEST(FadeValues, BelowSixtyFourFadesOutAboveFadesInTheLowBitsGiveTheBeats)
{
    const struct {
        int value, target, beats;
    } cases[] = {{0, 0, 1},     {1, 0, 2},     {2, 0, 4},     {3, 0, 8},       {4, 0, 16},     {5, 0, 16},
                 {63, 0, 16},   {64, 127, 1},  {66, 127, 4},  {68, 127, 16},   {127, 127, 16}};
    for (const auto &c : cases) {
        const FadeRequest request = fadeRequestFromValue(c.value);
        EXPECT_EQ(request.target, c.target) << c.value;
        EXPECT_EQ(request.beats, c.beats) << c.value;
    }
}

TEST(BeatFadeArithmetic, AFadeEndsOnTheWholeBeatNearestItsLength)
{
    const struct {
        double start;
        int beats;
        double end;
    } cases[] = {{0.0, 4, 4.0}, {0.4, 4, 4.0}, {0.6, 4, 5.0}, {0.49, 1, 1.0}, {7.9, 16, 24.0}, {3.2, 2, 5.0}};
    for (const auto &c : cases) {
        BeatFade fade;
        fade.start(0, 127, c.beats, c.start);
        EXPECT_DOUBLE_EQ(fade.endBeat(), c.end) << c.start << " + " << c.beats;
    }
}

TEST(BeatFadeArithmetic, AClockSetBackCarriesTheFadeOnToAWholeBeat)
{
    BeatFade fade;
    fade.start(127, 0, 4, 0.0);
    EXPECT_EQ(fade.advance(2.0), 64);  // half way down, rounded
    // Restart: the clock is at beat 0.25 again with 2 beats left, so the fade
    // runs from 64 to 0 and lands on beat 2.
    EXPECT_EQ(fade.advance(0.25), 64);
    EXPECT_DOUBLE_EQ(fade.endBeat(), 2.0);
    EXPECT_GT(fade.advance(1.9), 0);
    EXPECT_FALSE(fade.landed());
    EXPECT_EQ(fade.advance(2.0), 0);
    EXPECT_TRUE(fade.landed());
}

TEST(BeatCrossing, ANewWholeBeatOrASetBackClockIsACrossing)
{
    EXPECT_TRUE(crossesBeat(0.98, 1.01));
    EXPECT_TRUE(crossesBeat(0.98, 1.0));
    EXPECT_FALSE(crossesBeat(1.0, 1.9));
    EXPECT_FALSE(crossesBeat(2.2, 2.2));
    EXPECT_TRUE(crossesBeat(6.7, 0.0));
}

// The engine's control path with a clock on a test timer: the frame list
// (other sources' messages first), routing, then the transition source.
struct ControlPath {
    ControlPath()
    {
        for (int i = 0; i < kTracks; ++i) {
            owned[static_cast<size_t>(i)] = std::make_unique<Track>(i);
            owned[static_cast<size_t>(i)]->setTables(textures.get(), effects.get());
            tracks[static_cast<size_t>(i)] = owned[static_cast<size_t>(i)].get();
        }
    }

    // One frame at clock time `seconds`: `incoming` as the other sources
    // would deliver it, then the transitions; answers the routed list.
    std::vector<int32_t> frameAt(double seconds, const std::vector<int32_t> &incoming = {})
    {
        now = origin + static_cast<uint32_t>(std::lround(seconds * 1000.0));
        clock.tick();
        frame.clear();
        for (int32_t message : incoming) frame.push(message);
        transitions.collect(frame);
        routeEvents(frame.items(), frame.count(), {tracks.data(), kTracks, clock, system, console});
        transitions.frameRouted(frame.items(), frame.count());
        return std::vector<int32_t>(frame.items(), frame.items() + frame.count());
    }

    Track &track(int i) { return *tracks[static_cast<size_t>(i)]; }

    // Clock time 0 a second after the last frame.
    void restartClock()
    {
        origin = now + 1000u;
        now = origin;
        clock.restart();
    }

    static constexpr uint32_t kStart = 5000u;
    uint32_t origin = kStart;
    std::unique_ptr<TextureSlot[]> textures = std::make_unique<TextureSlot[]>(128);
    std::unique_ptr<moruEffect[]> effects = std::make_unique<moruEffect[]>(128);
    std::array<std::unique_ptr<Track>, kTracks> owned;
    std::array<Track *, kTracks> tracks{};
    uint32_t now = kStart;
    EngineClock clock{[this] { return now; }};
    SystemState system;
    TextPanel console{32, 3};
    EventList frame;
    TransitionSource transitions{tracks.data(), kTracks, clock};
};

// A fade in over 4 beats at 120 bpm, asked at 0 s, at 60 frames a second:
// half way (64 of 127) at 1.000 s and the end at 2.000 s, each within a
// frame; for the volume of one track and the crossfade of all.
TEST(Transitions, FourBeatsAt120BpmPassHalfWayAtOneSecondAndEndAtTwo)
{
    const struct {
        int32_t request;
        int controller;
    } cases[] = {{moruPackMidi(0xB3, MORU_CC_FADE_VOLUME, 66), MORU_CC_VOLUME},
                 {moruPackMidi(0xB0 | MORU_SYSTEM_CHANNEL, MORU_CC_FADE_CROSSFADE, 66), MORU_CC_CROSSFADE}};
    ControlPath path;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.controller);
        path.restartClock();
        Track &track3 = path.track(3);
        const auto level = [&] { return c.controller == MORU_CC_VOLUME ? track3.volume() : track3.crossfade(); };
        path.frameAt(0.0, {c.request});
        EXPECT_EQ(track3.fadeTarget(), c.controller == MORU_CC_VOLUME ? 127 : Track::kNoFade);
        double halfWay = -1.0, end = -1.0;
        int previous = 0;
        for (int k = 1; k <= 180; ++k) {
            const double t = k * kFrame;
            const std::vector<int32_t> routed = path.frameAt(t);
            const int value = level();
            EXPECT_GE(value, previous) << t;
            previous = value;
            if (halfWay < 0 && value >= 64) halfWay = t;
            if (end < 0 && value == 127) {
                end = t;
                // The step is a message of the frame, so the record has it.
                EXPECT_NE(std::find(routed.begin(), routed.end(), moruPackMidi(0xB3, c.controller, 127)), routed.end());
            }
        }
        EXPECT_NEAR(halfWay, 1.0, kFrame);
        EXPECT_NEAR(end, 2.0, kFrame);
        EXPECT_EQ(path.track(15).crossfade(), c.controller == MORU_CC_CROSSFADE ? 127 : 0);
        EXPECT_EQ(track3.fadeTarget(), Track::kNoFade);
        EXPECT_TRUE(path.frameAt(3.1).empty()) << "a fade that has ended sends nothing more";
    }
}

// Texture 7 asked at 0.3 s for the next beat (0.5 s at 120 bpm) appears in
// the first frame at or after 0.5 s, as controller 53 of that frame; the
// effect likewise on the next beat after that.
TEST(Transitions, ACutOnTheBeatLandsInTheFrameThatCrossesIt)
{
    ControlPath path;
    path.frameAt(0.0);
    path.frameAt(0.3, {moruPackMidi(0xB2, MORU_CC_TEXTURE_ON_BEAT, 7)});
    EXPECT_EQ(path.transitions.heldTexture(2), 7);
    double landed = -1.0;
    for (double t = 0.3 + kFrame; t < 0.8; t += kFrame) {
        const std::vector<int32_t> routed = path.frameAt(t);
        if (path.track(2).textureIndex() == 7 && landed < 0) {
            landed = path.clock.time();
            EXPECT_EQ(routed, std::vector<int32_t>{moruPackMidi(0xB2, MORU_CC_TEXTURE, 7)});
        }
    }
    EXPECT_GE(landed, 0.5);
    EXPECT_LT(landed, 0.5 + kFrame);
    EXPECT_EQ(path.transitions.heldTexture(2), TransitionSource::kNothingHeld);

    path.frameAt(0.9, {moruPackMidi(0xB2, MORU_CC_EFFECT_ON_BEAT, 12)});
    path.frameAt(0.99);
    EXPECT_EQ(path.track(2).effectIndex(), 0);
    path.frameAt(1.004);
    EXPECT_EQ(path.track(2).effectIndex(), 12);
}

// A hand taking the slider mid-fade: the surface sends the stop, then the
// level; the level holds, no step follows, and the marker goes.
TEST(Transitions, AStopEndsTheTrackTransitionsBeforeTheirNextStep)
{
    ControlPath path;
    path.frameAt(0.0, {moruPackMidi(0xB3, MORU_CC_FADE_VOLUME, 66), moruPackMidi(0xB3, MORU_CC_TEXTURE_ON_BEAT, 5)});
    path.frameAt(0.25);
    ASSERT_GT(path.track(3).volume(), 0);
    const std::vector<int32_t> hand = {moruPackMidi(0xB3, MORU_CC_STOP_TRANSITIONS, 127),
                                       moruPackMidi(0xB3, MORU_CC_VOLUME, 30)};
    EXPECT_EQ(path.frameAt(0.3, hand), hand);
    EXPECT_EQ(path.track(3).fadeTarget(), Track::kNoFade);
    for (double t = 0.3 + kFrame; t < 2.5; t += kFrame) EXPECT_TRUE(path.frameAt(t).empty()) << t;
    EXPECT_EQ(path.track(3).volume(), 30);
    EXPECT_EQ(path.track(3).textureIndex(), 0);
}

// A frame already full (a flood of messages on a slow machine): the steps
// and the cut wait for room instead of being dropped, and the fade still
// ends on its target.
TEST(Transitions, AFullFrameDelaysStepsAndCutsWithoutDroppingThem)
{
    ControlPath path;
    path.frameAt(0.0, {moruPackMidi(0xB3, MORU_CC_FADE_VOLUME, 64), moruPackMidi(0xB3, MORU_CC_TEXTURE_ON_BEAT, 6)});
    const std::vector<int32_t> flood(MORU_MAX_EVENTS, moruPackMidi(0x95, 60, 1));
    EXPECT_EQ(path.frameAt(0.6, flood).size(), flood.size());
    EXPECT_EQ(path.frame.takeDropped(), 0u);
    EXPECT_EQ(path.track(3).textureIndex(), 0);
    EXPECT_EQ(path.track(3).fadeTarget(), 127);
    const std::vector<int32_t> late = path.frameAt(0.62);
    EXPECT_EQ(late, (std::vector<int32_t>{moruPackMidi(0xB3, MORU_CC_VOLUME, 127),
                                          moruPackMidi(0xB3, MORU_CC_TEXTURE, 6)}));
    EXPECT_EQ(path.track(3).fadeTarget(), Track::kNoFade);
    EXPECT_TRUE(path.frameAt(0.64).empty());
}

// A show recorded frame by frame, then replayed at the same frame times from
// the record: the replay acts on the requests, the record brings the steps,
// and the transition source adds nothing, so the replay's routed frames are
// the recording's exactly.
TEST(Transitions, AReplayOfTheRecordAddsNoStepAndGivesTheSameFrames)
{
    ControlPath show;
    std::vector<std::vector<int32_t>> recorded;
    recorded.push_back(show.frameAt(0.0, {moruPackMidi(0xB1, MORU_CC_FADE_VOLUME, 65),
                                          moruPackMidi(0xB4, MORU_CC_TEXTURE_ON_BEAT, 9)}));
    for (int k = 1; k < 90; ++k) recorded.push_back(show.frameAt(k * kFrame));
    ASSERT_EQ(show.track(1).volume(), 127);

    ControlPath replay;
    for (size_t k = 0; k < recorded.size(); ++k)
        EXPECT_EQ(replay.frameAt(static_cast<double>(k) * kFrame, recorded[k]), recorded[k]) << "frame " << k;
    EXPECT_EQ(replay.track(1).volume(), 127);
    EXPECT_EQ(replay.track(4).textureIndex(), 9);
}

// Replayed at another frame rate (50 a second against the recorded 60), the
// steps the record brings do not keep a fade out over 4 beats from landing
// on its beat at 2 s.
TEST(Transitions, AReplayAtAnotherFrameRateStillLandsOnTheBeat)
{
    ControlPath show;
    show.track(1).setVolume(127);
    std::vector<std::pair<double, std::vector<int32_t>>> recorded;
    recorded.emplace_back(0.0, show.frameAt(0.0, {moruPackMidi(0xB1, MORU_CC_FADE_VOLUME, 2)}));
    for (int k = 1; k < 150; ++k) recorded.emplace_back(k * kFrame, show.frameAt(k * kFrame));

    ControlPath replay;
    replay.track(1).setVolume(127);
    size_t next = 0;
    double end = -1.0;
    for (int k = 0; k < 125; ++k) {
        const double t = k * 0.02;
        std::vector<int32_t> due;
        for (; next < recorded.size() && recorded[next].first <= t + 1e-9; ++next)
            due.insert(due.end(), recorded[next].second.begin(), recorded[next].second.end());
        replay.frameAt(t, due);
        if (end < 0 && replay.track(1).volume() == 0) end = t;
    }
    EXPECT_NEAR(end, 2.0, 0.02);
}

}  // namespace
}  // namespace morux

// tube1, swirl and tube3d through their exports: rows, decoding, reset, and
// the motion of each (read from channel 0's record through the effects' own
// record types).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "effect_library.h"
#include "ring_grid.h"
#include "swirl/swirl_tail.h"

namespace {

using namespace morux_test;

using TubeRecord = morux_effect::ParamBlock<morux_effect::TubeTail>;

// Reads channel 0's record as a ParamBlock of TubeTail and returns its tail. tube1 and tube3d are
// read this way; swirl is not.
const morux_effect::TubeTail &tubeTail(const EffectLibrary &effect)
{
    return effect.channelZero<TubeRecord>().tail;
}

// Does the same read for swirl, whose swirl::Record has its own tail with the turning angle and
// the texture grid.
const swirl::SwirlTail &swirlTail(const EffectLibrary &effect)
{
    return effect.channelZero<swirl::Record>().tail;
}

// The two texture scales, which tube1, tube3d and swirl keep at one place of
// their own tails.
std::pair<float, float> texScales(const EffectLibrary &effect, const std::string &name)
{
    // Any name other than "swirl" is read through the tube tail. An effect added to kRingEffects
    // with a different record type would therefore be read at the wrong places.
    if (name == "swirl")
        return {swirlTail(effect).texScaleS, swirlTail(effect).texScaleT};
    return {tubeTail(effect).texScaleS, tubeTail(effect).texScaleT};
}

// Holds one row of the parameterised suite: the library to load, the name expected at every index
// missing from names, and the expected names by index. Names are compared with STREQ, so the
// leading star of a filler and trailing spaces such as the one in "Twist Phase " must match
// exactly.
struct RingEffect {
    const char *name;
    const char *filler;
    std::map<int, std::string> names;
};

const RingEffect kRingEffects[] = {
    {"tube1", "*Not Avalable", {{0, "T Speed"}, {1, "R Speed"}}},
    {"swirl",
     "Not Avalable",
     {{0, "T Scale X"}, {1, "T Scale Y"}, {2, "T Rot"}, {8, "Twist Phase "}, {9, "Twist Scale"}}},
    {"tube3d", "*Not Avalable", {{0, "TexScale X"}, {1, "TexScale Y"}, {8, "Speed "}, {9, "Rotation"}}},
};

class RingEffects : public testing::TestWithParam<RingEffect> {};

TEST_P(RingEffects, NamesCountsAndInitialValues)
{
    EffectLibrary effect(GetParam().name);
    ASSERT_TRUE(effect.bound());
    // The loops below hard-code 16 parameters and 16 channels.
    EXPECT_EQ(effect.getNumParams(), 16);
    for (int k = 0; k < 16; ++k) {
        const auto named = GetParam().names.find(k);
        EXPECT_STREQ(effect.getParamName(k), named == GetParam().names.end() ? GetParam().filler : named->second.c_str())
            << k;
    }
    // Each of the 256 values, 16 channels times 16 parameters, starts at 63.
    for (int chan = 0; chan < 16; ++chan)
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(effect.getParamVal(chan, k), 63) << chan << " " << k;
    // The start value 63 gives texture scale 1 in both directions.
    EXPECT_EQ(texScales(effect, GetParam().name), std::make_pair(1.0f, 1.0f));
}

TEST_P(RingEffects, ControllersLandInTheRecordOfChanId)
{
    EffectLibrary effect(GetParam().name);
    ASSERT_TRUE(effect.bound());
    TrackContext track(3);
    std::vector<int32_t> words;
    // Each value is its controller minus 90, so every stored value names the controller it came
    // from. Parameters 0, 1 and 2 take controllers 102 to 104, and parameters 8 and 9 take 110 and
    // 111: for example 102 stores 12 in parameter 0 and 111 stores 21 in parameter 9. Controllers
    // 100, 101, 105 to 109 and 112 to 118 change nothing.
    for (int controller = 100; controller <= 118; ++controller)
        words.push_back(controlChange(5, controller, controller - 90));  // MIDI channel 5, ChanId 3
    track.setEvents(words);
    effect.sim(&track.cd);
    const std::map<int, int> stored = {{0, 12}, {1, 13}, {2, 14}, {8, 20}, {9, 21}};
    for (int chan = 0; chan < 16; ++chan) {
        for (int k = 0; k < 16; ++k) {
            const auto it = stored.find(k);
            // Only channel 3 changes; the other fifteen channels keep 63 everywhere.
            const int expected = chan == 3 && it != stored.end() ? it->second : 63;
            EXPECT_EQ(effect.getParamVal(chan, k), expected) << chan << " " << k;
        }
    }
}

TEST_P(RingEffects, ResetRestoresTheDefaultsOfItsChannelOnly)
{
    EffectLibrary effect(GetParam().name);
    ASSERT_TRUE(effect.bound());
    TrackContext zero(0), seven(7);
    // Parameters 0, 2 and 8 go to 127 and parameters 1 and 9 go to 0, with the same moves on
    // channels 0 and 7.
    const std::vector<int32_t> moves = {controlChange(0, 102, 127), controlChange(0, 103, 0),
                                        controlChange(0, 104, 127), controlChange(0, 110, 127),
                                        controlChange(0, 111, 0)};
    // Each track gets the moves in one frame and then a second frame of 0.05 s with no events.
    // Channel 0's tail has therefore scrolled or turned, and its scales have changed, before the
    // reset.
    for (TrackContext *t : {&zero, &seven}) {
        t->cd.frameTime = 0.05f;
        t->setEvents(moves);
        effect.sim(&t->cd);
        t->setEvents({});
        effect.sim(&t->cd);
    }
    // Reset gets only channel 0's context. Channel 0 must return to 63 while channel 7 keeps the
    // moves.
    effect.reset(&zero.cd);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(effect.getParamVal(0, k), 63) << k;
        EXPECT_EQ(effect.getParamVal(7, k), (k == 0 || k == 2 || k == 8) ? 127 : (k == 1 || k == 9) ? 0 : 63) << k;
    }
    EXPECT_EQ(texScales(effect, GetParam().name), std::make_pair(1.0f, 1.0f));
    // The tails differ: swirl keeps a turning angle, while the tube effects keep two scrolls and
    // two cleared slots. All of them must be zero after reset.
    if (std::string(GetParam().name) == "swirl") {
        EXPECT_EQ(swirlTail(effect).texAngle, 0.0f);
    } else {
        const morux_effect::TubeTail &tail = tubeTail(effect);
        EXPECT_EQ(tail.clearedSlots[0], 0.0f);
        EXPECT_EQ(tail.clearedSlots[1], 0.0f);
        EXPECT_EQ(tail.scrollS, 0.0f);
        EXPECT_EQ(tail.scrollT, 0.0f);
    }
}

// The effect name becomes the test name suffix, which gtest accepts only when it uses letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Effects, RingEffects, testing::ValuesIn(kRingEffects),
                         [](const testing::TestParamInfo<RingEffect> &p) { return std::string(p.param.name); });

// Frames of channel 0 at 0.1 s; returns (scrollS, scrollT) after each.
std::vector<std::pair<float, float>> scrollFrames(EffectLibrary &effect, const std::vector<int32_t> &first, int frames)
{
    // Runs channel 0 at 0.1 s per frame. The controller words go only into the first frame, and
    // later frames run with no events. It reads the tube tail, so it serves tube1 and tube3d only.
    TrackContext track(0);
    track.cd.frameTime = 0.1f;
    std::vector<std::pair<float, float>> offsets;
    for (int i = 0; i < frames; ++i) {
        track.setEvents(i == 0 ? first : std::vector<int32_t>{});
        effect.sim(&track.cd);
        offsets.emplace_back(tubeTail(effect).scrollS, tubeTail(effect).scrollT);
    }
    return offsets;
}

TEST(Tube1, TSpeedAtFullAdvancesAbout0305PerFrameAndSnapsToZero)
{
    EffectLibrary tube1("tube1");
    ASSERT_TRUE(tube1.bound());
    const auto offsets = scrollFrames(tube1, {controlChange(0, 102, 127)}, 5);
    // Steps of about 0.305 add up to 0.914 by frame 2. Frame 3 would reach 1.219, but instead of
    // wrapping to 0.219 the scroll snaps to 0, and frame 4 starts again at 0.305. The tested steps
    // fit 0.3 × (value − 63) / 63 per 0.1 s frame: 127 gives 0.3 × 64/63 ≈ 0.305.
    const float expected[] = {0.305f, 0.610f, 0.914f, 0.0f, 0.305f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(offsets[i].first, expected[i], 1e-3) << "frame " << i;
        // T speed moves only scrollS.
        EXPECT_EQ(offsets[i].second, 0.0f) << "frame " << i;
    }
}

TEST(Tube1, RSpeedAtZeroSnapsBelowZeroToOne)
{
    EffectLibrary tube1("tube1");
    ASSERT_TRUE(tube1.bound());
    // R speed 0 steps backwards by 0.3 per frame. On the first frame 0 − 0.3 falls below zero and
    // snaps to 1 rather than wrapping to 0.7. The next frame then gives 0.7.
    const auto offsets = scrollFrames(tube1, {controlChange(0, 103, 0)}, 2);
    EXPECT_EQ(offsets[0].second, 1.0f);
    EXPECT_NEAR(offsets[1].second, 0.7f, 1e-6);
    // T speed is still 63, so scrollS stays put.
    EXPECT_EQ(offsets[1].first, 0.0f);
}

TEST(Tube1, StandsStillAtTheInitialValuesAndIgnoresTheUnusedControllers)
{
    EffectLibrary tube1("tube1");
    ASSERT_TRUE(tube1.bound());
    // tube1 names only parameters 0 and 1, so controllers 104, 110 and 111 must leave both scrolls
    // and the scale untouched.
    const auto offsets =
        scrollFrames(tube1, {controlChange(0, 104, 127), controlChange(0, 110, 0), controlChange(0, 111, 127)}, 3);
    for (const auto &o : offsets) {
        EXPECT_EQ(o.first, 0.0f);
        EXPECT_EQ(o.second, 0.0f);
    }
    EXPECT_EQ(tubeTail(tube1).texScaleS, 1.0f);
}

TEST(Tube3d, SpeedAndRotationDriveTheScrollsAndTexScaleIsSetOnArrival)
{
    EffectLibrary tube3d("tube3d");
    ASSERT_TRUE(tube3d.bound());
    // Speed 127 and Rotation 0 move the scrolls the way T and R speed do in tube1. TexScale X 0
    // and TexScale Y 127 set the scales. Controller 104 lands in the unnamed parameter 2.
    const auto offsets = scrollFrames(tube3d,
                                      {controlChange(0, 110, 127), controlChange(0, 111, 0), controlChange(0, 102, 0),
                                       controlChange(0, 103, 127), controlChange(0, 104, 0)},
                                      4);
    EXPECT_NEAR(offsets[0].first, 0.305f, 1e-3);
    EXPECT_EQ(offsets[0].second, 1.0f);
    // Frame 3 is the same snap to zero seen in tube1's sequence.
    EXPECT_EQ(offsets[3].first, 0.0f);
    // The scales fit (2 × value + 1) / 127: 0 gives 1/127 ≈ 0.00787, 127 gives 255/127 ≈ 2.0079,
    // and 63 gives exactly 1.
    EXPECT_NEAR(tubeTail(tube3d).texScaleS, 0.00787f, 1e-5);
    EXPECT_NEAR(tubeTail(tube3d).texScaleT, 2.0079f, 1e-4);
    // The raw value is stored even though tube3d names no parameter 2.
    EXPECT_EQ(tube3d.getParamVal(0, 2), 0);
}

class Swirl : public testing::Test {
protected:
    // Runs one frame of channel 0 with no new events at the given frame time and returns the angle
    // after it.
    float angleAfter(float frameTime)
    {
        track.cd.frameTime = frameTime;
        track.setEvents({});
        swirl.sim(&track.cd);
        return swirlTail(swirl).texAngle;
    }

    // The texture angle, in turns, of the rim point j of the last sim's grid.
    double rimTurns(int j) const
    {
        const morux_effect::TexRow *texGrid = swirlTail(swirl).texGrid;
        // Takes the angle of the rim point around the texture centre (0.5, 0.5), divides it by a
        // full turn and moves it into [0, 1). The result is meaningful only for a picture centred
        // there; row 47 holds the rim.
        const double turns = std::atan2(texGrid[47][j][1] - 0.5, texGrid[47][j][0] - 0.5) / (2 * M_PI);
        return turns < 0 ? turns + 1 : turns;
    }

    EffectLibrary swirl{"swirl"};
    TrackContext track{0};
};

TEST_F(Swirl, TRotTurnsPerCallNotPerSecond)
{
    ASSERT_TRUE(swirl.bound());
    // Controller 104 sets T Rot to 127, and the first sim turns by one step.
    track.setEvents({controlChange(0, 104, 127)});
    swirl.sim(&track.cd);
    const float step = swirlTail(swirl).texAngle;
    // One step is about 10.159, which is 10 × 64/63. The next two calls, at 0.1 s and 0.001 s,
    // each add exactly one more step, so the step does not scale with frame time.
    EXPECT_NEAR(step, 10.159f, 1e-3);
    EXPECT_NEAR(angleAfter(0.1f), 2 * step, 1e-4);
    EXPECT_NEAR(angleAfter(0.001f), 3 * step, 1e-4);
    float angle = 0.0f;
    // Thirty-three more calls bring the total to 36 steps, about 365.7 in all, which wraps once to
    // about 5.7.
    for (int i = 0; i < 33; ++i)
        angle = angleAfter(0.02f);
    EXPECT_NEAR(angle, 36 * step - 360.0f, 1e-3);  // wrapped once past 360
}

TEST_F(Swirl, TScaleIsSetWhenTheControlChangeArrives)
{
    ASSERT_TRUE(swirl.bound());
    track.setEvents({controlChange(0, 102, 127), controlChange(0, 103, 0)});
    swirl.sim(&track.cd);
    EXPECT_NEAR(swirlTail(swirl).texScaleS, 2.0079f, 1e-4);
    EXPECT_NEAR(swirlTail(swirl).texScaleT, 0.00787f, 1e-5);
}

TEST_F(Swirl, TwistFollowsTheEightBeatWave)
{
    ASSERT_TRUE(swirl.bound());
    // 120 BPM: eight beats last 4 s. "Twist Phase " 0 twists every ring alike.
    track.setEvents({controlChange(0, 111, 127), controlChange(0, 110, 0)});
    struct Case {
        float time;
        double turns;  // amp, modulo one turn: 3 x 128 / 127 = 3.0236
    };
    // The times sample the 4 s wave at its zero, peak, zero and trough. The rim turns by +amp at 1
    // s and −amp at 3 s, and amp modulo one turn is 0.0236.
    const Case cases[] = {{0.0f, 0.0}, {1.0f, 0.0236}, {2.0f, 0.0}, {3.0f, 1.0 - 0.0236}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        track.cd.time = c.time;
        swirl.sim(&track.cd);
        // The controllers are sent with the first case only; later sims change only the time.
        track.setEvents({});
        const double turns = rimTurns(0);
        // Measures the distance around the circle, so 0.999 and 0.001 count as 0.002 apart.
        EXPECT_NEAR(std::min(std::fabs(turns - c.turns), 1 - std::fabs(turns - c.turns)), 0.0, 0.002);
        // The other rim points keep their spacing of 1/36 turn.
        EXPECT_NEAR(std::fmod(rimTurns(9) - turns + 1, 1.0), 0.25, 0.002);
    }
}

TEST_F(Swirl, WithoutTwistTheDiscShowsTheCircleInscribedInThePicture)
{
    ASSERT_TRUE(swirl.bound());
    // Sets a picture from (0.1, 0.2) to (0.5, 0.8), with centre (0.3, 0.5), half width 0.2 and
    // half height 0.3. The rim is therefore an ellipse in texture coordinates.
    track.rects[5] = MoruTexRect{0, 0.1f, 0.2f, 0.5f, 0.8f};
    track.cd.texid = 5;
    track.cd.time = 1.0f;
    swirl.sim(&track.cd);
    const morux_effect::TexRow *texGrid = swirlTail(swirl).texGrid;
    EXPECT_FLOAT_EQ(texGrid[0][10][0], 0.3f);  // the centre of the rectangle
    EXPECT_FLOAT_EQ(texGrid[0][10][1], 0.5f);
    EXPECT_NEAR(texGrid[47][0][0], 0.5f, 1e-5);  // rim, angle 0: right edge, middle
    EXPECT_NEAR(texGrid[47][0][1], 0.5f, 1e-5);
    EXPECT_NEAR(texGrid[47][9][0], 0.3f, 1e-5);  // rim, a quarter turn: top edge
    EXPECT_NEAR(texGrid[47][9][1], 0.8f, 1e-5);
}

}  // namespace

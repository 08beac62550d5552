// The frame's GL-free arithmetic: value conventions, wraps, tempo phase, ring
// tables and the control-change decoding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "control_decoding.h"
#include "effect_library.h"
#include "ring_grid.h"
#include "ring_tables.h"
#include "value_conventions.h"

namespace {

using namespace morux_effect;
using morux_test::controlChange;

// memcpy copies the float's bits into an integer without breaking aliasing rules, so constants can
// be compared bit for bit.
uint32_t bitsOf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

TEST(ValueConventions, ReciprocalsHaveTheirSinglePrecisionBits)
{
    // The comparison is on bits, so a reciprocal one unit in the last place off fails.
    EXPECT_EQ(bitsOf(r63), 0x3C820821u);
    EXPECT_EQ(bitsOf(r127), 0x3C010204u);
}

TEST(ValueConventions, FractionScaleAndRateAtTheirLandmarks)
{
    struct Case {
        int v;
        float fraction, scale, ratePerSecond;
    };
    // At 127, rate per second is K * 64 / 63, about 3.048 for K = 3; at 0 it is -K, and at 63 it
    // is zero.
    const float K = 3.0f;
    // Scale at 0 is about 1 / 127 = 0.00787, and fraction at 63 is 63 / 127, about 0.496.
    const Case cases[] = {
        {0, 0.0f, 0.00787f, -K},
        {63, 0.496f, 1.0f, 0.0f},
        {127, 1.0f, 2.0079f, K * 64.0f / 63.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_NEAR(fraction(c.v), c.fraction, 1e-3);
        EXPECT_NEAR(scale(c.v), c.scale, 1e-4);
        EXPECT_NEAR(rate(c.v, K, 0.5f) / 0.5, c.ratePerSecond, 1e-5);
    }
    // Beyond the tolerances, scale(63) and fraction(127) must come out exact.
    EXPECT_EQ(scale(63), 1.0f);
    EXPECT_EQ(fraction(127), 1.0f);
}

TEST(Wraps, EachWrapTreatsTheOvershootItsOwnWay)
{
    struct Case {
        float in, angle, snap, carry;
    };
    // For -0.25, angleWrap adds 360, giving 359.75; snapWrap jumps to the far end, 1; carryWrap
    // keeps the overshoot, 0.75. An input of exactly 1.0 stays 1.0 in all three.
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f, 0.5f},
        {1.25f, 1.25f, 0.0f, 0.25f},
        {-0.25f, 359.75f, 1.0f, 0.75f},
        {1.0f, 1.0f, 1.0f, 1.0f},
        {0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_FLOAT_EQ(angleWrap(c.in), c.angle);
        EXPECT_FLOAT_EQ(snapWrap(c.in), c.snap);
        EXPECT_FLOAT_EQ(carryWrap(c.in), c.carry);
    }
    EXPECT_FLOAT_EQ(angleWrap(370.0f), 10.0f);
    // 360 stays 360, so only values above 360 lose a turn.
    EXPECT_FLOAT_EQ(angleWrap(360.0f), 360.0f);
    // Only one turn is taken off, as the wrap runs once per increment.
    EXPECT_FLOAT_EQ(angleWrap(730.0f), 370.0f);
}

TEST(TempoPhase, FollowsTheCycleOfTheGivenBeats)
{
    struct Case {
        float time, bpm, beatPeriod;
        int beats;
        float phase;
    };
    // All five cases fit phase = frac(time / P) with P = 60 / bpm * beatPeriod * beats; for
    // example, 3.75 s / 2 s = 1.875, giving 0.875.
    const Case cases[] = {
        {0.25f, 120.0f, 1.0f, 1, 0.5f},   // P = 0.5 s
        {0.5f, 120.0f, 1.0f, 1, 0.0f},    // a new cycle starts
        {1.0f, 120.0f, 1.0f, 8, 0.25f},   // eight beats: 4 s
        {3.75f, 60.0f, 2.0f, 1, 0.875f},  // P = 2 s
        {2.0f, 120.0f, 1.0f, 8, 0.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_FLOAT_EQ(tempoPhase(c.time, c.bpm, c.beatPeriod, c.beats), c.phase);
    }
}

TEST(TempoPhase, ZeroOrBrokenTempoGivesPhaseZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Zero, NaN and infinite tempos each make the cycle length unusable.
    const float tempos[][2] = {{0.0f, 1.0f}, {120.0f, 0.0f}, {0.0f, 0.0f}, {nan, 1.0f}, {120.0f, nan}, {120.0f, inf}};
    for (const auto &t : tempos) {
        SCOPED_TRACE(testing::Message() << t[0] << " bpm, period " << t[1]);
        const float phase = tempoPhase(0.3f, t[0], t[1], 1);
        // EXPECT_EQ demands exactly 0, not merely a small phase.
        EXPECT_EQ(phase, 0.0f);
    }
    EXPECT_EQ(tempoPhase(nan, 120.0f, 1.0f, 1), 0.0f);
}

TEST(TempoPhase, StaysBelowOneWhenTheQuotientRoundsUp)
{
    // Just below the end of a cycle of 0.5 s the quotient rounds to 1.0f.
    const float time = std::nextafter(0.5f, 0.0f);
    // Whatever the rounding, the phase must stay in [0, 1).
    const float phase = tempoPhase(time, 120.0f, 1.0f, 1);
    EXPECT_GE(phase, 0.0f);
    EXPECT_LT(phase, 1.0f);
}

TEST(TempoPhase, IndexTruncatesAndWrapsOneToEntryZero)
{
    // The index is phase * 1024 truncated: 0.99999 gives 1023.99, which becomes 1023, and 1.0
    // gives 1024, which wraps to 0.
    EXPECT_EQ(phaseIndex(0.0f), 0);
    EXPECT_EQ(phaseIndex(0.25f), 256);
    EXPECT_EQ(phaseIndex(0.99999f), 1023);
    EXPECT_EQ(phaseIndex(1.0f), 0);
    EXPECT_EQ(phaseIndex(std::nextafter(0.5f, 0.0f)), 511);
}

TEST(RingTables, SineCosineAndRingPoints)
{
    // The tables must be built before ringTables() is read.
    buildRingTables();
    const RingTables &t = ringTables();
    EXPECT_EQ(t.sineTable[0], 0.0f);
    EXPECT_EQ(t.cosineTable[0], 1.0f);
    // Entry 256 is a quarter of the 1024 entries, which is 90 degrees.
    EXPECT_FLOAT_EQ(t.sineTable[256], 1.0f);
    EXPECT_NEAR(t.cosineTable[256], 0.0f, 1e-7);
    EXPECT_FLOAT_EQ(t.sineTable[768], -1.0f);
    // The step is the single-precision 0.0061359233 (bits 0x3BC90FDA), one
    // unit in the last place below the nearest float to 2 pi / 1024.
    const float step = 0x1.921fb4p-8f;
    ASSERT_EQ(bitsOf(step), 0x3BC90FDAu);
    for (int i : {1, 100, 333, 1023})
        EXPECT_EQ(t.sineTable[i], static_cast<float>(std::sin(i * static_cast<double>(step)))) << i;
    EXPECT_NE(t.sineTable[1023], static_cast<float>(std::sin(1023 * (2.0 * M_PI / 1024))));

    // Point k lies at table entry 1024 k / 36 (integer division).
    const int entries[] = {0, 28, 56, 85, 113, 142, 170, 199, 227, 256};
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(t.ringTable[k][0], t.cosineTable[entries[k]]);
        EXPECT_EQ(t.ringTable[k][1], t.sineTable[entries[k]]);
        EXPECT_EQ(t.ringTable[k][2], 0.0f);
    }
    // Point 1 uses entry 28, and 28 * 360 / 1024 is about 9.84 degrees, not the 10 degrees of a
    // thirty-sixth turn.
    EXPECT_NEAR(std::atan2(t.ringTable[1][1], t.ringTable[1][0]) * 180.0 / M_PI, 9.84, 0.01);
    // Point 36 matches entry 0, so the ring ends where it began.
    EXPECT_EQ(t.ringTable[36][0], 1.0f);
    EXPECT_EQ(t.ringTable[36][1], 0.0f);
}

TEST(TubeScroll, FullSpeedAtATenthOfASecondSnapsOnTheFourthFrame)
{
    // The tail is zeroed and then reset before scrolling, so it starts from the reset offsets.
    TubeTail tail{};
    resetTubeMotion(tail);
    // At 0 the offset goes below zero on the first frame and restarts from 1.
    const float expected[][2] = {{0.305f, 1.0f}, {0.610f, 0.7f}, {0.914f, 0.4f}, {0.0f, 0.1f}};
    for (const auto &e : expected) {
        // Each call advances scrollS by about 0.305, which agrees with rate(127) at K = 3 over 0.1
        // s. The fourth step reaches about 1.22 and snaps to 0, while scrollT falls by 0.3 per
        // frame.
        scrollTube(tail, 127, 0, 0.1f);
        EXPECT_NEAR(tail.scrollS, e[0], 1e-3);
        EXPECT_NEAR(tail.scrollT, e[1], 1e-6);
    }
    // At 63 the rate is zero, so scrollS stays at the 0 it snapped to.
    scrollTube(tail, 63, 63, 0.1f);
    EXPECT_EQ(tail.scrollS, 0.0f);
}

// Sixteen zeroed records, channel c's byte i observable as values(c)[i].
class Decoding : public testing::Test {
protected:
    // Each record pointer aims into storage, so the tests read the decoded bytes straight from
    // storage.
    Decoding()
    {
        for (int c = 0; c < kChannelCount; ++c)
            records[c] = &storage[c];
    }

    void decode(int chanId, const std::vector<int32_t> &words)
    {
        decodeControlChanges(words.data(), static_cast<int>(words.size()), chanId, routes, records, noteArrival);
    }

    // Static because it is passed as a callback; arrivals is shared across tests and is cleared
    // only where it is checked.
    static void noteArrival(ParamBlockHead &record, int index) { arrivals.push_back({&record, index}); }

    // 102 and 110 write ChanId's record at indexes 0 and 8; 103 writes the message channel's
    // record at index 1.
    static constexpr ControllerRoute kRoutes[] = {
        {102, 0, RecordTarget::ChanId},
        {110, 8, RecordTarget::ChanId},
        {103, 1, RecordTarget::MessageChannel},
    };
    Table<ControllerRoute> routes{kRoutes};
    ParamBlockHead storage[kChannelCount] = {};
    ParamBlockHead *records[kChannelCount];
    static inline std::vector<std::pair<ParamBlockHead *, int>> arrivals;
};

TEST_F(Decoding, OnlyControlChangesOfListedControllersAreStored)
{
    arrivals.clear();
    decode(2, {
                  moruPackMidi(0x92, 102, 40),  // note-on with data 1 = 102
                  moruPackMidi(0xA2, 102, 41),  // aftertouch
                  moruPackMidi(0xC2, 102, 42),  // program change
                  moruPackMidi(0xB2, 105, 43),  // unlisted controller
                  moruPackMidi(0xB2, 102 | 0x80, 44),  // all eight bits of data 1 count
                  moruPackMidi(0xB2, 110, 45),
              });
    // Of all 16 * kParamCount bytes, only channel 2 byte 8 may change: 102 | 0x80 is 230, which no
    // route lists.
    for (int c = 0; c < kChannelCount; ++c)
        for (int i = 0; i < kParamCount; ++i)
            EXPECT_EQ(storage[c].ParamVal[i], (c == 2 && i == 8) ? 45 : 0) << "channel " << c << " byte " << i;
    // The callback fires once, for the one stored write, with the record it wrote and the index.
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0].first, &storage[2]);
    EXPECT_EQ(arrivals[0].second, 8);
}

TEST_F(Decoding, ValueLosesBitSevenAndTheLastWordWins)
{
    decode(0, {controlChange(0, 102, 0x85)});
    // 0x85 with bit 7 cleared leaves 5.
    EXPECT_EQ(storage[0].ParamVal[0], 5);
    decode(0, {controlChange(0, 102, 10), controlChange(0, 102, 99)});
    EXPECT_EQ(storage[0].ParamVal[0], 99);
    // An unused top byte does not hide a control change.
    decode(0, {controlChange(0, 102, 7) | static_cast<int32_t>(0x7F000000)});
    EXPECT_EQ(storage[0].ParamVal[0], 7);
}

TEST_F(Decoding, TargetRecordIsChanIdOrTheMessageChannel)
{
    // Channel nibble 5 in a context of ChanId 2.
    decode(2, {controlChange(5, 102, 11), controlChange(5, 103, 12)});
    // 102 writes ChanId 2's record, 103 writes the message channel's record 5, and neither touches
    // the other record.
    EXPECT_EQ(storage[2].ParamVal[0], 11);
    EXPECT_EQ(storage[5].ParamVal[0], 0);
    EXPECT_EQ(storage[5].ParamVal[1], 12);
    EXPECT_EQ(storage[2].ParamVal[1], 0);
}

TEST_F(Decoding, EmptyListChangesNothing)
{
    // A count of zero must leave all 16 records zeroed.
    decode(0, {});
    for (const ParamBlockHead &record : storage)
        for (unsigned char v : record.ParamVal)
            EXPECT_EQ(v, 0);
}

}  // namespace

// drift: the flow field (pole table, grid, windows, orbit), the channel
// arithmetic (scales, scrolling, turning planes) and the row through the
// staged library's exports.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "drift_channel.h"
#include "effect_library.h"
#include "moru_flo.h"
#include "value_conventions.h"

namespace {

using namespace morux_test;

// The grid has 96 columns and 72 rows; the pole table is twice as large in each direction.
constexpr int kColumns = 96;
constexpr int kRows = 72;

// The table spans -2 to 2 on both axes: column j lies at (j - 96) * 4 / 192 and row i at (i - 72)
// * 4 / 144. The centre entry (72, 96) is zero, and the sign of each component matches its
// coordinate.
TEST(MoruFlo, PoleTablePointsAwayFromItsCentreAndPeaksNearAQuarter)
{
    const moruFlo flow(kColumns, kRows);
    ASSERT_EQ(flow.tableColumns(), 192);
    ASSERT_EQ(flow.tableRows(), 144);
    EXPECT_EQ(flow.tableEntry(72, 96)[0], 0.0f);
    EXPECT_EQ(flow.tableEntry(72, 96)[1], 0.0f);
    float peak = 0.0f, peakRadius = 0.0f;
    for (int i = 0; i < 144; ++i) {
        for (int j = 0; j < 192; ++j) {
            const float x = (j - 96) * 4.0f / 192.0f, y = (i - 72) * 4.0f / 144.0f;
            const float *entry = flow.tableEntry(i, j);
            EXPECT_GE(entry[0] * x, 0.0f);
            EXPECT_GE(entry[1] * y, 0.0f);
            const float length = std::hypot(entry[0], entry[1]);
            if (length > peak) {
                peak = length;
                peakRadius = std::hypot(x, y);
            }
        }
    }
    EXPECT_NEAR(peak, 0.55f, 0.03f);
    EXPECT_NEAR(peakRadius, 0.25f, 0.05f);
    // Far out it falls off like 0.1 / r^2.
    EXPECT_NEAR(flow.tableEntry(72, 191)[0], 0.1f / (1.979f * 1.979f), 2e-3f);
}

// Vertices span x from -2.6 to 2.6 in 96 steps and y from -2 to 2 in 72, all at z = 0. Texture
// coordinates step 1/96 and 1/72 from 0. Without a seed, the orbit has size 1 and step 0.
TEST(MoruFlo, GridSpansTheViewAndTheUnitTexture)
{
    const moruFlo flow(kColumns, kRows);
    EXPECT_FLOAT_EQ(flow.vertex(0, 0)[0], -2.6f);
    EXPECT_FLOAT_EQ(flow.vertex(0, 0)[1], -2.0f);
    EXPECT_NEAR(flow.vertex(71, 95)[0], -2.6f + 95 * 5.2f / 96, 1e-4);
    EXPECT_NEAR(flow.vertex(71, 95)[1], -2.0f + 71 * 4.0f / 72, 1e-4);
    EXPECT_EQ(flow.vertex(71, 95)[2], 0.0f);
    EXPECT_EQ(flow.texCoord(0, 0)[0], 0.0f);
    EXPECT_NEAR(flow.texCoord(71, 95)[0], 95.0f / 96, 1e-5);
    EXPECT_NEAR(flow.texCoord(71, 95)[1], 71.0f / 72, 1e-5);
    EXPECT_EQ(flow.orbitSize(), 1.0f);
    EXPECT_EQ(flow.orbitStep(), 0.0f);
}

// The window starts at column - 48 and row - 36, half the grid, clamped to 1..95 and 1..71. For
// example, (100, 80) gives (52, 44), (49, 37) gives (1, 1) and (50, 38) gives (2, 2).
TEST(MoruFlo, DropCentresTheWindowAndKeepsItInsideTheTable)
{
    struct Case {
        int column, row, windowColumn, windowRow;
    };
    const Case cases[] = {
        {100, 80, 52, 44},  // inside: centred
        {144, 108, 95, 71}, // the clamps of the far edges
        {500, 500, 95, 71},
        {0, 0, 1, 1},       // <= 0 means the middle, then held at the first entry
        {10, 20, 1, 1},     // the window would start before the table
        {49, 37, 1, 1},
        {50, 38, 2, 2},
    };
    moruFlo flow(kColumns, kRows);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << c.row);
        flow.drop(c.column, c.row, 1);
        EXPECT_EQ(flow.windowColumn(1), c.windowColumn);
        EXPECT_EQ(flow.windowRow(1), c.windowRow);
    }
}

// 640 steps cover a little more than one full orbit of 629 steps. Every pole's window must start
// at entry 1 or later and end, start + size - 2, by the table's last index.
TEST(MoruFlo, WindowsStayInsideTheTableAtEveryOrbitSize)
{
    for (int value : {0, 63, 127}) {
        moruFlo flow(kColumns, kRows);
        flow.setSeed(morux_effect::scale(value), 1.0f);
        for (int step = 0; step < 640; ++step) {
            flow.sim();
            for (int k = 0; k < moruFlo::kPoles; ++k) {
                ASSERT_GE(flow.windowColumn(k), 1) << value << " " << step;
                ASSERT_LE(flow.windowColumn(k) + kColumns - 2, 191) << value << " " << step;
                ASSERT_GE(flow.windowRow(k), 1) << value << " " << step;
                ASSERT_LE(flow.windowRow(k) + kRows - 2, 143) << value << " " << step;
            }
        }
    }
}

// At 0.01 rad a step, 628 steps reach 6.28, still under 2π. The 629th passes it, and the phase
// goes back to exactly 0 rather than keeping the remainder.
TEST(MoruFlo, OrbitOfStepOneCirclesOnceEvery629Steps)
{
    moruFlo flow(kColumns, kRows);
    flow.setSeed(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(flow.orbitStep(), 0.01f);
    for (int step = 0; step < 628; ++step) flow.sim();
    EXPECT_GT(flow.orbitPhase(), 6.27f);
    flow.sim();
    EXPECT_EQ(flow.orbitPhase(), 0.0f);
}

TEST(MoruFlo, WithoutAnOrbitThePolesStandStill)
{
    moruFlo flow(kColumns, kRows);
    flow.sim();
    // Each grid point holds two floats, an s and a t displacement.
    const std::vector<float> first(flow.displacement(0, 0), flow.displacement(0, 0) + 2 * kColumns * kRows);
    for (int step = 0; step < 10; ++step) flow.sim();
    EXPECT_EQ(std::vector<float>(flow.displacement(0, 0), flow.displacement(0, 0) + 2 * kColumns * kRows), first);
    EXPECT_EQ(flow.orbitPhase(), 0.0f);
    // Pole 0 at (0.75, 0.5) and pole 1 across the centre: the field is not flat.
    float largest = 0.0f;
    for (float d : first) largest = std::max(largest, std::fabs(d));
    EXPECT_GT(largest, 0.1f);
}

drift::Record freshChannel()
{
    return morux_test::recordAtValues63<drift::Record>(drift::resetTail);
}

TEST(DriftChannel, OffsetsCarryOverAtBothEnds)
{
    struct Case {
        float start;
        int value;
        float target;  // before the wrap
        float expected;
    };
    const double perSecond127 = 64 * static_cast<double>(morux_effect::r127) * 2;
    const double perSecond0 = -63 * static_cast<double>(morux_effect::r127) * 2;
    const Case cases[] = {
        {0.99f, 127, 1.02f, 0.02f},
        {0.005f, 0, -0.01f, 0.99f},
        {0.5f, 127, 0.6f, 0.6f},
        {0.5f, 63, 0.5f, 0.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.value);
        drift::Record r = freshChannel();
        r.head.ParamVal[2] = static_cast<unsigned char>(c.value);
        r.head.ParamVal[3] = static_cast<unsigned char>(c.value);
        r.tail.offsetS = c.start;
        r.tail.offsetT = c.start;
        const double rate = c.value == 127 ? perSecond127 : perSecond0;
        // At 63 the rate is zero, so any time leaves the offset alone. The other cases solve time
        // = (target - start) / rate.
        const float frameTime = c.value == 63 ? 0.5f : static_cast<float>((c.target - c.start) / rate);
        drift::advance(r, frameTime);
        EXPECT_NEAR(r.tail.offsetS, c.expected, 1e-5);
        EXPECT_NEAR(r.tail.offsetT, c.expected, 1e-5);
    }
}

// Angles turn at (value - 63) * 240 / 127 degrees a second: 127 gives 120.94, and 0 gives -119.06,
// wrapped to 240.94.
TEST(DriftChannel, AnglesTurnAndPlanesFollow)
{
    drift::Record r = freshChannel();
    r.head.ParamVal[4] = 127;
    r.head.ParamVal[5] = 0;
    drift::advance(r, 1.0f);
    EXPECT_NEAR(r.tail.angleH, 120.94f, 0.01f);
    EXPECT_NEAR(r.tail.angleV, 360.0f - 119.06f, 0.01f);

    drift::Record still = freshChannel();
    drift::advance(still, 0.02f);
    // At rest the planes are s = x / 5.2 + 0.5 and t = y / 4 + 0.5, mapping the view's 5.2 by 4
    // span onto 0 to 1.
    const float s[4] = {1.0f / 5.2f, 0.0f, 0.0f, 0.5f};
    const float t[4] = {0.0f, 0.25f, 0.0f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(still.tail.planeS[i], s[i], 1e-6) << i;
        EXPECT_NEAR(still.tail.planeT[i], t[i], 1e-6) << i;
    }

    drift::Record quarter = freshChannel();
    quarter.tail.angleH = 90.0f;
    // A zero frame time still rebuilds the planes. At 90 degrees the S plane's x weight moves onto
    // z.
    drift::advance(quarter, 0.0f);
    EXPECT_NEAR(quarter.tail.planeS[0], 0.0f, 1e-5);
    EXPECT_NEAR(quarter.tail.planeS[2], 1.0f / 5.2f, 1e-6);
}

TEST(DriftChannel, TexScaleAndOrbitValues)
{
    drift::Record r = freshChannel();
    r.head.ParamVal[0] = 127;
    drift::controlArrived(r, 0);
    EXPECT_NEAR(r.tail.scaleS, 2.0079f, 1e-4);
    EXPECT_EQ(r.tail.scaleT, 1.0f);
    // Only indices 8 and 9 ("Sing A" and "Sing R") reseed the orbit, so index 2 does not.
    EXPECT_TRUE(drift::setsOrbit(8));
    EXPECT_TRUE(drift::setsOrbit(9));
    EXPECT_FALSE(drift::setsOrbit(2));
    // 110 at 63 while "Sing     R" holds 63: size 1 and step 0.01 rad.
    EXPECT_EQ(drift::orbitSize(r), 1.0f);
    moruFlo flow(kColumns, kRows);
    flow.setSeed(drift::orbitSize(r), drift::orbitStep(r));
    EXPECT_EQ(flow.orbitSize(), 1.0f);
    EXPECT_FLOAT_EQ(flow.orbitStep(), 0.01f);
}

// Reset leaves planeS[0] at 2 / 5.2 and planeT[1] at 0.5, twice the weights advance computes at
// scale 1. The first advance replaces them.
TEST(DriftChannel, ResetTailPutsThePlanesBack)
{
    drift::Record r = freshChannel();
    EXPECT_FLOAT_EQ(r.tail.planeS[0], 0.3846154f);
    EXPECT_EQ(r.tail.planeT[1], 0.5f);
    EXPECT_EQ(r.tail.planeS[3], 0.5f);
    EXPECT_EQ(r.tail.scaleS, 1.0f);
    EXPECT_EQ(r.tail.offsetT, 0.0f);
}

TEST(DriftLibrary, RowNamesValuesAndRoutes)
{
    EffectLibrary drift("drift");
    ASSERT_TRUE(drift.bound());
    const char *names[16] = {"TexScale H", "TexScale V", "TexTrans H", "TexTrans V", "TexRot   H", "TexRot   V",
                             nullptr,      nullptr,      "Sing     A", "Sing     R"};
    for (int k = 0; k < 16; ++k) {
        EXPECT_STREQ(drift.getParamName(k), names[k] ? names[k] : "*parameter name") << k;
        EXPECT_EQ(drift.getParamVal(0, k), 63) << k;
    }
    // 102 to 107 reach the message's channel, 110 and 111 the drawing track's.
    TrackContext track(2);
    track.setEvents({controlChange(5, 102, 1), controlChange(5, 107, 2), controlChange(5, 110, 3),
                     controlChange(5, 111, 4), controlChange(5, 108, 9)});
    drift.sim(&track.cd);
    EXPECT_EQ(drift.getParamVal(5, 0), 1);
    EXPECT_EQ(drift.getParamVal(5, 5), 2);
    EXPECT_EQ(drift.getParamVal(2, 8), 3);
    EXPECT_EQ(drift.getParamVal(2, 9), 4);
    // Controller 108 (index 6) reaches nothing: index 6 keeps 63, and channel 5's index 8 is
    // untouched by the orbit controllers.
    EXPECT_EQ(drift.getParamVal(5, 8), 63);
    EXPECT_EQ(drift.getParamVal(5, 6), 63);
    // Reset through the track 2 context restores only channel 2's row. Channel 5 keeps the 1 it
    // was sent.
    drift.reset(&track.cd);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(drift.getParamVal(2, k), 63) << k;
    EXPECT_EQ(drift.getParamVal(5, 0), 1);
}

}  // namespace

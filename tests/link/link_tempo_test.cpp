// The arithmetic between a Link session and the engine's clock.
#include <gtest/gtest.h>

#include <cmath>

#include "link_tempo.h"

namespace morux {
namespace {

TEST(LinkTempo, PreciseTempoRoundsToSixteenthsWithinFourteenBits)
{
    struct Row {
        double bpm;
        int value;
    };
    for (const Row &row : {Row{120.0, 1920}, Row{120.3333, 1925}, Row{0.0, 1}, Row{-5.0, 1}, Row{2000.0, 16383},
                           Row{NAN, 1}, Row{1023.9375, 16383}}) {
        EXPECT_EQ(preciseTempoValue(row.bpm), row.value) << row.bpm;
    }
    EXPECT_DOUBLE_EQ(preciseTempoBpm(1925), 120.3125);
}

TEST(LinkTempo, PhaseValueWrapsAtOneCycle)
{
    EXPECT_EQ(phaseValue(0.0), 0);
    EXPECT_EQ(phaseValue(0.5), 8192);
    EXPECT_EQ(phaseValue(0.99999), 0);  // rounds to the start of the next cycle
    EXPECT_EQ(phaseValue(1.25), 4096);
    EXPECT_EQ(phaseValue(-0.25), 12288);
    EXPECT_EQ(phaseValue(NAN), 0);
}

TEST(LinkTempo, CycleFractionIsTheEffectsPhase)
{
    // 120 bpm, 4 beats: a 2 s cycle.
    EXPECT_DOUBLE_EQ(cycleFraction(0.5, 120.0, 4.0), 0.25);
    EXPECT_DOUBLE_EQ(cycleFraction(2.5, 120.0, 4.0), 0.25);
    EXPECT_DOUBLE_EQ(cycleFraction(1.0, 0.0, 4.0), 0.0);  // no tempo, no cycle
    EXPECT_DOUBLE_EQ(cycleFraction(1.0, 120.0, 0.0), 0.0);
}

TEST(LinkTempo, PhaseGapTakesTheShortWayRound)
{
    // A 2 s cycle: 0.95 to 0.05 is 0.1 cycle ahead, not 0.9 behind.
    EXPECT_NEAR(phaseGapSeconds(0.05, 0.95, 2.0), 0.2, 1e-12);
    EXPECT_NEAR(phaseGapSeconds(0.95, 0.05, 2.0), -0.2, 1e-12);
    EXPECT_NEAR(phaseGapSeconds(0.5, 0.5, 2.0), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(phaseTolerance(2.0), 0.002);
    EXPECT_NEAR(phaseTolerance(127.0), 127.0 / 16384, 1e-12);  // 127 beats at 60 bpm
}

}  // namespace
}  // namespace morux

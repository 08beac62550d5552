// flicker's row: names, filler, initial values, and reset.
#include <gtest/gtest.h>

#include "effect_library.h"

namespace {

using morux_test::controlChange;
using morux_test::EffectLibrary;
using morux_test::TrackContext;

TEST(Flicker, NamesAndInitialValues)
{
    EffectLibrary flicker("flicker");
    ASSERT_TRUE(flicker.bound());
    EXPECT_EQ(flicker.getNumParams(), 16);
    EXPECT_STREQ(flicker.getParamName(0), "Blink Speed X");
    EXPECT_STREQ(flicker.getParamName(1), "Blink Speed Y");
    for (int k = 2; k < 16; ++k)
        EXPECT_STREQ(flicker.getParamName(k), "*parameter name") << k;
    for (int chan = 0; chan < 16; ++chan)
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(flicker.getParamVal(chan, k), k < 2 ? 127 : 0) << chan << " " << k;
}

TEST(Flicker, ResetRestoresBothSpeedsAndLeavesTheRest)
{
    EffectLibrary flicker("flicker");
    ASSERT_TRUE(flicker.bound());
    TrackContext track(4);
    // Speed X goes to 0 and speed Y to 12 on the track's own channel 4.
    track.setEvents({controlChange(4, 102, 0), controlChange(4, 103, 12)});
    flicker.sim(&track.cd);
    // The assertion confirms sim stored the new value, so the reset below has something to
    // restore.
    ASSERT_EQ(flicker.getParamVal(4, 0), 0);
    flicker.reset(&track.cd);
    EXPECT_EQ(flicker.getParamVal(4, 0), 127);
    EXPECT_EQ(flicker.getParamVal(4, 1), 127);
    // Reset restores values only; the names and the count stay as they were.
    EXPECT_STREQ(flicker.getParamName(0), "Blink Speed X");
    EXPECT_EQ(flicker.getNumParams(), 16);
}

}  // namespace

// reelplay: the two texture scales follow their controllers at once, in the
// record of the message's channel, and survive reset.
#include <gtest/gtest.h>

#include "effect_library.h"
#include "reelplay/reelplay_tail.h"

namespace {

using namespace morux_test;

// Channel 0's record, read through the effect's own record type.
const reelplay::ReelplayTail &tail(const EffectLibrary &effect)
{
    // Reads channel 0's record through reelplay's own record layout.
    return effect.channelZero<reelplay::Record>().tail;
}

TEST(Reelplay, ScalesStartAtOneAndFollowTheScaleConvention)
{
    EffectLibrary effect("reelplay");
    ASSERT_TRUE(effect.bound());
    EXPECT_EQ(tail(effect).texScaleX, 1.0f);
    EXPECT_EQ(tail(effect).texScaleY, 1.0f);

    struct Case {
        int value;
        float scale;
    };
    // The scale is (2 × value + 1) / 127: 0 gives 1/127, 64 gives 129/127, 127 gives 255/127 and
    // 63 gives exactly 1.
    const Case cases[] = {{0, 0.0078740f}, {64, 1.015748f}, {127, 2.0078740f}, {63, 1.0f}};
    // The track is on channel 4 but the messages name channel 0, whose record is the one read.
    TrackContext track(4);  // the messages name MIDI channel 0
    for (const Case &c : cases) {
        track.setEvents({controlChange(0, 102, c.value), controlChange(0, 103, c.value)});
        effect.sim(&track.cd);
        EXPECT_NEAR(tail(effect).texScaleX, c.scale, 1e-6) << c.value;
        EXPECT_NEAR(tail(effect).texScaleY, c.scale, 1e-6) << c.value;
    }
    EXPECT_EQ(tail(effect).texScaleX, 1.0f) << "63 is exactly 1";
}

TEST(Reelplay, ResetRestoresTheValuesButKeepsTheZoom)
{
    EffectLibrary effect("reelplay");
    ASSERT_TRUE(effect.bound());
    TrackContext track(0);
    track.setEvents({controlChange(0, 102, 127), controlChange(0, 103, 0)});
    effect.sim(&track.cd);
    effect.reset(&track.cd);
    // The values return to 63 while the tail scales keep 255/127 and 1/127.
    EXPECT_EQ(effect.getParamVal(0, 0), 63);
    EXPECT_EQ(effect.getParamVal(0, 1), 63);
    EXPECT_NEAR(tail(effect).texScaleX, 2.0078740f, 1e-6);
    EXPECT_NEAR(tail(effect).texScaleY, 0.0078740f, 1e-6);
}

TEST(Reelplay, SimWithoutMessagesChangesNothing)
{
    EffectLibrary effect("reelplay");
    ASSERT_TRUE(effect.bound());
    TrackContext track(0);
    track.setEvents({controlChange(0, 102, 20)});
    effect.sim(&track.cd);
    const float before = tail(effect).texScaleX;
    // Frame time alone, with no messages, moves neither the scale nor the value.
    track.setEvents({});
    track.cd.frameTime = 0.5f;
    for (int i = 0; i < 5; ++i)
        effect.sim(&track.cd);
    EXPECT_EQ(tail(effect).texScaleX, before);
    EXPECT_EQ(effect.getParamVal(0, 0), 20);
}

}  // namespace

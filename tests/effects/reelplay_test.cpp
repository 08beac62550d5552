// reelplay: the two texture scales follow their controllers at once, in the
// record of the message's channel, and survive reset.
#include <gtest/gtest.h>

#include "effect_library.h"

namespace {

using namespace morux_test;

constexpr std::size_t kTexScaleX = 1620;
constexpr std::size_t kTexScaleY = 1624;

TEST(Reelplay, ScalesStartAtOneAndFollowTheScaleConvention)
{
    EffectLibrary effect("reelplay");
    ASSERT_TRUE(effect.bound());
    EXPECT_EQ(effect.channelZeroField<float>(kTexScaleX), 1.0f);
    EXPECT_EQ(effect.channelZeroField<float>(kTexScaleY), 1.0f);

    struct Case {
        int value;
        float scale;
    };
    const Case cases[] = {{0, 0.0078740f}, {64, 1.015748f}, {127, 2.0078740f}, {63, 1.0f}};
    TrackContext track(4);  // the messages name MIDI channel 0
    for (const Case &c : cases) {
        track.setEvents({controlChange(0, 102, c.value), controlChange(0, 103, c.value)});
        effect.sim(&track.cd);
        EXPECT_NEAR(effect.channelZeroField<float>(kTexScaleX), c.scale, 1e-6) << c.value;
        EXPECT_NEAR(effect.channelZeroField<float>(kTexScaleY), c.scale, 1e-6) << c.value;
    }
    EXPECT_EQ(effect.channelZeroField<float>(kTexScaleX), 1.0f) << "63 is exactly 1";
}

TEST(Reelplay, ResetRestoresTheValuesButKeepsTheZoom)
{
    EffectLibrary effect("reelplay");
    ASSERT_TRUE(effect.bound());
    TrackContext track(0);
    track.setEvents({controlChange(0, 102, 127), controlChange(0, 103, 0)});
    effect.sim(&track.cd);
    effect.reset(&track.cd);
    EXPECT_EQ(effect.getParamVal(0, 0), 63);
    EXPECT_EQ(effect.getParamVal(0, 1), 63);
    EXPECT_NEAR(effect.channelZeroField<float>(kTexScaleX), 2.0078740f, 1e-6);
    EXPECT_NEAR(effect.channelZeroField<float>(kTexScaleY), 0.0078740f, 1e-6);
}

TEST(Reelplay, SimWithoutMessagesChangesNothing)
{
    EffectLibrary effect("reelplay");
    ASSERT_TRUE(effect.bound());
    TrackContext track(0);
    track.setEvents({controlChange(0, 102, 20)});
    effect.sim(&track.cd);
    const float before = effect.channelZeroField<float>(kTexScaleX);
    track.setEvents({});
    track.cd.frameTime = 0.5f;
    for (int i = 0; i < 5; ++i)
        effect.sim(&track.cd);
    EXPECT_EQ(effect.channelZeroField<float>(kTexScaleX), before);
    EXPECT_EQ(effect.getParamVal(0, 0), 20);
}

}  // namespace

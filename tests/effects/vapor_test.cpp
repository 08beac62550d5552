// vapor: the flight and the turning of the stack, their wraps, and the tail
// after init and reset (channel 0's record, read by its fields).
#include <gtest/gtest.h>

#include "effect_library.h"
#include "vapor_channel.h"

namespace {

using namespace morux_test;


// Builds a vapor record with a given spin, depth, rotation and speed, everything else zeroed, so
// each case starts from a known stack. The tests advance it directly or through the loaded
// library's sim and reset. Each parameter moves its value by (value − 63)/127 × 30 per second
// times the frame time: spin in degrees, depth in units. Unlike sheets, both wraps carry the
// overshoot: depth past 1 loses 1 and below 0 gains 1; spin past 360 loses 360 and below 0 gains
// 360.
vapor::Record stackAt(float spin, float depth, int rotation, int speed)
{
    vapor::Record r{};
    r.tail.spin = spin;
    r.tail.depth = depth;
    r.head.ParamVal[0] = static_cast<unsigned char>(rotation);
    r.head.ParamVal[1] = static_cast<unsigned char>(speed);
    return r;
}

struct MotionCase {
    const char *what;
    float spin, depth;
    int rotation, speed;
    float frameTime;
    float expectedSpin, expectedDepth;
};

TEST(VaporMotion, RatesAreThirtyUnitsPerSecondOver127AndWrap)
{
    // Speed 127 for 0.02 s adds 64/127 × 30 × 0.02 = 0.30236, so 0.9 reaches 1.20236 and keeps
    // 0.20236; speed 0 gives 0.1 − 0.29764 = −0.19764, plus 1 is 0.80236.
    const MotionCase cases[] = {
        {"still at 63", 12.0f, 0.4f, 63, 63, 0.02f, 12.0f, 0.4f},
        {"speed 127 from 0.9 passes 1 and carries", 0.0f, 0.9f, 63, 127, 0.02f, 0.0f, 0.202362f},
        {"speed 0 flies backwards below 0", 0.0f, 0.1f, 63, 0, 0.02f, 0.0f, 0.802362f},
        {"rotation 127 for a second", 0.0f, 0.0f, 127, 63, 1.0f, 15.11811f, 0.0f},
        {"rotation past 360 carries", 355.0f, 0.0f, 127, 63, 1.0f, 10.11811f, 0.0f},
        {"rotation 0 below 0 adds a turn", 5.0f, 0.0f, 0, 63, 1.0f, 350.11811f, 0.0f},
    };
    for (const MotionCase &c : cases) {
        SCOPED_TRACE(c.what);
        vapor::Record r = stackAt(c.spin, c.depth, c.rotation, c.speed);
        vapor::advance(r, c.frameTime);
        EXPECT_NEAR(r.tail.spin, c.expectedSpin, 1e-3);
        EXPECT_NEAR(r.tail.depth, c.expectedDepth, 1e-5);
    }
}

TEST(VaporMotion, SpeedAt127MovesDepthBy0302PerFrameAt50Fps)
{
    vapor::Record r = stackAt(0.0f, 0.0f, 63, 127);
    vapor::advance(r, 0.02f);
    EXPECT_NEAR(r.tail.depth, 0.302, 5e-4);
    vapor::advance(r, 0.02f);
    vapor::advance(r, 0.02f);
    // Three steps reach 0.907, still under 1.
    EXPECT_NEAR(r.tail.depth, 0.907, 5e-4);
    vapor::advance(r, 0.02f);
    EXPECT_NEAR(r.tail.depth, 0.209, 5e-4) << "1.209 carries over to 0.209";
}

TEST(VaporLibrary, SimAdvancesChannelZeroAndResetPutsTheStackBack)
{
    EffectLibrary effect("vapor");
    ASSERT_TRUE(effect.bound());
    EXPECT_EQ(effect.channelZero<vapor::Record>().tail.spin, 0.0f);
    EXPECT_EQ(effect.channelZero<vapor::Record>().tail.depth, 0.0f);

    TrackContext track(0);
    track.cd.frameTime = 0.02f;
    // 103 is the speed and 102 the rotation: rotation 0 for 0.02 s turns −0.2976, which wraps
    // below 0 to 360 − 0.2976.
    track.setEvents({controlChange(0, 103, 127), controlChange(0, 102, 0)});
    effect.sim(&track.cd);
    EXPECT_NEAR(effect.channelZero<vapor::Record>().tail.depth, 0.302, 5e-4);
    EXPECT_NEAR(effect.channelZero<vapor::Record>().tail.spin, 360.0f - 0.2976f, 1e-3);

    effect.reset(&track.cd);
    EXPECT_EQ(effect.channelZero<vapor::Record>().tail.spin, 0.0f);
    EXPECT_EQ(effect.channelZero<vapor::Record>().tail.depth, 0.0f);
    // Reset also puts both parameters back at the rest value 63.
    EXPECT_EQ(effect.getParamVal(0, 0), 63);
    EXPECT_EQ(effect.getParamVal(0, 1), 63);
}

}  // namespace

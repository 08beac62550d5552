// room: the scale limit, the turning at 120 degrees per second with the angle
// wrap, where the eye stands, and the tail after init and reset (channel 0's
// record, read by its fields).
#include <gtest/gtest.h>

#include "effect_library.h"
#include "room_channel.h"

namespace {

using namespace morux_test;


room::Record roomWith(const unsigned char (&values)[6])
{
    room::Record r{};
    for (int k = 0; k < 6; ++k)
        r.head.ParamVal[k] = values[k];
    room::resetTail(r.tail);
    return r;
}

TEST(RoomScale, IsValueOver63HeldAtTwo)
{
    const std::pair<int, float> cases[] = {{0, 0.0f}, {12, 0.190476f}, {63, 1.0f}, {126, 2.0f}, {127, 2.0f}};
    for (const auto &[value, expected] : cases) {
        const unsigned char v = static_cast<unsigned char>(value);
        room::Record r = roomWith({63, 63, 63, v, v, v});
        room::advance(r, 0.02f);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(r.tail.scale[axis], expected, 1e-6) << value;
    }
    room::Record r = roomWith({63, 63, 63, 127, 63, 127});
    room::advance(r, 0.02f);
    EXPECT_EQ(r.tail.scale[0], 2.0f) << "127 gives exactly 2, not 2.016";
    EXPECT_EQ(r.tail.scale[1], 1.0f) << "63 gives exactly 1";
}

// Without rotation the near wall lies at z = -2 + 10 x scale Z; the eye at
// the origin is inside the room while that is behind it.
TEST(RoomScale, ScaleZOf13OrMoreKeepsTheEyeInside)
{
    for (int value : {12, 13, 63, 127}) {
        const unsigned char v = static_cast<unsigned char>(value);
        room::Record r = roomWith({63, 63, 63, 63, 63, v});
        room::advance(r, 0.02f);
        const float nearWall = -room::kCubeDistance + room::kCubeSize * r.tail.scale[2];
        EXPECT_EQ(nearWall > 0.0f, value >= 13) << value;
    }
}

TEST(RoomRotation, TurnsAt120DegreesPerSecondAndWraps)
{
    room::Record r = roomWith({127, 0, 63, 63, 63, 63});
    r.tail.angle[2] = 42.0f;
    for (int frame = 0; frame < 150; ++frame)  // three seconds at 50 frames per second
        room::advance(r, 0.02f);
    EXPECT_NEAR(r.tail.angle[0], 365.714f - 360.0f, 2e-3);
    EXPECT_EQ(r.tail.angle[2], 42.0f);

    room::Record backwards = roomWith({63, 0, 63, 63, 63, 63});
    for (int frame = 0; frame < 25; ++frame)  // half a second
        room::advance(backwards, 0.02f);
    EXPECT_NEAR(backwards.tail.angle[1], 300.0f, 2e-3) << "-60 degrees from 0";
}

TEST(RoomLibrary, InitAndResetPutTheRoomBack)
{
    EffectLibrary effect("room");
    ASSERT_TRUE(effect.bound());
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(effect.channelZero<room::Record>().tail.scale[axis], 1.0f);
        EXPECT_EQ(effect.channelZero<room::Record>().tail.angle[axis], 0.0f);
    }
    TrackContext track(0);
    track.cd.frameTime = 0.5f;
    track.setEvents({controlChange(0, 102, 0), controlChange(0, 105, 127), controlChange(0, 107, 0)});
    effect.sim(&track.cd);
    EXPECT_NEAR(effect.channelZero<room::Record>().tail.angle[0], 300.0f, 1e-4);
    EXPECT_EQ(effect.channelZero<room::Record>().tail.scale[0], 2.0f);
    EXPECT_EQ(effect.channelZero<room::Record>().tail.scale[2], 0.0f);

    effect.reset(&track.cd);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(effect.channelZero<room::Record>().tail.scale[axis], 1.0f);
        EXPECT_EQ(effect.channelZero<room::Record>().tail.angle[axis], 0.0f);
    }
}

}  // namespace

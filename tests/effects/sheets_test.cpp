// sheets: the roll per call and its 0/360 wrap, the offsets at one texture
// unit per second with the snap wrap, the distance, the sheets' vertices, and
// the tail after init and reset (channel 0's record, read by its fields).
#include <gtest/gtest.h>

#include "effect_library.h"
#include "sheets_channel.h"

namespace {

using namespace morux_test;


// Builds a sheets record from four parameters with a freshly reset tail; the tests push it through
// advance, buildSheets, or the loaded library's sim and reset, and read the tail fields directly.
// Parameter value 63 is the rest point. The roll turns (value − 63)/63 × 10 degrees per call,
// whatever the frame time. The offsets move (value − 63)/63 texture units per second. The distance
// is value/127 × 10. Roll and offsets leaving their range snap to the far end instead of carrying
// the overshoot.
sheets::Record sheetsWith(int speedX, int speedY, int rotation, int distance)
{
    sheets::Record r{};
    r.head.ParamVal[0] = static_cast<unsigned char>(speedX);
    r.head.ParamVal[1] = static_cast<unsigned char>(speedY);
    r.head.ParamVal[2] = static_cast<unsigned char>(rotation);
    r.head.ParamVal[3] = static_cast<unsigned char>(distance);
    sheets::resetTail(r.tail);
    return r;
}

// One roll step: the rotation parameter, a frame time that the step ignores, the starting roll and
// the roll after one advance.
struct RollCase {
    int rotation;
    float frameTime;
    float from;
    float expected;
};

TEST(SheetsRoll, TurnsByAFixedAmountPerCallAndRestartsAtTheWrap)
{
    // From 355 at 127, 365.16 passes 360 and snaps to 0; from 5 at 0, −5 snaps to 360; 360 itself
    // is still in range, so it just loses 10.
    const RollCase cases[] = {
        {127, 0.02f, 0.0f, 10.15873f},  {127, 0.5f, 0.0f, 10.15873f},  // per call, not per second
        {63, 0.02f, 123.0f, 123.0f},    {0, 0.02f, 100.0f, 90.0f},
        {127, 0.02f, 355.0f, 0.0f},     // 365.16 becomes 0, not 5.16
        {0, 0.02f, 5.0f, 360.0f},       // -5 becomes 360, not 355
        {0, 0.02f, 360.0f, 350.0f},
    };
    for (const RollCase &c : cases) {
        // Speeds and distance at 63, so only the roll is tested.
        sheets::Record r = sheetsWith(63, 63, c.rotation, 63);
        r.tail.roll = c.from;
        sheets::advance(r, c.frameTime);
        EXPECT_NEAR(r.tail.roll, c.expected, 1e-4) << c.rotation << " from " << c.from;
    }
}

TEST(SheetsOffsets, MoveOneUnitPerSecondAndSnap)
{
    // Speed 127 moves s by 64/63 per second; speed 0 moves t by −1 per second, so 0.8 − 0.25 =
    // 0.55.
    sheets::Record r = sheetsWith(127, 0, 63, 63);
    r.tail.offsetS = 0.2f;
    r.tail.offsetT = 0.8f;
    sheets::advance(r, 0.25f);
    EXPECT_NEAR(r.tail.offsetS, 0.2f + 0.25f * 64.0f / 63.0f, 1e-6);
    EXPECT_NEAR(r.tail.offsetT, 0.55f, 1e-6);
    sheets::advance(r, 0.75f);  // 1.216 and -0.2
    // Past 1 the offset snaps to 0 and below 0 to 1, dropping the 0.216 and 0.2 overshoot.
    EXPECT_EQ(r.tail.offsetS, 0.0f);
    EXPECT_EQ(r.tail.offsetT, 1.0f);

    // At 63 the rate is zero whatever the frame time.
    sheets::Record still = sheetsWith(63, 63, 63, 63);
    still.tail.offsetS = 0.3f;
    sheets::advance(still, 0.5f);
    EXPECT_EQ(still.tail.offsetS, 0.3f);
}

TEST(SheetsDistance, RunsFromZeroToTen)
{
    // 63 gives 63/127 × 10 = 4.96063.
    const std::pair<int, float> cases[] = {{0, 0.0f}, {63, 4.96063f}, {127, 10.0f}};
    for (const auto &[value, distance] : cases) {
        sheets::Record r = sheetsWith(63, 63, 63, value);
        sheets::advance(r, 0.02f);
        EXPECT_NEAR(r.tail.distance, distance, 1e-5) << value;
    }
}

TEST(SheetsGeometry, CeilingAndFloorRunFromTheViewerToTheHorizon)
{
    sheets::SheetArrays arrays{};
    // The first field is not a coordinate: smin 0.1, tmin 0.2, smax 0.7, tmax 0.9.
    const MoruTexRect rect{0, 0.1f, 0.2f, 0.7f, 0.9f};
    sheets::buildSheets(3.0f, rect, arrays);
    // Ceiling at y = +distance and floor at −distance, each 200 wide from z 0 to the far plane at
    // −100; the floor walks its corners in the opposite order.
    const float vertices[8][3] = {{-100, 3, 0},  {-100, 3, -100}, {100, 3, -100},  {100, 3, 0},
                                  {-100, -3, 0}, {100, -3, 0},    {100, -3, -100}, {-100, -3, -100}};
    // On both sheets the near edge takes tmin, the far edge tmax, the left side smin and the right
    // smax.
    const float texCoords[8][2] = {{0.1f, 0.2f}, {0.1f, 0.9f}, {0.7f, 0.9f}, {0.7f, 0.2f},
                                   {0.1f, 0.2f}, {0.7f, 0.2f}, {0.7f, 0.9f}, {0.1f, 0.9f}};
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(arrays.vertices[i][k], vertices[i][k]) << i << " " << k;
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(arrays.texCoords[i][k], texCoords[i][k]) << i << " " << k;
    }
}

TEST(SheetsLibrary, InitAndResetPutTheTailBack)
{
    EffectLibrary effect("sheets");
    ASSERT_TRUE(effect.bound());
    EXPECT_EQ(effect.channelZero<sheets::Record>().tail.roll, 0.0f);
    // The distance starts at 1, not 0.
    EXPECT_EQ(effect.channelZero<sheets::Record>().tail.distance, 1.0f);
    EXPECT_EQ(effect.channelZero<sheets::Record>().tail.offsetS, 0.0f);
    EXPECT_EQ(effect.channelZero<sheets::Record>().tail.offsetT, 0.0f);

    TrackContext track(0);
    track.cd.frameTime = 0.1f;
    // Controllers 102, 103 and 104 are channel 0's s speed, t speed and rotation; the distance,
    // left alone, comes out at 63's 4.96063.
    track.setEvents({controlChange(0, 102, 127), controlChange(0, 103, 127), controlChange(0, 104, 127)});
    effect.sim(&track.cd);
    EXPECT_NEAR(effect.channelZero<sheets::Record>().tail.roll, 10.15873f, 1e-4);
    EXPECT_NEAR(effect.channelZero<sheets::Record>().tail.distance, 4.96063f, 1e-5);
    // 0.1 s at 64/63 units per second.
    EXPECT_NEAR(effect.channelZero<sheets::Record>().tail.offsetS, 0.101587f, 1e-5);

    effect.reset(&track.cd);
    EXPECT_EQ(effect.channelZero<sheets::Record>().tail.roll, 0.0f);
    EXPECT_EQ(effect.channelZero<sheets::Record>().tail.distance, 1.0f);
    EXPECT_EQ(effect.channelZero<sheets::Record>().tail.offsetS, 0.0f);
    EXPECT_EQ(effect.channelZero<sheets::Record>().tail.offsetT, 0.0f);
}

}  // namespace

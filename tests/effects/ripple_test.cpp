// ripple: where drops land, the random drops, the zoom, and the channel's water
// in its record (channel 0's record, read by its fields): a drop from controllers
// 110 and 111, the rim that stays flat, and water that stands still without sim.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "effect_library.h"
#include "ripple_channel.h"

namespace {

using namespace morux_test;
using ripple::kCells;
using ripple::kColumns;
using ripple::kRows;


// Holds the controller bytes for column and row, and the top-left stamp cell expected from them.
struct DropCase {
    int columnByte, rowByte;
    int column, row;
};

TEST(RippleDrops, ControllerBytesPlaceTheStampInsideTheRim)
{
    // The cases fit byte / 128 of the grid. 64 gives 48 of 96 columns and 36 of 72 rows. 127 would
    // give 95 and 71 and is held at 90 and 66. 0 and 1 are held at 2.
    const DropCase cases[] = {{0, 0, 2, 2}, {127, 127, 90, 66}, {64, 64, 48, 36}, {1, 126, 2, 66}, {126, 1, 90, 2}};
    for (const DropCase &c : cases) {
        WaveGrid grid(kColumns, kRows);
        // The tail is value-initialised, so every field other than the two drop bytes is zero.
        ripple::RippleTail tail{};
        tail.dropBytes[0] = static_cast<unsigned char>(c.columnByte);
        tail.dropBytes[1] = static_cast<unsigned char>(c.rowByte);
        ripple::placeDrop(grid, tail);
        EXPECT_EQ(grid.dropColumn(), c.column) << c.columnByte;
        EXPECT_EQ(grid.dropRow(), c.row) << c.rowByte;
        // placeDrop only marks the drop as pending; the stamp goes in at the next step.
        EXPECT_TRUE(grid.dropPending());
    }
}

// A scripted stand-in for rand() >> 16.
struct Script {
    std::vector<int> numbers;
    std::size_t used = 0;
    // Hands out the numbers in order and counts them. at() throws once the script runs out, so
    // drawing more numbers than a case lists fails the test.
    int operator()() { return numbers.at(used++); }
};

TEST(RippleDrops, ARandomDropFallsOnlyAbove32000)
{
    struct Case {
        std::vector<int> numbers;
        bool drop;
        int column, row;
    };
    // A first number above 32000 calls for a drop and draws two more, column then row. Larger
    // numbers land nearer 2, smaller ones nearer 90 and 66, and 16384, half of 32768, lands at 48,
    // 36. Without a drop the grid keeps its initial 10, 10.
    const Case cases[] = {
        {{32000}, false, 10, 10},
        {{0}, false, 10, 10},
        {{32001, 0, 32767}, true, 90, 2},  // the second number is the column
        {{32767, 32767, 0}, true, 2, 66},
        {{32500, 16384, 16384}, true, 48, 36},
    };
    for (const Case &c : cases) {
        WaveGrid grid(kColumns, kRows);
        Script script{c.numbers};
        ripple::randomDrop(grid, std::ref(script));
        // Exactly one number is drawn without a drop, and three with one.
        EXPECT_EQ(script.used, c.numbers.size()) << c.numbers[0];
        EXPECT_EQ(grid.dropPending(), c.drop) << c.numbers[0];
        EXPECT_EQ(grid.dropColumn(), c.column) << c.numbers[0];
        EXPECT_EQ(grid.dropRow(), c.row) << c.numbers[0];
    }
}

TEST(RippleTexture, HeightShiftsTheCoordinateDiagonallyInsideTheRectangle)
{
    WaveGrid grid(kColumns, kRows);
    const MoruTexRect rect{0, 0.25f, 0.5f, 0.75f, 1.0f};
    float st[2];
    // On flat water, cell 0 maps to the rectangle's corner (0.25, 0.5) and the last cell to (0.75,
    // 1.0).
    ripple::texCoordOf(grid, 0, rect, st);
    EXPECT_EQ(st[0], 0.25f);
    EXPECT_EQ(st[1], 0.5f);
    ripple::texCoordOf(grid, kCells - 1, rect, st);
    EXPECT_NEAR(st[0], 0.75f, 1e-6);
    EXPECT_NEAR(st[1], 1.0f, 1e-6);

    // Allocates two buffers of kCells heights; the grid steps in this storage.
    std::vector<float> heights(2 * kCells, 0.0f);
    grid.setHeights(heights.data());
    grid.setDrop(40, 30);
    grid.step();
    // A drop at column 40, row 30 puts the stamp's top-left there. Its centre, one row and one
    // column further, is row 31, column 41.
    const int centre = 31 * kColumns + 41;
    const float h = grid.vertex(centre)[2];
    ASSERT_GT(h, 0.0f);
    ripple::texCoordOf(grid, centre, rect, st);
    // The same height h is added to both base coordinates before scaling by the rectangle's width
    // and height of 0.5, which gives the diagonal shift.
    EXPECT_NEAR(st[0], 0.25f + 0.5f * (grid.baseCoord(centre)[0] + h), 1e-6);
    EXPECT_NEAR(st[1], 0.5f + 0.5f * (grid.baseCoord(centre)[1] + h), 1e-6);
}

class RippleLibrary : public testing::Test {
protected:
    std::vector<float> heights() const
    {
        // Both buffers lie back to back in the tail, so 2 × kCells floats are copied starting from
        // the first.
        const auto &heights = effect.channelZero<ripple::Record>().tail.heights;
        return std::vector<float>(&heights[0][0], &heights[0][0] + 2 * kCells);
    }

    EffectLibrary effect{"ripple"};
    TrackContext track{0};
};

TEST_F(RippleLibrary, InitGivesFlatWaterNoDropAndUnitZoom)
{
    ASSERT_TRUE(effect.bound());
    for (float h : heights())
        ASSERT_EQ(h, 0.0f);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(effect.channelZero<ripple::Record>().tail.dropBytes[k], 0) << k;
    EXPECT_EQ(effect.channelZero<ripple::Record>().tail.texScaleX, 1.0f);
    EXPECT_EQ(effect.channelZero<ripple::Record>().tail.texScaleY, 1.0f);
}

TEST_F(RippleLibrary, ZoomFollowsTheScaleConvention)
{
    ASSERT_TRUE(effect.bound());
    // Value 0 gives 1/127, 127 gives 255/127 and 63 gives 1, on both axes alike.
    const std::pair<int, float> cases[] = {{0, 0.0078740f}, {127, 2.0078740f}, {63, 1.0f}};
    for (const auto &[value, scale] : cases) {
        track.setEvents({controlChange(0, 102, value), controlChange(0, 103, value)});
        effect.sim(&track.cd);
        EXPECT_NEAR(effect.channelZero<ripple::Record>().tail.texScaleX, scale, 1e-6) << value;
        EXPECT_NEAR(effect.channelZero<ripple::Record>().tail.texScaleY, scale, 1e-6) << value;
    }
    // The last case was 63, and the scale comes out exactly 1, not just near it.
    EXPECT_EQ(effect.channelZero<ripple::Record>().tail.texScaleX, 1.0f);
}

TEST_F(RippleLibrary, ControllerDropLandsAtItsBytesOnTheNextStep)
{
    ASSERT_TRUE(effect.bound());
    // Of the two values sent for controller 110, the later one, 127, is kept.
    track.setEvents({controlChange(0, 110, 5), controlChange(0, 110, 127), controlChange(0, 111, 0)});
    effect.sim(&track.cd);
    EXPECT_EQ(effect.channelZero<ripple::Record>().tail.dropBytes[0], 127);
    EXPECT_EQ(effect.channelZero<ripple::Record>().tail.dropBytes[1], 0);
    // The stamp went into buffer 0 with its top-left cell at column 90, row 2.
    const std::vector<float> h = heights();
    // The centre takes 0.3 × 1.0, and the corners take 0.3 × 0.3.
    EXPECT_FLOAT_EQ(h[3 * kColumns + 91], 0.3f);
    EXPECT_FLOAT_EQ(h[2 * kColumns + 90], 0.09f);
    EXPECT_FLOAT_EQ(h[4 * kColumns + 92], 0.09f);
}

TEST_F(RippleLibrary, RimStaysFlatAndSilentWaterStandsStill)
{
    ASSERT_TRUE(effect.bound());
    for (int frame = 0; frame < 120; ++frame) {
        // Every tenth frame drops at a corner of the allowed area. Frames 0, 10, 20 and 30 give
        // (2, 66), (90, 2), (2, 2) and (90, 66), pressing the rings against the rim.
        if (frame % 10 == 0)
            track.setEvents({controlChange(0, 110, frame % 20 ? 127 : 0), controlChange(0, 111, frame % 30 ? 0 : 127)});
        else
            track.setEvents({});
        effect.sim(&track.cd);
    }
    const std::vector<float> before = heights();
    for (int b = 0; b < 2; ++b) {
        const float *buffer = &before[b * kCells];
        for (int column = 0; column < kColumns; ++column) {
            ASSERT_EQ(buffer[column], 0.0f);
            ASSERT_EQ(buffer[(kRows - 1) * kColumns + column], 0.0f);
        }
        for (int row = 0; row < kRows; ++row) {
            ASSERT_EQ(buffer[row * kColumns], 0.0f);
            ASSERT_EQ(buffer[row * kColumns + kColumns - 1], 0.0f);
        }
    }
    // Another track's frames, and a reset of this one, leave this water as it is.
    TrackContext other(1);
    // Channel 1 has its own record, so its frames must not touch channel 0's heights.
    for (int frame = 0; frame < 10; ++frame)
        effect.sim(&other.cd);
    effect.reset(&track.cd);
    // Compares every height in both buffers exactly.
    EXPECT_TRUE(heights() == before);
    EXPECT_EQ(effect.channelZero<ripple::Record>().tail.dropBytes[0], 127) << "the last drop survives reset";
}

}  // namespace

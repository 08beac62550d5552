/*
 * Checks WaveGrid on its own on a 96 by 72 grid. It covers where the vertices and base texture
 * coordinates lie and how drop positions are held inside the rim. It also covers how step stamps a
 * pending drop into the current height buffer, propagates it with damping into the other buffer
 * and flips the current buffer. WaterFixture hands the grid a caller-owned vector of two buffers
 * in SetUp, before any step. height() reads those buffers directly, while vertexHeight reads the
 * heights the grid copies into its vertices. Tests that only check layout or drop placement use a
 * grid with no heights given.
 */
#include "wave_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kColumns = 96;
constexpr int kRows = 72;
constexpr int kCells = kColumns * kRows;

struct WaterFixture : ::testing::Test {
    WaveGrid grid{kColumns, kRows};
    // Stores buffer 0 then buffer 1, each row-major, as height() indexes them.
    std::vector<float> heights = std::vector<float>(2 * kCells, 0.0f);

    void SetUp() override { grid.setHeights(heights.data()); }

    float height(int buffer, int row, int column) const
    {
        return heights[buffer * kCells + row * kColumns + column];
    }
    float vertexHeight(int row, int column) const { return grid.vertex(row * kColumns + column)[2]; }
};

TEST(WaveGridLayout, RebuildSpansTheUnitTextureAndTheWholeView)
{
    const WaveGrid grid(kColumns, kRows);
    // 96 × 72 = 6912, one vertex per cell.
    EXPECT_EQ(grid.vertexCount(), 6912);
    // A new grid has its drop at 10, 10, not pending, and starts on buffer 0.
    EXPECT_EQ(grid.dropColumn(), 10);
    EXPECT_EQ(grid.dropRow(), 10);
    EXPECT_FALSE(grid.dropPending());
    EXPECT_EQ(grid.currentBuffer(), 0);

    const int last = kCells - 1;
    EXPECT_FLOAT_EQ(grid.baseCoord(0)[0], 0.0f);
    EXPECT_FLOAT_EQ(grid.baseCoord(0)[1], 0.0f);
    EXPECT_NEAR(grid.baseCoord(last)[0], 1.0f, 1e-5);
    EXPECT_NEAR(grid.baseCoord(last)[1], 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(grid.vertex(0)[0], -1.0f);
    EXPECT_FLOAT_EQ(grid.vertex(0)[1], -1.0f);
    EXPECT_NEAR(grid.vertex(last)[0], 1.0f, 1e-5);
    EXPECT_NEAR(grid.vertex(last)[1], 1.0f, 1e-5);
    // Row 1, column 2: one vertical step and two horizontal steps in.
    const float *v = grid.vertex(kColumns + 2);
    // Spreading the view's width of 2 over 95 gaps gives 2/95 per column; likewise 2/71 per row.
    EXPECT_NEAR(v[0], -1.0f + 4.0f / 95.0f, 1e-6);
    EXPECT_NEAR(v[1], -1.0f + 2.0f / 71.0f, 1e-6);
    for (int i = 0; i < kCells; ++i)
        ASSERT_EQ(grid.vertex(i)[2], 0.0f);
}

struct DropCase {
    int column, row;
    int expectedColumn, expectedRow;
};

TEST(WaveGridDrop, StampIsHeldInsideTheRim)
{
    // Anything below 2 is held at 2, and anything above 90 or 66 is held at 90 or 66. Negative and
    // far-off values are treated alike.
    const DropCase cases[] = {
        {0, 0, 2, 2},      {1, 1, 2, 2},     {2, 2, 2, 2},      {-40, -5, 2, 2},
        {50, 30, 50, 30},  {90, 66, 90, 66}, {91, 67, 90, 66},  {96, 72, 90, 66},
        {500, 500, 90, 66},
    };
    WaveGrid grid(kColumns, kRows);
    for (const DropCase &c : cases) {
        grid.setDrop(c.column, c.row);
        EXPECT_EQ(grid.dropColumn(), c.expectedColumn) << c.column;
        EXPECT_EQ(grid.dropRow(), c.expectedRow) << c.row;
        EXPECT_TRUE(grid.dropPending());
    }
}

TEST(WaveGridDrop, FractionsTruncateTowardZero)
{
    WaveGrid grid(kColumns, kRows);
    // 0.5 of 96 columns and of 72 rows gives 48 and 36.
    grid.dropAt(0.5f, 0.5f);
    EXPECT_EQ(grid.dropColumn(), 48);
    EXPECT_EQ(grid.dropRow(), 36);
    grid.dropAt(0.999f, 0.999f);  // 95.9 and 71.9
    // 95 is then held at 90, as 71 is held at 66.
    EXPECT_EQ(grid.dropColumn(), 90);
    EXPECT_EQ(grid.dropRow(), 66);
    grid.dropAt(0.0f, 0.0f);
    EXPECT_EQ(grid.dropColumn(), 2);
    EXPECT_EQ(grid.dropRow(), 2);
}

TEST_F(WaterFixture, StepAddsTheStampThenPropagatesIntoTheOtherBuffer)
{
    grid.setDrop(40, 30);
    // One step uses up the pending drop and switches to buffer 1.
    grid.step();
    EXPECT_FALSE(grid.dropPending());
    EXPECT_EQ(grid.currentBuffer(), 1);
    // Buffer 0 holds the stamp: 0.3 times the weights 0.3 / 0.5 / 1.0.
    EXPECT_FLOAT_EQ(height(0, 30, 40), 0.09f);
    EXPECT_FLOAT_EQ(height(0, 30, 41), 0.15f);
    EXPECT_FLOAT_EQ(height(0, 31, 41), 0.3f);
    EXPECT_EQ(height(0, 33, 41), 0.0f);
    // Buffer 1 at the stamp's centre: half of four neighbours of 0.15, damped by 0.97.
    EXPECT_FLOAT_EQ(height(1, 31, 41), 0.3f * 0.97f);
    // The vertex z holds the height from the new current buffer.
    EXPECT_FLOAT_EQ(vertexHeight(31, 41), height(1, 31, 41));
    // The centre itself does not feed the centre: only neighbours count.
    EXPECT_EQ(height(1, 34, 41), 0.0f);

    grid.step();
    // A second step flips back, so the buffers alternate.
    EXPECT_EQ(grid.currentBuffer(), 0);
}

TEST_F(WaterFixture, RingsSpreadAndTheRimStaysFlat)
{
    grid.setDrop(2, 2);
    for (int n = 0; n < 150; ++n) {
        if (n % 7 == 0)
            grid.setDrop(n % 2 ? 90 : 2, n % 3 ? 66 : 2);
        grid.step();
    }
    EXPECT_TRUE(vertexHeight(36, 48) != 0.0f || vertexHeight(36, 49) != 0.0f)
        << "the rings reach the middle";
    // The edge rows and columns stay zero in both buffers and in the vertices.
    for (int buffer = 0; buffer < 2; ++buffer) {
        for (int column = 0; column < kColumns; ++column) {
            ASSERT_EQ(height(buffer, 0, column), 0.0f);
            ASSERT_EQ(height(buffer, kRows - 1, column), 0.0f);
            ASSERT_EQ(vertexHeight(0, column), 0.0f);
            ASSERT_EQ(vertexHeight(kRows - 1, column), 0.0f);
        }
        for (int row = 0; row < kRows; ++row) {
            ASSERT_EQ(height(buffer, row, 0), 0.0f);
            ASSERT_EQ(height(buffer, row, kColumns - 1), 0.0f);
            ASSERT_EQ(vertexHeight(row, 0), 0.0f);
            ASSERT_EQ(vertexHeight(row, kColumns - 1), 0.0f);
        }
    }
}

TEST_F(WaterFixture, WithoutNewDropsTheSurfaceReturnsTowardsFlat)
{
    grid.setDrop(45, 33);
    auto largest = [this] {
        float m = 0.0f;
        for (int i = 0; i < kCells; ++i)
            m = std::max(m, std::fabs(grid.vertex(i)[2]));
        return m;
    };
    grid.step();
    const float early = largest();
    for (int n = 0; n < 400; ++n)
        grid.step();
    // After one step the peak is at least the centre's 0.3 × 0.97 ≈ 0.291. Four hundred quiet
    // steps must bring it under 1 % of that value.
    EXPECT_GT(early, 0.2f);
    EXPECT_LT(largest(), early * 0.01f);
}

}  // namespace

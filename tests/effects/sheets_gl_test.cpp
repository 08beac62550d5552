// sheets on read-back pixels: a ceiling and a floor that meet at the horizon,
// and nothing at all when the distance is 0.
#include <gtest/gtest.h>

#include "track_frame.h"

namespace {

using namespace morux_test;

int litInRow(const std::vector<Rgba> &pixels, int y)
{
    int count = 0;
    for (int x = 0; x < kFrameWidth; ++x)
        count += lit(pixelAt(pixels, kFrameWidth, x, y)) ? 1 : 0;
    return count;
}

class SheetsPixels : public testing::Test {
protected:
    EffectLibrary effect{"sheets"};
    TrackContext track{0};
};

TEST_F(SheetsPixels, CeilingAndFloorFillTheViewButTheBandAtTheHorizon)
{
    ASSERT_TRUE(effect.bound());
    const std::vector<Rgba> pixels = trackFrame(effect, track, Texture::White);  // distance 4.96
    EXPECT_EQ(litInRow(pixels, kFrameHeight - 1), kFrameWidth);
    EXPECT_EQ(litInRow(pixels, 0), kFrameWidth);
    // The far plane at 100 cuts the sheets at 4.96 / 100 of the half view
    // above and below the centre.
    EXPECT_EQ(litInRow(pixels, kFrameHeight / 2), 0);
    EXPECT_EQ(litInRow(pixels, kFrameHeight / 2 + 5), 0);
    EXPECT_EQ(litInRow(pixels, kFrameHeight / 2 + 8), kFrameWidth);
    EXPECT_EQ(litInRow(pixels, kFrameHeight / 2 - 9), kFrameWidth);
}

TEST_F(SheetsPixels, DistanceZeroShowsTheSheetsEdgeOn)
{
    ASSERT_TRUE(effect.bound());
    track.setEvents({controlChange(0, 105, 0)});
    EXPECT_EQ(countLit(trackFrame(effect, track, Texture::White)), 0);
}

// The sheets' vertices are shared by all channels and rebuilt by every sim: a
// draw without its own sim shows the distance of the channel simulated last.
TEST_F(SheetsPixels, ADrawWithoutItsOwnSimUsesTheSheetsOfTheLastSim)
{
    ASSERT_TRUE(effect.bound());
    TrackContext other(1);
    EXPECT_GT(countLit(trackFrame(effect, other, Texture::White)), 0);
    track.setEvents({controlChange(0, 105, 0)});
    trackFrame(effect, track, Texture::White);
    EXPECT_EQ(countLit(trackFrame(effect, other, Texture::White, Step::DrawOnly)), 0);
}

TEST_F(SheetsPixels, TheRollTurnsTheHorizon)
{
    ASSERT_TRUE(effect.bound());
    track.setEvents({controlChange(0, 104, 127)});
    for (int frame = 0; frame < 8; ++frame)  // about 81 degrees
        trackFrame(effect, track, Texture::White);
    track.setEvents({controlChange(0, 104, 63)});
    const std::vector<Rgba> pixels = trackFrame(effect, track, Texture::White);
    // The horizon now runs almost vertically: the middle row is lit at its ends
    // and dark at the centre.
    EXPECT_TRUE(lit(pixelAt(pixels, kFrameWidth, 5, kFrameHeight / 2)));
    EXPECT_TRUE(lit(pixelAt(pixels, kFrameWidth, kFrameWidth - 6, kFrameHeight / 2)));
    EXPECT_FALSE(lit(pixelAt(pixels, kFrameWidth, kFrameWidth / 2, kFrameHeight / 2)));
}

}  // namespace

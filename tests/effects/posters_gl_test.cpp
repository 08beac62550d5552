// posters on read-back pixels: where the poster lies for the layout and scale
// values.
#include <gtest/gtest.h>

#include "track_frame.h"

namespace {

using namespace morux_test;

// Each test gets a fresh library and track, so every case starts from the init values.
class PostersPixels : public testing::Test {
protected:
    EffectLibrary effect{"posters"};
    TrackContext track{0};
};

TEST_F(PostersPixels, AfterInitThePosterCoversExactlyTheLowerLeftQuarter)
{
    ASSERT_TRUE(effect.bound());
    // DrawOnly draws without simulating first. With centre 0 and size 1 the poster fills exactly
    // the lower-left quarter, down to its pixel count.
    const LitArea area =
        litArea(trackFrame(effect, track, Texture::White, Step::DrawOnly), kFrameWidth, kFrameHeight);
    EXPECT_EQ(area.minX, 0);
    EXPECT_EQ(area.minY, 0);
    EXPECT_EQ(area.maxX, kFrameWidth / 2 - 1);
    EXPECT_EQ(area.maxY, kFrameHeight / 2 - 1);
    EXPECT_EQ(area.count, kFrameWidth * kFrameHeight / 4);
}

TEST_F(PostersPixels, LayoutAndScaleValuesPlaceAndSizeThePoster)
{
    ASSERT_TRUE(effect.bound());
    struct Case {
        const char *what;
        int layoutX, layoutY, scaleX, scaleY;
        int count, minX, minY;
    };
    const int w = kFrameWidth, h = kFrameHeight;
    // Layout 127 puts the poster's corner on the frame's centre, and scale 127 keeps it
    // quarter-sized. A scale of 0 lights nothing, and the expected minX and minY of w and h go
    // with that empty count.
    const Case cases[] = {
        {"centred on the upper-right corner", 127, 127, 127, 127, w * h / 4, w / 2, h / 2},
        {"centred on the lower-right corner", 127, 0, 127, 127, w * h / 4, w / 2, 0},
        {"scale X 0 is a vertical line", 64, 64, 0, 127, 0, w, h},
        {"scale Y 0 is a horizontal line", 64, 64, 127, 0, 0, w, h},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Controllers 102 through 105 are layout X, layout Y, scale X and scale Y. Every case sets
        // all four, so earlier cases leave no trace.
        track.setEvents({controlChange(0, 102, c.layoutX), controlChange(0, 103, c.layoutY),
                         controlChange(0, 104, c.scaleX), controlChange(0, 105, c.scaleY)});
        const LitArea area = litArea(trackFrame(effect, track, Texture::White), kFrameWidth, kFrameHeight);
        EXPECT_EQ(area.count, c.count);
        EXPECT_EQ(area.minX, c.minX);
        EXPECT_EQ(area.minY, c.minY);
    }
}

}  // namespace

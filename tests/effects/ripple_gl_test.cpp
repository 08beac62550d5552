// ripple on read-back pixels: a drop distorts the inside while the rim keeps
// the edges true.
#include <gtest/gtest.h>

#include "track_frame.h"

namespace {

using namespace morux_test;

class RipplePixels : public testing::Test {
protected:
    EffectLibrary effect{"ripple"};
    TrackContext track{0};
};

TEST_F(RipplePixels, ADropBendsTheInsideButNotTheEdges)
{
    ASSERT_TRUE(effect.bound());
    const std::vector<Rgba> flat = trackFrame(effect, track, Texture::Quadrants, Step::DrawOnly);
    // Drops on the texture's quadrant boundaries, where a shift shows.
    for (int frame = 0; frame < 12; ++frame) {
        track.setEvents({controlChange(0, 110, 63), controlChange(0, 111, 63)});
        trackFrame(effect, track, Texture::Quadrants);
    }
    track.setEvents({});
    const std::vector<Rgba> rippled = trackFrame(effect, track, Texture::Quadrants);
    int changedInside = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const bool same = sameColour(pixelAt(flat, kFrameWidth, x, y), pixelAt(rippled, kFrameWidth, x, y));
            const bool edge = x == 0 || y == 0 || x == kFrameWidth - 1 || y == kFrameHeight - 1;
            if (edge)
                ASSERT_TRUE(same) << x << " " << y;
            else if (!same)
                ++changedInside;
        }
    }
    EXPECT_GT(changedInside, 100);
}

}  // namespace

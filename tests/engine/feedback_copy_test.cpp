// The feedback copy's source block and texture rectangle for a render region.
#include <gtest/gtest.h>

#include "feedback_copy.h"

namespace {

struct FeedbackCase {
    morux::RenderRegion region;
    int x0, y0;
    float smin, tmin, smax, tmax;
};

TEST(FeedbackCopy, CentresTheBlockOnTheRegion)
{
    const FeedbackCase cases[] = {
        // A region of the texture's size: the whole texture.
        {{0, 0, 512, 512}, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f},
        // Smaller: the centred part; odd sizes halve truncated for the corner.
        {{100, 50, 256, 128}, 100 + 128 - 256, 50 + 64 - 256, 0.25f, 0.375f, 0.75f, 0.625f},
        {{10, 20, 301, 99}, 10 + 150 - 256, 20 + 49 - 256, 211.0f / 1024, 413.0f / 1024, 813.0f / 1024,
         611.0f / 1024},
        // Wider or taller than the texture: 0 to 1 on that axis.
        {{0, 0, 1024, 768}, 512 - 256, 384 - 256, 0.0f, 0.0f, 1.0f, 1.0f},
        {{0, 0, 1280, 300}, 640 - 256, 150 - 256, 0.0f, 212.0f / 1024, 1.0f, 812.0f / 1024},
        {{0, 0, 400, 600}, 200 - 256, 300 - 256, 112.0f / 1024, 0.0f, 912.0f / 1024, 1.0f},
    };
    for (const FeedbackCase &c : cases) {
        const morux::FeedbackCopy copy = morux::feedbackCopyFor(c.region, 512);
        SCOPED_TRACE(testing::Message() << c.region.x << "," << c.region.y << " " << c.region.width << "x"
                                        << c.region.height);
        EXPECT_EQ(copy.x0, c.x0);
        EXPECT_EQ(copy.y0, c.y0);
        EXPECT_FLOAT_EQ(copy.rect.smin, c.smin);
        EXPECT_FLOAT_EQ(copy.rect.tmin, c.tmin);
        EXPECT_FLOAT_EQ(copy.rect.smax, c.smax);
        EXPECT_FLOAT_EQ(copy.rect.tmax, c.tmax);
    }
}

}  // namespace

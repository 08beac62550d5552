// What every draw of vapor, reelplay, posters, sheets, ripple and room
// promises: the matrix stacks and the matrix mode as found, and the same
// pixels however often it runs after one sim.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "track_frame.h"

namespace {

using namespace morux_test;

class DrawContract : public testing::TestWithParam<const char *> {
protected:
    // A frame with everything in motion that the effect offers.
    void moveEverything()
    {
        track.cd.frameTime = 0.02f;
        track.cd.mixVolume = 0.8f;
        std::vector<int32_t> words;
        for (int controller = 102; controller <= 111; ++controller)
            words.push_back(controlChange(0, controller, 90 + controller % 7));
        track.setEvents(words);
    }

    EffectLibrary effect{GetParam()};
    TrackContext track{0};
};

TEST_P(DrawContract, MatrixStacksAndModeAreAsBeforeTheCall)
{
    ASSERT_TRUE(effect.bound());
    moveEverything();
    for (GLenum mode : {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE}) {
        SCOPED_TRACE(mode);
        startFrame(kFrameWidth, kFrameHeight);
        setDistinctMatrices(mode);
        const MatrixState before = captureMatrices();
        effect.sim(&track.cd);
        effect.draw(&track.cd);
        EXPECT_TRUE(captureMatrices() == before);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        popDistinctMatrices();
    }
}

TEST_P(DrawContract, DrawingTwiceAfterOneSimGivesTheSamePixels)
{
    ASSERT_TRUE(effect.bound());
    moveEverything();
    for (int frame = 0; frame < 3; ++frame)
        trackFrame(effect, track, Texture::Quadrants);
    const std::vector<Rgba> first = trackFrame(effect, track, Texture::Quadrants);
    const std::vector<Rgba> second = trackFrame(effect, track, Texture::Quadrants, Step::DrawOnly);
    EXPECT_GT(countLit(first), 0);
    EXPECT_TRUE(std::memcmp(first.data(), second.data(), first.size() * sizeof(Rgba)) == 0);
}

INSTANTIATE_TEST_SUITE_P(Effects, DrawContract,
                         testing::Values("vapor", "reelplay", "posters", "sheets", "ripple", "room"),
                         [](const testing::TestParamInfo<const char *> &p) { return std::string(p.param); });

}  // namespace

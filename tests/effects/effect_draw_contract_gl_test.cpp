// What every draw of vapor, reelplay, posters, sheets, ripple, room, meshview,
// drift and donut1 promises: the matrix stacks and the matrix mode as found,
// and the same pixels however often it runs after one sim.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "mesh_folder.h"
#include "track_frame.h"

namespace {

using namespace morux_test;

// The effect and the control changes that set everything it offers in motion:
// controllers 102 to lastController on channel 0, controller c at valueBase + c % 7.
struct ContractCase {
    const char *effect;
    int lastController;
    int valueBase;
};

void PrintTo(const ContractCase &c, std::ostream *out)
{
    *out << c.effect;
}

class DrawContract : public testing::TestWithParam<ContractCase> {
protected:
    void moveEverything()
    {
        track.cd.frameTime = 0.02f;
        track.cd.mixVolume = 0.8f;
        std::vector<int32_t> words;
        for (int controller = 102; controller <= GetParam().lastController; ++controller)
            words.push_back(controlChange(0, controller, GetParam().valueBase + controller % 7));
        track.setEvents(words);
    }

    // meshview finds its mesh here at init; the others ignore the folder.
    MeshFolder folder{{{"cube.obj", kCubeObj}}};
    EffectLibrary effect{GetParam().effect};
    TrackContext track{0};
};

TEST_P(DrawContract, MatrixStacksAndModeAreAsBeforeTheCall)
{
    ASSERT_TRUE(effect.bound());
    moveEverything();
    expectMatricesKept(kFrameWidth, kFrameHeight, [this] {
        effect.sim(&track.cd);
        effect.draw(&track.cd);
    });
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
                         testing::Values(ContractCase{"vapor", 111, 90}, ContractCase{"reelplay", 111, 90},
                                         ContractCase{"posters", 111, 90}, ContractCase{"sheets", 111, 90},
                                         ContractCase{"ripple", 111, 90}, ContractCase{"room", 111, 90},
                                         ContractCase{"meshview", 117, 40}, ContractCase{"drift", 117, 40},
                                         ContractCase{"donut1", 117, 40}),
                         [](const testing::TestParamInfo<ContractCase> &p) { return std::string(p.param.effect); });

}  // namespace

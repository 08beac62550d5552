// meshview without a mesh folder: the parameters are listed and keep their
// values; sim changes nothing.
#include <gtest/gtest.h>

#include "effect_library.h"
#include "mesh_folder.h"

namespace {

using morux_test::controlChange;
using morux_test::TrackContext;

TEST(MeshviewWithoutMeshes, SimLeavesEveryValue)
{
    morux_test::MeshFolder noFolder({});
    testing::internal::CaptureStdout();
    morux_test::EffectLibrary meshview("meshview");
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("OBJ file load"), std::string::npos);
    ASSERT_TRUE(meshview.bound());

    TrackContext track(1);
    track.setEvents({controlChange(1, 102, 5), controlChange(1, 117, 9), controlChange(1, 110, 1)});
    meshview.sim(&track.cd);
    EXPECT_EQ(meshview.getNumParams(), 16);
    EXPECT_STREQ(meshview.getParamName(2), "Position Z");
    for (int k = 0; k < 16; ++k) EXPECT_EQ(meshview.getParamVal(1, k), k < 8 ? 63 : 0) << k;
}

}  // namespace

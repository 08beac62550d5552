// meshview without a mesh folder draws nothing and touches no GL state: the
// colour, the enables, the matrices and the frame stay as the previous track
// left them.
#include <gtest/gtest.h>

#include "mesh_folder.h"
#include "track_frame.h"

namespace {

using namespace morux_test;

TEST(MeshviewWithoutMeshesGl, DrawLeavesColourEnablesMatricesAndPixels)
{
    MeshFolder noFolder({});
    EffectLibrary meshview("meshview");
    ASSERT_TRUE(meshview.bound());
    TrackContext track(0);
    track.cd.mixVolume = 0.8f;

    startFrame(kFrameWidth, kFrameHeight);
    bindTestTexture(false);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glColor4f(0.25f, 0.5f, 0.75f, 0.125f);
    setDistinctMatrices(GL_TEXTURE);
    const MatrixState before = captureMatrices();

    meshview.sim(&track.cd);
    meshview.draw(&track.cd);

    EXPECT_TRUE(captureMatrices() == before);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    EXPECT_FLOAT_EQ(colour[3], 0.125f);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(countLit(readBackBuffer(kFrameWidth, kFrameHeight)), 0);
    popDistinctMatrices();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

}  // namespace

// meshview: loading the mesh folder, its parameters and controllers through
// the staged library's exports, and the channel arithmetic behind them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect_library.h"
#include "mesh_folder.h"
#include "meshview_channel.h"

namespace {

using morux_test::controlChange;
using morux_test::EffectLibrary;
using morux_test::kCubeObj;
using morux_test::MeshFolder;
using morux_test::TrackContext;

// A right triangle in the z = 0 plane with corners at the origin, (1,0,0) and (0,1,0).
const char *const kTriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

// One folder and one library are shared by every test, and the output printed during init is kept
// for the load-order check. The folder is created first so that the library's init finds the
// files.
class MeshviewLibrary : public testing::Test {
protected:
    // Three meshes in byte order cube, plane, tri; CUBE.OBJ, ".obj" and a
    // text file are in the folder too.
    static void SetUpTestSuite()
    {
        // Only the lower-case names with a stem before ".obj" are expected to load, in byte order
        // cube, plane, tri. The upper-case copy, the bare ".obj" and the text file are expected to
        // be passed over.
        folder_ = new MeshFolder({{"tri.obj", kTriangleObj},
                                  {"CUBE.OBJ", kCubeObj},
                                  {"cube.obj", kCubeObj},
                                  {"plane.obj", kTriangleObj},
                                  {".obj", kTriangleObj},
                                  {"notes.txt", "v 1 1 1\n"}});
        testing::internal::CaptureStdout();
        library_ = new EffectLibrary("meshview");
        // Kept until TearDownTestSuite so that any test can read what init printed.
        initOutput_ = new std::string(testing::internal::GetCapturedStdout());
    }

    static void TearDownTestSuite()
    {
        // The library goes before the folder it was loaded from.
        delete library_;
        delete folder_;
        delete initOutput_;
    }

    static inline MeshFolder *folder_ = nullptr;
    static inline EffectLibrary *library_ = nullptr;
    static inline std::string *initOutput_ = nullptr;

    EffectLibrary &meshview() { return *library_; }
};

TEST_F(MeshviewLibrary, LoadsOnlyLowerCaseObjFilesInByteOrder)
{
    ASSERT_TRUE(meshview().bound());
    const std::string &output = *initOutput_;
    // The cube's load line must be followed directly by its bounding-box summary.
    const size_t cube = output.find("OBJ file load effect_data/meshview/cube.obj\nBounding Box\n");
    const size_t plane = output.find("OBJ file load effect_data/meshview/plane.obj\n");
    const size_t tri = output.find("OBJ file load effect_data/meshview/tri.obj\n");
    ASSERT_NE(cube, std::string::npos);
    ASSERT_NE(plane, std::string::npos);
    ASSERT_NE(tri, std::string::npos);
    EXPECT_LT(cube, plane);
    EXPECT_LT(plane, tri);
    EXPECT_EQ(output.find("CUBE.OBJ"), std::string::npos);
    EXPECT_EQ(output.find("meshview/.obj"), std::string::npos);
    EXPECT_EQ(output.find("notes.txt"), std::string::npos);
}

TEST_F(MeshviewLibrary, ObjIdIsClampedToTheLoadedMeshes)
{
    TrackContext track(0);
    // Controller 117 drives value 15. With three meshes loaded the valid ids are 0..2, so 3, 100
    // and 127 clamp to 2.
    const int cases[][2] = {{100, 2}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {127, 2}};
    for (const auto &[value, expected] : cases) {
        track.setEvents({controlChange(0, 117, value)});
        meshview().sim(&track.cd);
        EXPECT_EQ(meshview().getParamVal(0, 15), expected) << value;
    }
}

TEST_F(MeshviewLibrary, NamesAndInitialValues)
{
    // Unnamed slots report "*parameter name". Channel 9 is never touched, so it shows the initial
    // values: 63 for the first eight and 0 for the rest.
    const char *names[16] = {"Position X", "Position Y", "Position Z", "Rot  Z", "Rot  X", "Rot  Y",
                             "Scale  X",   "Scale  V",   "Scale  V",   nullptr,  nullptr,  nullptr,
                             nullptr,      nullptr,      nullptr,      "OBJ id"};
    EXPECT_EQ(meshview().getNumParams(), 16);
    for (int k = 0; k < 16; ++k) {
        EXPECT_STREQ(meshview().getParamName(k), names[k] ? names[k] : "*parameter name") << k;
        EXPECT_EQ(meshview().getParamVal(9, k), k < 8 ? 63 : 0) << k;
    }
}

TEST_F(MeshviewLibrary, ControlChangesGoToTheMessageChannel)
{
    TrackContext track(2);
    // The track is on channel 2, but the message names channel 5. Controller 102 sets value 0 of
    // channel 5, and channel 2 keeps its 63.
    track.setEvents({controlChange(5, 102, 10)});
    meshview().sim(&track.cd);
    EXPECT_EQ(meshview().getParamVal(5, 0), 10);
    EXPECT_EQ(meshview().getParamVal(2, 0), 63);
}

TEST_F(MeshviewLibrary, ControllersBetween111And116ChangeNothing)
{
    TrackContext track(6);
    std::vector<int32_t> events;
    // Controllers 102 and up map to values 0 and up, but 111 through 116 are expected to leave all
    // sixteen values at their initial state.
    for (int controller = 111; controller <= 116; ++controller) events.push_back(controlChange(6, controller, 5));
    track.setEvents(events);
    meshview().sim(&track.cd);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(meshview().getParamVal(6, k), k < 8 ? 63 : 0) << k;
}

TEST_F(MeshviewLibrary, ResetRestoresOnlyItsChannel)
{
    TrackContext track(3);
    // The last message goes to channel 4, which the reset of channel 3 must leave at 7. The names
    // stay as they were.
    track.setEvents({controlChange(3, 102, 1), controlChange(3, 110, 100), controlChange(3, 117, 2),
                     controlChange(4, 102, 7)});
    meshview().sim(&track.cd);
    meshview().reset(&track.cd);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(meshview().getParamVal(3, k), k < 8 ? 63 : 0) << k;
    EXPECT_EQ(meshview().getParamVal(4, 0), 7);
    EXPECT_STREQ(meshview().getParamName(15), "OBJ id");
}

// The channel arithmetic itself.

meshview::objloaderWork freshChannel()
{
    // Value-initialised and then reset, giving the state a channel has after init.
    meshview::objloaderWork r{};
    meshview::resetChannel(r);
    return r;
}

TEST(MeshviewChannel, PositionAndScaleFollowTheValues)
{
    struct Case {
        int index, value;
        float point[3], scale[3];
    };
    // Position Z and the scales run from 0 to 10 as value / 127 × 10, so 63 gives 4.96063, while
    // positions X and Y run from 0 to 1. Indexes 6, 7 and 8 drive scale x, y and z.
    const Case cases[] = {
        {2, 127, {0, 0, 10.0f}, {1, 1, 1}},
        {2, 63, {0, 0, 4.96063f}, {1, 1, 1}},
        {2, 0, {0, 0, 0}, {1, 1, 1}},
        {0, 127, {1.0f, 0, 0}, {1, 1, 1}},
        {1, 63, {0, 0.496063f, 0}, {1, 1, 1}},
        {6, 63, {0, 0, 0}, {4.96063f, 1, 1}},
        {7, 127, {0, 0, 0}, {1, 10.0f, 1}},
        {8, 0, {0, 0, 0}, {1, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.value);
        meshview::objloaderWork r = freshChannel();
        r.head.ParamVal[c.index] = static_cast<unsigned char>(c.value);
        meshview::controlArrived(r, c.index, 3);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(r.tail.point[axis], c.point[axis], 1e-5);
            EXPECT_NEAR(r.tail.scale[axis], c.scale[axis], 1e-5);
        }
    }
    // At 127 the distance is exactly 10, with no rounding error.
    meshview::objloaderWork far = freshChannel();
    far.head.ParamVal[2] = 127;
    meshview::controlArrived(far, 2, 3);
    EXPECT_EQ(far.tail.point[2], 10.0f);
}

TEST(MeshviewChannel, ResetPutsScaleBackToExactlyOne)
{
    // Scale x is first pushed to 4.96063, so the exact 1 after reset comes from the reset itself.
    meshview::objloaderWork r = freshChannel();
    r.head.ParamVal[6] = 63;
    meshview::controlArrived(r, 6, 3);
    meshview::resetChannel(r);
    EXPECT_EQ(r.tail.scale[0], 1.0f);
    EXPECT_EQ(r.tail.objid, 0);
    EXPECT_EQ(r.tail.point[2], 0.0f);
}

TEST(MeshviewChannel, RotationRateIsIndependentOfTheFrameRate)
{
    for (int framesPerSecond : {30, 60, 144}) {
        meshview::objloaderWork r = freshChannel();
        r.head.ParamVal[3] = 127;
        for (int frame = 0; frame < framesPerSecond; ++frame) meshview::turn(r, 1.0f / framesPerSecond);
        // The rate is (value - 63) / 63 × 120 degrees per second, so 127 gives 120 × 64 / 63.
        // Summed over one second of frames at any frame rate, the result matches within 1e-3, and
        // value 3 turns only rot[0].
        EXPECT_NEAR(r.tail.rot[0], 120.0 * 64 / 63, 1e-3) << framesPerSecond;
        EXPECT_EQ(r.tail.rot[1], 0.0f);
        EXPECT_EQ(r.tail.rot[2], 0.0f);
    }
}

TEST(MeshviewChannel, TurningBelowZeroWrapsToJustUnder360)
{
    meshview::objloaderWork r = freshChannel();
    r.head.ParamVal[5] = 0;
    // Value 0 gives -120 degrees per second, so 0.1 s turns rot[2] by -12, which wraps to 348.
    meshview::turn(r, 0.1f);
    EXPECT_NEAR(r.tail.rot[2], 348.0f, 1e-3);
}

}  // namespace

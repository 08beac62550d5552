// meshview on read-back pixels: distance, the track's picture rectangle and
// the mesh choice.
#include <gtest/gtest.h>


#include "mesh_folder.h"
#include "track_frame.h"

namespace {

using namespace morux_test;

constexpr int kCentre = kFrameWidth / 2;

// (0, 0), (1, 0), (0, 1): after nScale 3 a triangle reaching 3 right and up.
const char *const kTriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
// A triangle round the centre whose corners all carry (0.25, 0.75).
const char *const kOneUvObj = "v -1 -1 0\nv 1 -1 0\nv 0 1 0\nvt 0.25 0.75\nf 1/1 2/1 3/1\n";
// A square of side 2 far from its origin, without texture coordinates, its
// face given by relative indexes: drawn centred with side 3 (nScale 1.5).
const char *const kFarSquareObj = "v 100 100 0\nv 102 100 0\nv 102 102 0\nv 100 102 0\nf -4 -3 -2 -1\n";

class MeshviewPixels : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new MeshFolder({{"a.obj", kCubeObj}, {"b.obj", kTriangleObj}, {"c.obj", kOneUvObj}, {"d.obj", kFarSquareObj}});
        testing::internal::CaptureStdout();
        library_ = new EffectLibrary("meshview");
        testing::internal::GetCapturedStdout();
    }

    static void TearDownTestSuite()
    {
        delete library_;
        delete folder_;
    }

    // One frame of channel 0 with the given control changes.
    std::vector<Rgba> frame(const std::vector<int32_t> &events)
    {
        track.setEvents(events);
        return trackFrame(*library_, track, Texture::Quadrants);
    }

    Rgba at(const std::vector<Rgba> &pixels, int x, int y) { return pixelAt(pixels, kFrameWidth, x, y); }

    static inline MeshFolder *folder_ = nullptr;
    static inline EffectLibrary *library_ = nullptr;
    TrackContext track{0};
};

TEST_F(MeshviewPixels, PositionZAt127PutsTheCubeAtDistanceTen)
{
    ASSERT_TRUE(library_->bound());
    // Front face at distance 9: half a side is 1/9 / 0.65 of the half width
    // (21.9 pixels) and 1/9 / 0.5 of the half height (28.4 pixels).
    const std::vector<Rgba> pixels = frame({controlChange(0, 104, 127), controlChange(0, 117, 0)});
    EXPECT_TRUE(lit(at(pixels, kCentre, kCentre)));
    EXPECT_TRUE(lit(at(pixels, kCentre + 20, kCentre)));
    EXPECT_FALSE(lit(at(pixels, kCentre + 24, kCentre)));
    EXPECT_FALSE(lit(at(pixels, kCentre - 24, kCentre)));
    EXPECT_TRUE(lit(at(pixels, kCentre, kCentre + 27)));
    EXPECT_FALSE(lit(at(pixels, kCentre, kCentre + 31)));
}

TEST_F(MeshviewPixels, TheMeshShowsExactlyThePictureRectangle)
{
    ASSERT_TRUE(library_->bound());
    // Each rectangle holds one quadrant of the test texture.
    for (const bool right : {false, true}) {
        for (const bool top : {false, true}) {
            const float s = right ? 0.5f : 0.0f, t = top ? 0.5f : 0.0f;
            track.rects[0] = MoruTexRect{0, s, t, s + 0.5f, t + 0.5f};
            const std::vector<Rgba> pixels = frame({controlChange(0, 104, 127), controlChange(0, 117, 0)});
            for (int dx : {-18, 0, 18})
                for (int dy : {-25, 0, 25})
                    EXPECT_TRUE(sameColour(at(pixels, kCentre + dx, kCentre + dy), quadrantColour(right, top)))
                        << right << top << " " << dx << " " << dy;
        }
    }
}

TEST_F(MeshviewPixels, TextureCoordinateIsTakenFromTheFileInsideThePictureRectangle)
{
    ASSERT_TRUE(library_->bound());
    struct Case {
        MoruTexRect rect;
        Rgba colour;
    };
    const Case cases[] = {
        {{0, 0.0f, 0.0f, 1.0f, 1.0f}, quadrantColour(false, true)},  // (0.25, 0.75)
        {{0, 0.5f, 0.5f, 1.0f, 1.0f}, quadrantColour(true, true)},   // (0.625, 0.875)
    };
    for (const Case &c : cases) {
        track.rects[0] = c.rect;
        const std::vector<Rgba> pixels = frame({controlChange(0, 104, 127), controlChange(0, 117, 2)});
        EXPECT_TRUE(sameColour(at(pixels, kCentre, kCentre), c.colour)) << c.rect.smin;
    }
}

TEST_F(MeshviewPixels, ObjIdChoosesTheMeshInByteOrder)
{
    ASSERT_TRUE(library_->bound());
    const int belowLeft[2] = {kCentre - 10, kCentre - 10};  // inside the cube only
    const int aboveRight[2] = {kCentre + 32, kCentre + 22};  // inside the triangle only
    const std::vector<Rgba> cube = frame({controlChange(0, 104, 127), controlChange(0, 117, 0)});
    EXPECT_TRUE(lit(at(cube, belowLeft[0], belowLeft[1])));
    EXPECT_FALSE(lit(at(cube, aboveRight[0], aboveRight[1])));
    const std::vector<Rgba> triangle = frame({controlChange(0, 104, 127), controlChange(0, 117, 1)});
    EXPECT_FALSE(lit(at(triangle, belowLeft[0], belowLeft[1])));
    EXPECT_TRUE(lit(at(triangle, aboveRight[0], aboveRight[1])));
}

TEST_F(MeshviewPixels, MeshOffItsOriginWithoutCoordinatesShowsThePictureInView)
{
    ASSERT_TRUE(library_->bound());
    // At distance 10 the square's half side of 1.5 is 29 pixels across and 38
    // up; the picture lies on it upright, a quadrant in each corner.
    track.rects[0] = MoruTexRect{0, 0.0f, 0.0f, 1.0f, 1.0f};
    const std::vector<Rgba> pixels = frame({controlChange(0, 104, 127), controlChange(0, 117, 3)});
    for (const bool right : {false, true})
        for (const bool top : {false, true})
            EXPECT_TRUE(sameColour(at(pixels, kCentre + (right ? 20 : -20), kCentre + (top ? 28 : -28)),
                                   quadrantColour(right, top)))
                << right << top;
    EXPECT_FALSE(lit(at(pixels, kCentre + 34, kCentre)));
    EXPECT_FALSE(lit(at(pixels, kCentre, kCentre + 42)));
}

}  // namespace

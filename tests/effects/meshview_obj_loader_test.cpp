// meshview's OBJ reader: faces as fans, corner triples, the box and nScale,
// the summary, and the faults it meets in files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "obj_loader.h"

namespace {

// Holds the loader built from a temporary file together with everything it printed while it was
// being built, so a case can check both the parsed lists and the summary text.
struct ReadMesh {
    std::unique_ptr<moruObjLoader> mesh;
    std::string output;  // what the reader printed
};

// Writes text to a fresh file made by mkstemp and returns that file's path; removing the file is
// left to the caller. Mode "wb" keeps "\r" bytes exactly as given, which the whitespace face case
// needs.
std::string writeTemporaryFile(const std::string &text)
{
    // mkstemp rewrites the trailing six X characters in place, so the buffer must be writable and
    // must end in exactly those six characters.
    char path[] = "/tmp/obj_loader_test_XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    std::FILE *file = fdopen(fd, "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path;
}

// Builds a loader on a temporary copy of text while stdout is captured, so its summary lines land
// in output and not in the test log. The file is removed only after the loader has been built.
ReadMesh readText(const std::string &text)
{
    const std::string path = writeTemporaryFile(text);
    testing::internal::CaptureStdout();
    // The loader reads the file in its constructor, so capture must already be running and the
    // file must still exist at this point.
    ReadMesh read{std::make_unique<moruObjLoader>(path.c_str()), ""};
    read.output = testing::internal::GetCapturedStdout();
    std::remove(path.c_str());
    return read;
}

// Nine entries of each kind, so any absolute index from 1 to 9 and any relative index from -1 to
// -9 names an existing vertex, texture coordinate and normal. Entry i is vertex (i, 0, 0), texture
// coordinate (0.i, 0) and normal (0, 0, i).
const std::string kNineEntries = [] {
    std::string text;
    for (int i = 1; i <= 9; ++i) {
        const std::string n = std::to_string(i);
        text += "v " + n + " 0 0\nvt 0." + n + " 0\nvn 0 0 " + n + "\n";
    }
    return text;
}();

// Eight corners of a cube of side 2 about the origin, and six quads. Each quad fans into two
// triangles of three corner triples, giving 6 × 2 × 9 = 108 indexes, which matches "ID size 108"
// below.
const std::string kCube = "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                          "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                          "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 5 1 4 8\n";

TEST(ObjLoaderFaces, CornersAreFannedAroundTheFirst)
{
    // corners holds one zero-based (vertex, texture, normal) triple per triangle corner, with -1
    // in any slot the face leaves out.
    struct Case {
        const char *face;
        std::vector<int32_t> corners;
    };
    // "f 1 2 3 4" fans into (1,2,3) and then (1,3,4). A two-corner face yields nothing, and a
    // pentagon adds a third triangle (1,4,5). The whitespace case shows that doubled spaces, a
    // tab, trailing slashes and a "\r" are all accepted.
    const Case cases[] = {
        {"f 1 2 3 4", {0, -1, -1, 1, -1, -1, 2, -1, -1, 0, -1, -1, 2, -1, -1, 3, -1, -1}},
        {"f 1/2/3 4/5/6 7/8/9", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"f 1//3 2//3 4//3", {0, -1, 2, 1, -1, 2, 3, -1, 2}},
        {"f 1 2 3", {0, -1, -1, 1, -1, -1, 2, -1, -1}},
        {"f 1/2 2/3 3/4", {0, 1, -1, 1, 2, -1, 2, 3, -1}},
        {"f  5/1/  6/2/\t7/3/  \r", {4, 0, -1, 5, 1, -1, 6, 2, -1}},
        {"f 1 2", {}},
        {"f 1 2 3 4 5", {0, -1, -1, 1, -1, -1, 2, -1, -1, 0, -1, -1, 2, -1, -1, 3, -1, -1,
                         0, -1, -1, 3, -1, -1, 4, -1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.face);
        const ReadMesh read = readText(kNineEntries + c.face + "\n");
        EXPECT_EQ(read.mesh->cornerList(), c.corners);
        // The summary reports the total number of corner indexes, three per corner.
        EXPECT_NE(read.output.find("ID size " + std::to_string(c.corners.size()) + "\n"), std::string::npos);
    }
}

// A quad is two triangles of three corners, each corner carrying three indexes: 2 × 3 × 3 = 18.
TEST(ObjLoaderFaces, QuadAddsEighteenIndexes)
{
    const ReadMesh before = readText(kNineEntries + "f 1 2 3\n");
    const ReadMesh after = readText(kNineEntries + "f 1 2 3\nf 1 2 3 4\n");
    EXPECT_EQ(after.mesh->cornerList().size() - before.mesh->cornerList().size(), 18u);
}

// The extents are -1..1 on every axis, so nScale stays 1 and the drawn positions equal the
// vertices as read. "V size 24" counts floats, three for each of the eight vertices.
TEST(ObjLoaderBox, CubeOfSideTwoKeepsItsSize)
{
    const ReadMesh read = readText(kCube);
    EXPECT_EQ(read.output, "Bounding Box\n"
                           "x -1,1\n"
                           "y -1,1\n"
                           "z -1,1\n"
                           "Center 0,0,0\n"
                           "nScale = 1\n"
                           "V size  24\n"
                           "VN size  0\n"
                           "VT size  0\n"
                           "ID size 108\n");
    EXPECT_EQ(read.mesh->drawPositions(), read.mesh->vertexList());
}

// The drawn box of a mesh: smallest and largest drawn coordinate per axis.
std::array<float, 6> drawnBox(const moruObjLoader &mesh)
{
    const std::vector<float> &drawn = mesh.drawPositions();
    // The box is laid out as (xmin, xmax, ymin, ymax, zmin, zmax) and starts from the first drawn
    // point.
    std::array<float, 6> box = {drawn[0], drawn[0], drawn[1], drawn[1], drawn[2], drawn[2]};
    for (size_t i = 0; i < drawn.size(); ++i) {
        // Drawn positions are packed x, y, z per vertex, so i % 3 picks the axis.
        const size_t axis = i % 3;
        box[2 * axis] = std::min(box[2 * axis], drawn[i]);
        box[2 * axis + 1] = std::max(box[2 * axis + 1], drawn[i]);
    }
    return box;
}

TEST(ObjLoaderBox, MeshesOffTheirOriginAreDrawnCentredWhileTheSummaryDescribesTheFile)
{
    struct Case {
        const char *what, *text, *summary;
        std::array<float, 6> drawn;
    };
    // In every case nScale is 3 divided by the sum of the half-extents. For "beyond reach", x runs
    // from -1 to 10 (centre 4.5, half-extent 5.5) and y and z each have half-extent 1, so nScale
    // is 3 / 7.5 = 0.4 and the drawn x runs ±5.5 × 0.4 = ±2.2.
    const Case cases[] = {
        // Side 4 centred at (10, 0, 0): half-extents 2 + 2 + 2, nScale 3 / 6.
        {"beside the origin", "v 8 -2 -2\nv 12 2 2\nv 8 2 -2\nv 12 -2 2\nf 1 2 3\n",
         "Center 10,0,0\nnScale = 0.5\n", {-1, 1, -1, 1, -1, 1}},
        // A model in millimetres far from its origin.
        {"far away", "v 1000 2000 3000\nv 1010 2020 3030\nf 1 2 1\n", "Center 1005,2010,3015\nnScale = 0.1\n",
         {-0.5f, 0.5f, -1, 1, -1.5f, 1.5f}},
        // Surrounds its origin but reaches 4 from it on x.
        {"beyond reach", "v -1 -1 -1\nv 10 1 1\nf 1 2 1\n", "Center 4.5,0,0\nnScale = 0.4\n",
         {-2.2f, 2.2f, -0.4f, 0.4f, -0.4f, 0.4f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ReadMesh read = readText(c.text);
        EXPECT_TRUE(read.mesh->drawnCentred());
        const std::array<float, 6> box = drawnBox(*read.mesh);
        for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(box[i], c.drawn[i], 1e-4f) << i;
        EXPECT_NE(read.output.find(c.summary), std::string::npos) << read.output;
        EXPECT_NE(read.output.find("Drawn about the box centre"), std::string::npos);
    }
}

// Meshes that keep their origin: the drawn positions are simply the read vertices times nScale,
// and no "Drawn about" line is printed.
TEST(ObjLoaderBox, MeshesThatFitAboutTheirOriginDrawAsBefore)
{
    // The cube of side 2, one seated on its origin like the classic teapot,
    // and one whose corner reaches 3 exactly.
    const char *texts[] = {kCube.c_str(), "v -3 0 -2\nv 3.4 3.2 2\nf 1 2 1\n", "v 0 0 0\nv 2 0 0\nv 0 1 1\nf 1 2 3\n"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        const ReadMesh read = readText(text);
        EXPECT_FALSE(read.mesh->drawnCentred());
        std::vector<float> scaled = read.mesh->vertexList();
        // The exact comparison requires the drawn positions to equal vertex × nScale computed in
        // float, with no centre offset added.
        for (float &value : scaled) value *= read.mesh->nScale();
        EXPECT_EQ(read.mesh->drawPositions(), scaled);
        EXPECT_EQ(read.output.find("Drawn about"), std::string::npos);
    }
}

// Both vertices coincide, so every extent is zero. The case expects nScale to stay exactly 1 and
// the point to be drawn at the origin.
TEST(ObjLoaderBox, SinglePointKeepsScaleOne)
{
    const ReadMesh read = readText("v 3 4 5\nv 3 4 5\n");
    EXPECT_EQ(read.mesh->nScale(), 1.0f);
    // Off the origin, so drawn on it.
    EXPECT_EQ(read.mesh->drawPositions(), (std::vector<float>{0, 0, 0, 0, 0, 0}));
}

// Without a file the box keeps its start values, 100000 and -100000. The printed nScale follows
// from those values: the half-extents sum to 3 × -100000, and 3 / -300000 = -1e-05.
TEST(ObjLoaderFile, MissingFileGivesAnEmptyMeshAndItsSummary)
{
    testing::internal::CaptureStdout();
    const moruObjLoader mesh("/nonexistent/none.obj");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, " File Open Error /nonexistent/none.obj\n"
                      "Bounding Box\n"
                      "x 100000,-100000\n"
                      "y 100000,-100000\n"
                      "z 100000,-100000\n"
                      "Center 0,0,0\n"
                      "nScale = -1e-05\n"
                      "V size  0\n"
                      "VN size  0\n"
                      "VT size  0\n"
                      "ID size 0\n");
    EXPECT_TRUE(mesh.cornerList().empty());
}

TEST(ObjLoaderLines, NumbersAndLineKinds)
{
    struct Case {
        const char *text;
        std::vector<float> vertices, uvs, normals;
    };
    // A missing field reads as 0. A field that fails to parse ("oops", or the "2,5" with its
    // comma) ends the line and leaves the remaining fields at 0. A vt entry is stored as three
    // floats, and a vp line lands in the vertex list. Comments, mtllib, usemtl, g, o, s and blank
    // lines add nothing, even when followed by "v".
    const Case cases[] = {
        {"v 1 2 3\nv 4 5 6", {1, 2, 3, 4, 5, 6}, {}, {}},  // last line without a line end
        {"vt 0.25 0.75\n", {}, {0.25f, 0.75f, 0}, {}},
        {"v 1.5\n", {1.5f, 0, 0}, {}, {}},
        {"v 1 oops 3\n", {1, 0, 0}, {}, {}},
        {"vn -0 1e2 +.5\r\n", {}, {}, {-0.0f, 100, 0.5f}},
        {"v\n", {0, 0, 0}, {}, {}},
        {"mtllib a.mtl\nusemtl red\n# v 9 9 9\ng v\no x\ns 1\n\n", {}, {}, {}},
        {"vp 1 2 3\n", {1, 2, 3}, {}, {}},
        {"v 2,5 1 1\n", {2, 0, 0}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ReadMesh read = readText(c.text);
        EXPECT_EQ(read.mesh->vertexList(), c.vertices);
        EXPECT_EQ(read.mesh->uvList(), c.uvs);
        EXPECT_EQ(read.mesh->normalList(), c.normals);
    }
}

TEST(ObjLoaderLines, LongLinesAreReadWhole)
{
    // A comment stays a comment however long; numbers far into a line count.
    const std::string comment = "#" + std::string(77, 'x') + "v 7 7 7";
    const std::string vertex = "v 1 2" + std::string(73, ' ') + "3";
    const ReadMesh read = readText(comment + "\n" + vertex + "\nv 4 5 6\n");
    EXPECT_EQ(read.mesh->vertexList(), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST(ObjLoaderFaces, LongFacesKeepEveryCorner)
{
    // A 32-corner polygon, and a quad whose indexes have seven digits: both
    // lines run far past 78 characters.
    std::string ring;
    std::string face = "f";
    // Gives each of the 32 vertices its own vt entry, so every i/i corner names existing entries.
    // A 32-corner polygon fans into 30 triangles of 9 indexes each.
    for (int i = 0; i < 32; ++i) {
        ring += "v " + std::to_string(i) + " " + std::to_string(i % 5) + " 0\n";
        face += " " + std::to_string(i + 1) + "/" + std::to_string(i + 1);
        ring += "vt 0 0\n";
    }
    const ReadMesh polygon = readText(ring + face + "\n");
    EXPECT_EQ(polygon.mesh->cornerList().size(), 30u * 9u);
    // The last fanned triangle is (1, 31, 32), so its third triple starts three from the end and
    // holds zero-based vertex 31.
    EXPECT_EQ(polygon.mesh->cornerList()[polygon.mesh->cornerList().size() - 3], 31);

    // Seven-digit fields (zeros in front, so that nine entries are enough).
    const ReadMesh quad = readText(kNineEntries + "f 0000001/0000002/0000003 0000004/0000005/0000006 "
                                                  "0000007/0000008/0000009 0000009/0000008/0000007\n");
    // Leading zeros parse as plain decimals, so 0000001 becomes index 0, and the quad fans as
    // corners 1, 2, 3 and then 1, 3, 4.
    EXPECT_EQ(quad.mesh->cornerList(),
              (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2, 6, 7, 8, 8, 7, 6}));
}

TEST(ObjLoaderFaces, RelativeIndexesCountBackFromTheNewestEntry)
{
    struct Case {
        const char *text;
        std::vector<int32_t> corners;
    };
    // -1 names the newest entry of its kind at the moment the face is read, so with nine entries
    // -3 -2 -1 gives 6, 7, 8, and "2//-3" gives vertex 1 and normal 6. In the third case a tenth
    // vertex arrives before the second face, shifting its corners to 7, 8, 9.
    const Case cases[] = {
        {"f -3 -2 -1", {6, -1, -1, 7, -1, -1, 8, -1, -1}},
        {"f -9/-9/-9 -1/-1/-1 2//-3", {0, 0, 0, 8, 8, 8, 1, -1, 6}},
        // Each face counts from the entries read before it.
        {"f -3 -2 -1\nv 0 0 0\nf -3 -2 -1", {6, -1, -1, 7, -1, -1, 8, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ReadMesh read = readText(kNineEntries + c.text + "\n");
        EXPECT_EQ(read.mesh->cornerList(), c.corners);
        EXPECT_EQ(read.output.find("Face Index Error"), std::string::npos);
    }
}

// The file has one vt entry. Corners that lack one get a projection from the x-y box: vertex
// (-1,0) gives (0,0), (3,0) gives (1,0) and (1,2) gives (0.5,1), and z is ignored. These are
// appended after the file's entry as indexes 1, 2 and 3, one per vertex, so vertex 2 receives
// index 3 in both faces. cornerList keeps -1 there, and "VT size 3" counts only the file's floats.
TEST(ObjLoaderUvs, CornersWithoutTextureCoordinatesGetTheFrontProjection)
{
    // x from -1 to 3, y from 0 to 2: u = (x + 1) / 4, v = y / 2.
    const ReadMesh read = readText("v -1 0 0\nv 3 0 0\nv 1 2 5\nvt 0.25 0.75\nf 1 2 3\nf 1/1 2/1 3\n");
    EXPECT_EQ(read.mesh->uvList(), (std::vector<float>{0.25f, 0.75f, 0}));
    EXPECT_EQ(read.mesh->cornerList(),
              (std::vector<int32_t>{0, -1, -1, 1, -1, -1, 2, -1, -1, 0, 0, -1, 1, 0, -1, 2, -1, -1}));
    EXPECT_EQ(read.mesh->drawCorners(),
              (std::vector<int32_t>{0, 1, -1, 1, 2, -1, 2, 3, -1, 0, 0, -1, 1, 0, -1, 2, 3, -1}));
    EXPECT_EQ(read.mesh->drawUvs(), (std::vector<float>{0.25f, 0.75f, 0, 0, 0, 0, 1, 0, 0, 0.5f, 1, 0}));
    EXPECT_NE(read.output.find("VT size  3\nID size 18\n"), std::string::npos);
}

// Here y runs 0..2 and z runs 0..4, so (0,2,0) maps to (0,1) and (0,0,4) maps to (1,0).
TEST(ObjLoaderUvs, FlatMeshesProjectAlongTheirOwnPlaneAndReadCoordinatesStay)
{
    // In the y-z plane x has no extent, so z runs across.
    const ReadMesh side = readText("v 0 0 0\nv 0 2 0\nv 0 0 4\nf 1 2 3\n");
    EXPECT_EQ(side.mesh->drawUvs(), (std::vector<float>{0, 0, 0, 0, 1, 0, 1, 0, 0}));
    // Every corner named its coordinate: nothing is generated.
    const ReadMesh named = readText(kNineEntries + "f 1/2 2/3 3/4\n");
    EXPECT_EQ(named.mesh->drawUvs(), named.mesh->uvList());
    EXPECT_EQ(named.mesh->drawCorners(), named.mesh->cornerList());
}

TEST(ObjLoaderFaces, FacesNamingNoEntryAreSkippedWithOneMessage)
{
    // Each bad face names something that does not exist: 0, -0, relative -10 or absolute 10
    // against nine entries, a texture or normal index of 10, an empty vertex field, letters, or a
    // number too large to hold.
    const char *badFaces[] = {"f 0 1 2", "f -1 -2 -10", "f -0 1 2", "f 1 2 10", "f 1/10 2/1 3/1",
                              "f 1//10 2//1 3//1", "f /1 2 3", "f a b c", "f 1 2 99999999999999999999"};
    for (const char *bad : badFaces) {
        SCOPED_TRACE(bad);
        // The bad face appears twice around one good face. Only the good face's corners remain,
        // and the error message is printed just once.
        const ReadMesh read = readText(kNineEntries + bad + "\nf 1 2 3\n" + bad + "\n");
        EXPECT_EQ(read.mesh->cornerList(), (std::vector<int32_t>{0, -1, -1, 1, -1, -1, 2, -1, -1}));
        const size_t message = read.output.find(" Face Index Error ");
        ASSERT_NE(message, std::string::npos);
        EXPECT_EQ(read.output.find(" Face Index Error ", message + 1), std::string::npos);
        EXPECT_NE(read.output.find("2 faces"), std::string::npos);
    }
}

// Indexes resolve only against entries read so far, so a face written before its vertices names
// nothing and is skipped.
TEST(ObjLoaderFaces, FaceBeforeItsVerticesNamesNoEntry)
{
    const ReadMesh read = readText("f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n");
    EXPECT_TRUE(read.mesh->cornerList().empty());
    EXPECT_NE(read.output.find(" Face Index Error "), std::string::npos);
}

}  // namespace

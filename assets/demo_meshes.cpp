/*
 * Builds four demo meshes in memory as flat position, UV and normal arrays, with faces that index
 * them, and writes any of them as OBJ text. The add helpers append one element and return its
 * 0-based index, which faces store; writeObj adds 1 because OBJ counts from 1. The cube shares
 * eight positions and four UVs among its faces. The icosphere shares positions and normals but
 * gives each triangle its own UVs. The torus knot uses one index for all three attributes of a
 * vertex, and the tiles give every corner its own position and UV.
 */
#include "demo_meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

namespace morux_assets {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Vec3 {
    double x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 normalised(Vec3 a)
{
    const double length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    // A zero vector comes back unchanged instead of being divided by zero.
    return length > 0.0 ? a * (1.0 / length) : a;
}

int addPosition(ObjMesh &mesh, Vec3 p)
{
    mesh.positions.insert(mesh.positions.end(), {float(p.x), float(p.y), float(p.z)});
    // Index of the element just appended: after the first position the size is 3, giving 0.
    return static_cast<int>(mesh.positions.size() / 3 - 1);
}
int addNormal(ObjMesh &mesh, Vec3 n)
{
    mesh.normals.insert(mesh.normals.end(), {float(n.x), float(n.y), float(n.z)});
    return static_cast<int>(mesh.normals.size() / 3 - 1);
}
int addUv(ObjMesh &mesh, double u, double v)
{
    mesh.uvs.insert(mesh.uvs.end(), {float(u), float(v)});
    return static_cast<int>(mesh.uvs.size() / 2 - 1);
}

// Point k of the (2, 3) torus knot at parameter t.
Vec3 knotPoint(double t)
{
    // The curve goes round the z axis twice while its distance from the axis (1 to 3) and its
    // height oscillate three times.
    const double r = 2.0 + std::cos(3.0 * t);
    return {r * std::cos(2.0 * t), r * std::sin(2.0 * t), std::sin(3.0 * t)};
}

}  // namespace

ObjMesh cube()
{
    ObjMesh mesh;
    // Bit 0 of i picks x, bit 1 y, bit 2 z, so corner 5 (binary 101) is (1, -1, 1).
    for (int i = 0; i < 8; ++i) addPosition(mesh, {i & 1 ? 1.0 : -1.0, i & 2 ? 1.0 : -1.0, i & 4 ? 1.0 : -1.0});
    const int uv[4] = {addUv(mesh, 0, 0), addUv(mesh, 1, 0), addUv(mesh, 1, 1), addUv(mesh, 0, 1)};
    // Each face counter-clockwise seen from outside, starting at its lower left.
    const std::array<std::pair<Vec3, std::array<int, 4>>, 6> faces = {{
        {{0, 0, 1}, {4, 5, 7, 6}},
        {{0, 0, -1}, {1, 0, 2, 3}},
        {{1, 0, 0}, {5, 1, 3, 7}},
        {{-1, 0, 0}, {0, 4, 6, 2}},
        {{0, 1, 0}, {6, 7, 3, 2}},
        {{0, -1, 0}, {0, 1, 5, 4}},
    }};
    for (const auto &[normal, corners] : faces) {
        const int n = addNormal(mesh, normal);
        std::vector<ObjCorner> face;
        // Corner k of each face takes UV k, so every face shows the whole picture from (0, 0) at
        // its first corner.
        for (int k = 0; k < 4; ++k) face.push_back({corners[static_cast<size_t>(k)], uv[k], n});
        mesh.faces.push_back(face);
    }
    return mesh;
}

ObjMesh icosphere(int subdivisions)
{
    // The twelve icosahedron vertices are cyclic permutations of (0, ±1, ±g) with g the golden
    // ratio; normalising puts them on the unit sphere.
    const double g = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<Vec3> points = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                                {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    for (Vec3 &p : points) p = normalised(p);
    std::vector<std::array<int, 3>> triangles = {
        {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (int level = 0; level < subdivisions; ++level) {
        // Each level quadruples the triangles, so 3 subdivisions give 1280 triangles on 642
        // points; caching midpoints by edge lets the two triangles sharing an edge reuse one new
        // point.
        std::map<std::pair<int, int>, int> midpoints;
        auto midpoint = [&](int a, int b) {
            // Orders the pair so edge (a, b) and edge (b, a) find the same entry.
            const std::pair<int, int> key = std::minmax(a, b);
            const auto found = midpoints.find(key);
            if (found != midpoints.end()) return found->second;
            // The midpoint is pushed back onto the unit sphere; its index is read after the push
            // because points grows.
            points.push_back(normalised((points[static_cast<size_t>(a)] + points[static_cast<size_t>(b)]) * 0.5));
            return midpoints[key] = static_cast<int>(points.size() - 1);
        };
        std::vector<std::array<int, 3>> finer;
        for (const auto &[a, b, c] : triangles) {
            const int ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
            // Three corner triangles and the middle one, each keeping the parent's winding.
            finer.insert(finer.end(), {{a, ab, ca}, {b, bc, ab}, {c, ca, bc}, {ab, bc, ca}});
        }
        triangles = std::move(finer);
    }
    ObjMesh mesh;
    for (const Vec3 &p : points) {
        addPosition(mesh, p);
        // On a unit sphere at the origin a position is its own normal, so both arrays share
        // indices.
        addNormal(mesh, p);
    }
    for (const auto &corners : triangles) {
        // Longitude and latitude per triangle, so a triangle across the seam
        // keeps its u values on one side.
        double u[3], v[3];
        for (int k = 0; k < 3; ++k) {
            const Vec3 &p = points[static_cast<size_t>(corners[static_cast<size_t>(k)])];
            // u is the angle about the y axis and v the latitude, so the pole (0, 1, 0) gets v =
            // 1.
            u[k] = 0.5 + std::atan2(p.z, p.x) / (2.0 * kPi);
            v[k] = 0.5 + std::asin(p.y) / kPi;
        }
        for (int k = 0; k < 3; ++k)
            if (std::fabs(u[k] - u[0]) > 0.5) u[k] += u[k] < u[0] ? 1.0 : -1.0;
        std::vector<ObjCorner> face;
        for (int k = 0; k < 3; ++k) {
            const int p = corners[static_cast<size_t>(k)];
            // Position and normal share index p, while each triangle gets three fresh UVs.
            face.push_back({p, addUv(mesh, u[k], v[k]), p});
        }
        mesh.faces.push_back(face);
    }
    return mesh;
}

ObjMesh torusKnot(int segments, int sides)
{
    ObjMesh mesh;
    const double tubeRadius = 0.35;
    // Both loops run inclusive, duplicating the first ring and the first column so the last quads
    // reach u = 4 and v = 1 instead of wrapping back to 0.
    for (int i = 0; i <= segments; ++i) {
        const double t = 2.0 * kPi * i / segments;
        const Vec3 centre = knotPoint(t);
        // Central difference of the curve gives the direction of travel.
        const Vec3 tangent = normalised(knotPoint(t + 1e-4) - knotPoint(t - 1e-4));
        // side is perpendicular to the tangent and the z axis, and up completes a unit frame
        // because side and tangent are perpendicular unit vectors.
        const Vec3 side = normalised(cross(tangent, {0, 0, 1}));
        const Vec3 up = cross(side, tangent);
        for (int j = 0; j <= sides; ++j) {
            const double a = 2.0 * kPi * j / sides;
            const Vec3 normal = side * std::cos(a) + up * std::sin(a);
            addPosition(mesh, centre + normal * tubeRadius);
            addNormal(mesh, normal);
            // u runs 0 to 4 along the knot, repeating the picture four times; v goes once round
            // the tube.
            addUv(mesh, 4.0 * i / segments, static_cast<double>(j) / sides);
        }
    }
    const int row = sides + 1;
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < sides; ++j) {
            // a and d lie on ring i, b and c on ring i + 1, and each quad splits into two
            // triangles; 160 segments by 16 sides give 5120 triangles.
            const int a = i * row + j, b = a + row, c = b + 1, d = a + 1;
            mesh.faces.push_back({{a, a, a}, {b, b, b}, {c, c, c}});
            mesh.faces.push_back({{a, a, a}, {c, c, c}, {d, d, d}});
        }
    }
    return mesh;
}

ObjMesh textTiles(int rows, int tilesPerRow)
{
    ObjMesh mesh;
    const int normal = addNormal(mesh, {0, 0, 1});
    const double width = 2.6, height = 2.0;
    const double lineHeight = height / rows;
    // A fixed seed and linear congruential step give the same layout every run; nextFraction
    // scales 15 bits to 0..1.
    uint32_t seed = 12345;
    auto nextFraction = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 16) & 0x7FFF) / 32767.0;
    };
    for (int r = 0; r < rows; ++r) {
        // Tiles fill 60% of each line's height, starting 15% below its top.
        const double top = height / 2 - r * lineHeight - 0.15 * lineHeight;
        const double bottom = top - 0.6 * lineHeight;
        // Row starts are indented 0, 0.1 or 0.2 in turn.
        double x = -width / 2 + (r % 3) * 0.1;
        for (int k = 0; k < tilesPerRow && x < width / 2; ++k) {
            // Letters of one to three widths, now and then a word gap.
            const double tileWidth = width / tilesPerRow * (0.35 + 0.5 * nextFraction());
            // Clipped at the right edge; the loop stops once x passes it, so a row may hold fewer
            // than tilesPerRow tiles.
            const double right = std::min(x + tileWidth, width / 2);
            std::vector<ObjCorner> face;
            for (const auto &[cx, cy] : {std::pair{x, bottom}, {right, bottom}, {right, top}, {x, top}}) {
                const int p = addPosition(mesh, {cx, cy, 0});
                // UV maps the plane's 2.6 by 2.0 extent onto 0..1, so each tile shows the part of
                // the picture beneath it.
                face.push_back({p, addUv(mesh, cx / width + 0.5, cy / height + 0.5), normal});
            }
            mesh.faces.push_back(face);
            // About one gap in five is a wide word gap of 0.6 share instead of 0.15.
            x = right + width / tilesPerRow * (nextFraction() < 0.2 ? 0.6 : 0.15);
        }
    }
    return mesh;
}

bool writeObj(const ObjMesh &mesh, const std::string &path, const char *title)
{
    // The deleter closes the file on every return path.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "w"), std::fclose);
    if (!file) {
        std::perror(path.c_str());
        return false;
    }
    std::FILE *out = file.get();
    std::fprintf(out, "# %s\n", title);
    for (size_t i = 0; i < mesh.positions.size(); i += 3)
        std::fprintf(out, "v %.6f %.6f %.6f\n", mesh.positions[i], mesh.positions[i + 1], mesh.positions[i + 2]);
    for (size_t i = 0; i < mesh.uvs.size(); i += 2)
        std::fprintf(out, "vt %.6f %.6f\n", mesh.uvs[i], mesh.uvs[i + 1]);
    for (size_t i = 0; i < mesh.normals.size(); i += 3)
        std::fprintf(out, "vn %.4f %.4f %.4f\n", mesh.normals[i], mesh.normals[i + 1], mesh.normals[i + 2]);
    for (const std::vector<ObjCorner> &face : mesh.faces) {
        std::fputc('f', out);
        // OBJ indices start at 1, hence the + 1 on each stored index.
        for (const ObjCorner &c : face) std::fprintf(out, " %d/%d/%d", c.position + 1, c.uv + 1, c.normal + 1);
        std::fputc('\n', out);
    }
    // Success rests on the flush; the close happens afterwards in the unique_ptr's destructor.
    return std::fflush(out) == 0;
}

}  // namespace morux_assets

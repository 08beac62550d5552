// Meshes with texture coordinates and normals for meshview's demo folder and
// for the reader benchmark, written as OBJ text (lines well under 78
// characters, "." as the decimal point). Everything is deterministic.
#pragma once

#include <string>
#include <vector>

namespace morux_assets {

struct ObjCorner {
    int position, uv, normal;  // 0-based
};

struct ObjMesh {
    std::vector<float> positions;  // x, y, z
    std::vector<float> uvs;        // u, v
    std::vector<float> normals;    // x, y, z
    std::vector<std::vector<ObjCorner>> faces;
};

// Side 2 centred at the origin; quads, each face showing the whole picture.
ObjMesh cube();
// A subdivided icosahedron of radius 1, picture wrapped by longitude/latitude.
ObjMesh icosphere(int subdivisions);
// A (2, 3) torus knot tube: 2 x segments x sides triangles, picture repeated
// four times along the tube.
ObjMesh torusKnot(int segments, int sides);
// Rows of narrow tiles of varying widths on a plane, like lines of text;
// each tile shows its own part of the picture.
ObjMesh textTiles(int rows, int tilesPerRow);

// Writes the mesh; false (with a message on standard error) when the file
// cannot be written.
bool writeObj(const ObjMesh &mesh, const std::string &path, const char *title);

}  // namespace morux_assets

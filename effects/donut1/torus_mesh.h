// A torus around the z axis in the plane z = 0, built once: texture
// coordinates, vertices and normals per vertex k = ring x sides + side.
//
// The construction is GL-free (torus_mesh.cpp); draw is the only GL call
// (torus_mesh_draw.cpp).
#pragma once

#include <cstddef>
#include <vector>

class TorusMesh {
public:
    TorusMesh(float majorRadius, float tubeRadius, int rings, int sides);

    // One triangle strip per ring joining it to the next (the last to the
    // first), then ring 0's strip once more.
    void draw() const;

    int rings() const { return rings_; }
    int sides() const { return sides_; }
    const float *texCoord(int ring, int side) const { return &texCoords_[2 * index(ring, side)]; }
    const float *vertex(int ring, int side) const { return &vertices_[3 * index(ring, side)]; }
    const float *normal(int ring, int side) const { return &normals_[3 * index(ring, side)]; }

private:
    std::size_t index(int ring, int side) const { return static_cast<std::size_t>(ring * sides_ + side); }
    void drawRingStrip(int ring) const;

    std::vector<float> texCoords_;
    std::vector<float> vertices_;
    std::vector<float> normals_;
    int rings_;
    int sides_;
    float majorRadius_;
    float tubeRadius_;
};

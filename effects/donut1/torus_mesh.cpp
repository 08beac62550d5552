/*
 * Builds the torus once, in the constructor. For each ring i (angle theta about the z axis) and
 * side j (angle phi about the tube), it stores a position, a unit normal and a texture coordinate
 * at index i × sides + j. Neither angle reaches 2π, so the mesh itself has no closing ring or
 * side; draw closes both seams by reusing index 0.
 */
#include "torus_mesh.h"

#include <cmath>

TorusMesh::TorusMesh(float majorRadius, float tubeRadius, int rings, int sides)
    : texCoords_(static_cast<size_t>(2 * rings * sides)), vertices_(static_cast<size_t>(3 * rings * sides)),
      normals_(static_cast<size_t>(3 * rings * sides)), rings_(rings), sides_(sides), majorRadius_(majorRadius),
      tubeRadius_(tubeRadius)
{
    const float twoPi = 6.283185f;
    const float ringStep = twoPi / static_cast<float>(rings);
    const float sideStep = twoPi / static_cast<float>(sides);
    // u steps by 1/rings around the tube and v by 1/sides around the torus:
    // the picture covers 0.46 of the tube and wraps about twice around.
    const float uStep = 1.0f / static_cast<float>(rings);
    const float vStep = 1.0f / static_cast<float>(sides);
    float v = 0.0f;
    for (int i = 0; i < rings; ++i) {
        // The angle is computed in float and widened to double, so cos and sin run in double and
        // the results are narrowed back to float.
        const double theta = static_cast<double>(static_cast<float>(i) * ringStep);
        float u = 0.0f;
        for (int j = 0; j < sides; ++j) {
            const double phi = static_cast<double>(static_cast<float>(j) * sideStep);
            // Distance from the z axis: 1.6 + 0.4 cos phi runs from 1.2 on the inner edge to 2.0
            // on the outer edge.
            const double ringRadius = majorRadius_ + tubeRadius_ * std::cos(phi);
            const size_t k = index(i, j);
            vertices_[3 * k] = static_cast<float>(ringRadius * std::cos(theta));
            vertices_[3 * k + 1] = static_cast<float>(ringRadius * std::sin(theta));
            vertices_[3 * k + 2] = static_cast<float>(tubeRadius_ * std::sin(phi));
            // (cos phi cos theta, cos phi sin theta, sin phi) always has length 1, and it does not
            // depend on either radius.
            normals_[3 * k] = static_cast<float>(std::cos(phi) * std::cos(theta));
            normals_[3 * k + 1] = static_cast<float>(std::cos(phi) * std::sin(theta));
            normals_[3 * k + 2] = static_cast<float>(std::sin(phi));
            texCoords_[2 * k] = u;
            texCoords_[2 * k + 1] = v;
            u += uStep;
        }
        v += vStep;
    }
}

// Flat grids of points in the plane z = 0 with a texture coordinate each, for
// the grid effects (drift's flow field, ripple's water). No GL here.
#pragma once

namespace morux_effect {

// Where point (row 0, column 0) lies and how far one column or row moves the
// position (x, y) and the texture coordinate (u, v); u and v start at 0.
struct PlaneGridSteps {
    float x0, y0;
    float xStep, yStep;
    float uStep, vStep;
};

// Fills rows x columns points, row by row: texCoords gets (u, v) and vertices
// (x, y, 0) of each. Every coordinate grows by its single-precision step once
// per column or row, so the last point carries the rounding of every step.
void fillPlaneGrid(int columns, int rows, const PlaneGridSteps &steps, float *texCoords, float *vertices);

}  // namespace morux_effect

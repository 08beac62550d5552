/*
 * Writes the points row by row at index i * columns + j, with two floats of texCoords and three of
 * vertices per point. The buffers therefore need 2 and 3 times rows x columns floats. u and x
 * restart at every row.
 */
#include "plane_grid.h"

namespace morux_effect {

void fillPlaneGrid(int columns, int rows, const PlaneGridSteps &steps, float *texCoords, float *vertices)
{
    float v = 0.0f;
    float y = steps.y0;
    for (int i = 0; i < rows; ++i) {
        float u = 0.0f;
        float x = steps.x0;
        for (int j = 0; j < columns; ++j) {
            const int index = i * columns + j;
            texCoords[2 * index] = u;
            texCoords[2 * index + 1] = v;
            vertices[3 * index] = x;
            vertices[3 * index + 1] = y;
            vertices[3 * index + 2] = 0.0f;
            u += steps.uStep;
            x += steps.xStep;
        }
        v += steps.vStep;
        y += steps.yStep;
    }
}

}  // namespace morux_effect

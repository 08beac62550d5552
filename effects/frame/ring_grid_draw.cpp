/*
 * Each strip alternates row j + 1 and row j at every point k, so a grid of rows rings gives rows -
 * 1 strips of 72 triangles each. tubeTextureTransform applies the scroll, then the scale.
 */
#include <GL/gl.h>

#include "ring_grid.h"

namespace morux_effect {

void drawRingStrips(const TexRow *texGrid, const VertexRow *vertexGrid, int rows)
{
    for (int j = 0; j + 1 < rows; ++j) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int k = 0; k < kRingPoints; ++k) {
            glTexCoord2fv(texGrid[j + 1][k]);
            glVertex3fv(vertexGrid[j + 1][k]);
            glTexCoord2fv(texGrid[j][k]);
            glVertex3fv(vertexGrid[j][k]);
        }
        glEnd();
    }
}

void tubeTextureTransform(const TubeTail &tail)
{
    glTranslatef(tail.scrollS, tail.scrollT, 0.0f);
    glScalef(tail.texScaleS, tail.texScaleT, 1.0f);
}

}  // namespace morux_effect

/*
 * Draws the flow grid as one triangle strip per row pair. Each vertex's texture coordinate is
 * shifted by its displacement, and its depth is set to the displacement's x part.
 */
#include <GL/gl.h>

#include "moru_flo.h"

void moruFlo::draw() const
{
    // Strip i joins rows i and i + 1. Columns 0 and flw - 1 are left out.
    for (int i = 1; i < flh_ - 1; ++i) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int j = 1; j < flw_ - 1; ++j) {
            for (int row : {i, i + 1}) {
                const float *d = displacement(row, j);
                const float *uv = texCoord(row, j);
                const float *xy = vertex(row, j);
                const float shiftedUv[2] = {uv[0] + d[0], uv[1] + d[1]};
                // Only dx becomes depth. drift's tilted planes then turn that depth into a further
                // texture shift.
                const float pushed[3] = {xy[0], xy[1], 0.0f + d[0]};
                glTexCoord2fv(shiftedUv);
                glVertex3fv(pushed);
            }
        }
        glEnd();
    }
}

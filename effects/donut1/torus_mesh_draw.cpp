/*
 * Draws the torus in immediate mode as triangle strips. Each strip joins one ring to the next and
 * wraps both the ring index and the side index back to 0, which closes the seams the mesh leaves
 * open.
 */
#include <GL/gl.h>

#include "torus_mesh.h"

void TorusMesh::drawRingStrip(int ring) const
{
    const int next = ring + 1 == rings_ ? 0 : ring + 1;
    glBegin(GL_TRIANGLE_STRIP);
    // j runs to sides_ inclusive. The last step reuses side 0, so the strip closes around the
    // tube.
    for (int j = 0; j <= sides_; ++j) {
        const int side = j == sides_ ? 0 : j;
        // Each column emits the next ring before this ring, which fixes the order of every
        // triangle pair.
        for (int r : {next, ring}) {
            glNormal3fv(normal(r, side));
            glTexCoord2fv(texCoord(r, side));
            glVertex3fv(vertex(r, side));
        }
    }
    glEnd();
}

void TorusMesh::draw() const
{
    for (int ring = 0; ring < rings_; ++ring) drawRingStrip(ring);
    drawRingStrip(0);
}

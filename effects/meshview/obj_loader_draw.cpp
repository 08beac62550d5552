/*
 * Sends the mesh to GL as one triangle list; a corner without a texture or normal index sends
 * none, so GL keeps the last one set.
 */
#include <GL/gl.h>

#include "obj_loader.h"

void moruObjLoader::drawG() const
{
    const float *positions = drawPositions_.data();
    const float *uvs = drawUvs_.data();
    const float *normals = normalList_.data();
    const int32_t *corner = drawCorners_.data();
    const int32_t *end = corner + drawCorners_.size();
    glBegin(GL_TRIANGLES);
    for (; corner < end; corner += 3) {
        // Only s and t are sent; the third float of each triple is skipped.
        if (corner[1] >= 0) glTexCoord2f(uvs[3 * corner[1]], uvs[3 * corner[1] + 1]);
        if (corner[2] >= 0) glNormal3fv(normals + 3 * corner[2]);
        glVertex3fv(positions + 3 * corner[0]);
    }
    glEnd();
}

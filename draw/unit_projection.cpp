/*
 * Sets up and tears down the orthographic frame. Both functions read the current matrix mode first
 * and restore it last, so callers keep their mode. Each push needs exactly one later pop.
 */
#include "unit_projection.h"

#include <GL/gl.h>

namespace morux {

void pushOrthoFrame(double right, double top)
{
    GLint matrixMode;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, right, 0.0, top, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(static_cast<GLenum>(matrixMode));
}

void popOrthoFrame()
{
    GLint matrixMode;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(matrixMode));
}

}  // namespace morux

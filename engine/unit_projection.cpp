/*
 * Sets a unit orthographic projection and identity model-view for the object's life; the
 * destructor pops both and restores the caller's matrix mode.
 */
#include "unit_projection.h"

namespace morux {

UnitProjection::UnitProjection()
{
    glGetIntegerv(GL_MATRIX_MODE, &savedMode_);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Put back so the caller's later matrix calls reach the stack they expect.
    glMatrixMode(static_cast<GLenum>(savedMode_));
}

UnitProjection::~UnitProjection()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(savedMode_));
}

}  // namespace morux

/*
 * Brackets overlay drawing: enterOverlay turns depth writes and testing off and pushes the unit
 * frame, and leaveOverlay pops it and turns depth, blending and texturing back on. The two must be
 * called as a pair.
 */
#include "overlay.h"

#include <GL/gl.h>

namespace morux {

void enterOverlay()
{
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    pushOrthoFrame(1.0, 1.0);
}

void leaveOverlay()
{
    popOrthoFrame();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}

void drawTexturedQuad(float s0, float s1, float t0, float t1)
{
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glTexCoord2f(s1, t0);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glTexCoord2f(s1, t1);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2f(s0, t1);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glEnd();
}

}  // namespace morux

#include <GL/gl.h>

#include "effect_frame.h"

namespace morux_effect {

namespace {

GLint currentMatrixMode()
{
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    return mode;
}

void pushIdentity(GLenum mode)
{
    glMatrixMode(mode);
    glPushMatrix();
    glLoadIdentity();
}

}  // namespace

void preMatrix(const Projection &projection, void (*modelTransform)(const ParamBlockHead &),
               void (*textureTransform)(const ParamBlockHead &), const ParamBlockHead &record)
{
    const GLint mode = currentMatrixMode();
    pushIdentity(GL_PROJECTION);
    const Projection &p = projection;
    if (p.kind == Projection::Ortho)
        glOrtho(p.left, p.right, p.bottom, p.top, p.nearZ, p.farZ);
    else
        glFrustum(p.left, p.right, p.bottom, p.top, p.nearZ, p.farZ);
    pushIdentity(GL_MODELVIEW);
    modelTransform(record);
    pushIdentity(GL_TEXTURE);
    textureTransform(record);
    glMatrixMode(static_cast<GLenum>(mode));
}

void postMatrix()
{
    const GLint mode = currentMatrixMode();
    const GLenum stacks[] = {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW};
    for (GLenum stack : stacks) {
        glMatrixMode(stack);
        glPopMatrix();
    }
    glMatrixMode(static_cast<GLenum>(mode));
}

void setEffectState(StateSetup state)
{
    if (state == StateSetup::None)
        return;
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    if (state == StateSetup::DepthOff)
        return;
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void drawPictureQuad(const MoruTexRect &rect, float halfWidth, float halfHeight)
{
    glBegin(GL_QUADS);
    glTexCoord2f(rect.smin, rect.tmin);
    glVertex3f(-halfWidth, -halfHeight, 0.0f);
    glTexCoord2f(rect.smax, rect.tmin);
    glVertex3f(halfWidth, -halfHeight, 0.0f);
    glTexCoord2f(rect.smax, rect.tmax);
    glVertex3f(halfWidth, halfHeight, 0.0f);
    glTexCoord2f(rect.smin, rect.tmax);
    glVertex3f(-halfWidth, halfHeight, 0.0f);
    glEnd();
}

}  // namespace morux_effect

/*
 * Fixed-function GL helpers wrapped around an effect's draw. preMatrix pushes the projection,
 * modelview and texture stacks, loads identities, and applies the row's projection and the hooks'
 * transforms. postMatrix pops the same three stacks, so the two are called in pairs around the
 * geometry. The other helpers set render state, emit one textured quad and zoom the texture
 * matrix.
 */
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

void preMatrix(const EffectHooks &hooks, const ParamBlockHead &record, const ChanData &cd)
{
    // The entry mode is saved because each pushIdentity switches modes; restoring it last leaves
    // the caller's mode unchanged.
    const GLint mode = currentMatrixMode();
    pushIdentity(GL_PROJECTION);
    const Projection &p = hooks.row->projection;
    if (p.kind == Projection::Ortho)
        glOrtho(p.left, p.right, p.bottom, p.top, p.nearZ, p.farZ);
    else
        glFrustum(p.left, p.right, p.bottom, p.top, p.nearZ, p.farZ);
    pushIdentity(GL_MODELVIEW);
    hooks.modelTransform(record);
    // Each hook runs right after its own stack's push, so modelTransform acts on the modelview
    // matrix and textureTransform on the texture matrix.
    pushIdentity(GL_TEXTURE);
    hooks.textureTransform(record, cd);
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
    // DepthOff stops after the depth write mask; Full goes on to texturing, alpha test and
    // source-alpha blending.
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

void scaleAboutCentre(float scaleS, float scaleT)
{
    glTranslatef(0.5f, 0.5f, 0.0f);
    glScalef(scaleS, scaleT, 1.0f);
    glTranslatef(-0.5f, -0.5f, 0.0f);
}

}  // namespace morux_effect

/*
 * Draws a track's two previews with depth testing and depth writes off, so they lie flat over the
 * panel. Each one ends through restorePreviewState and Track::notePreviewDrawn, leaving depth,
 * blending and a white colour for whatever the panel draws next.
 */
#include "track_preview.h"

#include <GL/gl.h>

#include "blend_layer.h"
#include "unit_projection.h"

namespace morux {

namespace {

// What every preview leaves behind for the drawing that follows it.
void restorePreviewState()
{
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    applyHostBlendState();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace

void drawTrackPreview(Track &track, int x, int y, int w, int h)
{
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glViewport(x, y, w, h);
    {
        // While the unit projection lives, 0..1 spans the viewport, so the rectangle fills all of
        // it; textures are off so the colour shows plain.
        const UnitProjection unit;
        glDisable(GL_TEXTURE_2D);
        const float *colour = track.previewColour();
        glColor3f(colour[0], colour[1], colour[2]);
        glRectf(0.0f, 0.0f, 1.0f, 1.0f);
        glEnable(GL_TEXTURE_2D);
    }

    // Example w 200, h 40: the picture takes 40 x 40 at x, and each label starts at x + 50, 150
    // wide and 20 high.
    glViewport(x, y, h, h);
    track.shownTexture().drawQuad();
    glViewport(x + w / 4, y, 3 * w / 4, h / 2);
    track.label(0).pushLine(track.effectName());
    track.label(0).draw();
    glViewport(x + w / 4, y + h / 2, 3 * w / 4, h / 2);
    track.label(1).pushLine(track.textureName());
    track.label(1).draw();

    restorePreviewState();
    track.notePreviewDrawn();
}

void drawBusPreview(Track &track, int x, int y, int w, int h, Bus bus)
{
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glViewport(x, y, w, h);
    track.drawLayerAt(busLevel(track.volume(), track.side(), bus));
    restorePreviewState();
    track.notePreviewDrawn();
}

}  // namespace morux

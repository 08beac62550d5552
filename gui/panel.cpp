/*
 * Shared panel helpers: packing a control message, and drawing the background skin under a panel's
 * widgets.
 */
#include "panel.h"

#include <GL/gl.h>

#include "moruMidiEvents.h"
#include "overlay.h"
#include "skins.h"

namespace morux {

int32_t packMessage(int status, int channel, int data1, int data2)
{
    // 0xB0 with channel 3 gives status 0xB3; channel 17 is masked to 1.
    return moruPackMidi((status & 0xFF) | (channel & 0x0F), data1, data2);
}

void Panel::beginWithBackground(const ImageTexture *background) const
{
    enterOverlay();
    bindIfLoaded(background);
    glViewport(rect_.x, rect_.y, rect_.width, rect_.height);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const TextureWindow window = windowOf(background);
    drawTexturedQuad(window.s0, window.s1, window.t0, window.t1);
}

}  // namespace morux

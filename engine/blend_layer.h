// Draws one track's effect in a blend mode other than alpha over: the effect
// draws into an offscreen layer, and the layer is composed onto the frame
// with the mode's formula. The effect draws exactly as it would onto the
// frame (its own blend function and all), so every effect, of every kind,
// gets every mode without a change.
//
// With c the effect's colour, a its alpha (the track's mix level times the
// picture's alpha, for effects that draw with mixVolume as alpha) and d the
// frame under it, each mode gives the frame d':
//   add         d' = d + a c                      (clamped at 1)
//   screen      d' = d + a c (1 - d)              = lerp(d, 1-(1-c)(1-d), a)
//   multiply    d' = d (1 - a) + a c d            = lerp(d, c d, a)
//   difference  d' = d (1 - a) + |a c - a d|      = lerp(d, |c - d|, a)
// (alpha over, d' = a c + d (1 - a), is drawn directly by the track.)
//
// How: the layer is drawn once on transparent black, which gives P, the
// effect's drawing premultiplied (a c, however many primitives it lays over
// each other). Multiply and difference also need the share T of the frame
// that still shows through (1 - a); the effect is drawn a second time on
// white, which gives W = P + T, exactly for any blending whose result is
// linear in the destination (alpha over, additive, ...). A quad over the
// viewport then composes: add, screen and multiply by blending (d + P,
// P (1 - d) + d, W d); difference by a small shader that reads a copy of the
// frame under the viewport and writes d' over it.
//
// Threads: main thread only, with the GL context current. GL objects are
// made on the first use and again when the viewport's size changes (never
// while the size stays).
#pragma once

#include <GL/gl.h>

#include "blend_mode.h"

namespace morux {

class BlendLayer {
public:
    BlendLayer() = default;
    ~BlendLayer();
    BlendLayer(const BlendLayer &) = delete;
    BlendLayer &operator=(const BlendLayer &) = delete;

    // Composes what draw() paints onto the framebuffer bound now, inside the
    // current viewport, in mode (not AlphaOver). draw runs once, or twice for
    // multiply and difference; each time with GL_BLEND on, alpha-over blending
    // and a clear depth buffer. When the layer cannot be made (no framebuffer
    // objects) draw runs once directly, as alpha over, and false is returned.
    template <class Draw>
    bool compose(BlendMode mode, Draw draw)
    {
        if (!begin()) {
            draw();
            return false;
        }
        drawInto(kPremultiplied);
        draw();
        if (blendModeNeedsCoverage(mode)) {
            drawInto(kOnWhite);
            draw();
        }
        finish(mode);
        return true;
    }

private:
    static constexpr int kPremultiplied = 0;
    static constexpr int kOnWhite = 1;

    bool begin();
    void drawInto(int layer);
    void finish(BlendMode mode);
    bool ensureSize(int width, int height);
    bool ensureProgram();
    void release();

    GLint viewport_[4] = {0, 0, 0, 0};
    GLint drawFramebuffer_ = 0;
    GLint readFramebuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
    GLuint framebuffers_[2] = {0, 0};
    GLuint layers_[2] = {0, 0};
    GLuint depth_ = 0;
    GLuint backdrop_ = 0;
    GLuint program_ = 0;
    GLint modeUniform_ = -1;
    bool failed_ = false;
};

// The blend state the host gives every effect's draw onto the frame and puts
// back after it: GL_BLEND on, src alpha / one minus src alpha, GL_FUNC_ADD.
void applyHostBlendState();

}  // namespace morux

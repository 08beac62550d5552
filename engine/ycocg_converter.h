// Scaled YCoCg in DXT5 blocks (the HAP Q picture) turned into RGBA on the GPU:
// the blocks go up compressed into a texture of their own and one pass of a
// small shader draws them, converted, into the slot's RGBA texture, once per
// new movie picture. Effects of every kind then bind and draw the slot's
// texture as any other; none needs to know the picture came as YCoCg.
//
// The conversion is FFmpeg's (texturedsp's scaled YCoCg, in integers on the
// 8-bit texel values: scale = blue / 8 + 1, Co = (red - 128) / scale and
// Cg = (green - 128) / scale truncated, Y = alpha, R = Y + Co - Cg,
// G = Y + Cg, B = Y - Co - Cg, clamped, opaque), not the float formula of the
// format's sample shader, so that a picture shown here and one FFmpeg decodes
// differ only where the driver's DXT5 decoding rounds differently.
//
// Threads: main thread only, with the GL context current; one converter for
// the process's one context, made on first use and kept to the end.
#pragma once

#include <GL/gl.h>

namespace morux {

class YCoCgConverter {
public:
    // The converter, made on the first call; null (then and ever after) when
    // the driver lacks S3TC textures, framebuffer objects or GLSL 1.20.
    static YCoCgConverter *shared();

    // Draws the width x height DXT5 texture blocks, converted, over the whole
    // RGBA texture target of the same size. The framebuffer, program, viewport,
    // texture binding and capabilities it changes are restored; false when the
    // target cannot be drawn into.
    bool convert(GLuint blocks, GLuint target, int width, int height);

private:
    YCoCgConverter() = default;
    bool make();

    GLuint program_ = 0;
    GLuint framebuffer_ = 0;
};

}  // namespace morux

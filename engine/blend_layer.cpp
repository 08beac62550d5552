// Builds BlendLayer's offscreen path. begin records the viewport and framebuffer bindings, then
// makes the shader once and the layers at the viewport's size; drawInto clears one layer before
// each draw of the effect; finish composes the layers onto the saved framebuffer. Each piece of GL
// state it changes is put back afterwards: active unit, bound textures, program, framebuffer
// bindings and pushed attributes. A failure to build the program or the layers sets failed_, and
// the effect is then drawn directly.
#define GL_GLEXT_PROTOTYPES 1
#include "blend_layer.h"

#include <GL/glext.h>

#include <cstdio>

#include "gl_program.h"

namespace morux {

namespace {

// Units above 0, which holds the track's picture for the effect.
constexpr GLenum kLayerUnit = GL_TEXTURE1;
// The sampler uniforms are pointed at these unit numbers once, in ensureProgram.
constexpr GLenum kOnWhiteUnit = GL_TEXTURE2;
constexpr GLenum kBackdropUnit = GL_TEXTURE3;

// p: the drawing premultiplied (a c); w: the drawing on white (a c + 1 - a);
// d: the frame. Add, screen and multiply are finished by the blending the
// host sets (so they need no copy of the frame): add d + p, screen
// p (1 - d) + d, multiply w d. Difference needs the frame in the shader:
// d (1 - a) + |a c - a d| with 1 - a = w - p.
const char *const kFragmentShader = R"(#version 120
uniform sampler2D premultiplied;
uniform sampler2D onWhite;
uniform sampler2D backdrop;
uniform int mode;
varying vec2 place;
void main()
{
    vec3 p = texture2D(premultiplied, place).rgb;
    vec3 w = texture2D(onWhite, place).rgb;
    if (mode == 3) {
        gl_FragColor = vec4(w, 1.0);
    } else if (mode == 4) {
        vec3 d = texture2D(backdrop, place).rgb;
        vec3 t = clamp(w - p, 0.0, 1.0);
        gl_FragColor = vec4(clamp(d * t + abs(p - (1.0 - t) * d), 0.0, 1.0), 1.0);
    } else {
        gl_FragColor = vec4(p, 1.0);
    }
}
)";

// The blending that finishes each mode from the shader's colour s over d.
void setCompositionBlending(BlendMode mode)
{
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    switch (mode) {
    // s + d with s = P gives d + P.
    case BlendMode::Add: glBlendFunc(GL_ONE, GL_ONE); break;
    // s (1 - d) + d gives screen.
    case BlendMode::Screen: glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ONE); break;
    // 0 + s d with s = W gives W d.
    case BlendMode::Multiply: glBlendFunc(GL_ZERO, GL_SRC_COLOR); break;
    case BlendMode::Difference:
    // Difference computes the whole result in the shader, so nothing is blended.
    case BlendMode::AlphaOver: glDisable(GL_BLEND); break;
    }
}

// Allocates storage only (null data); nearest filtering and edge clamping keep each sample from
// mixing neighbouring pixels or wrapping at the borders.
void makeTexture(GLuint texture, GLint format, int width, int height)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

}  // namespace

// drawInto calls this, so the effect draws into a layer under the same state it finds on the
// frame.
void applyHostBlendState()
{
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

BlendLayer::~BlendLayer()
{
    release();
    // The program does not depend on the size, so release keeps it and only the destructor deletes
    // it.
    if (program_ != 0) glDeleteProgram(program_);
}

void BlendLayer::release()
{
    // Both names of each pair are made together in ensureSize, so checking the first is enough.
    if (framebuffers_[0] != 0) glDeleteFramebuffers(2, framebuffers_);
    if (layers_[0] != 0) glDeleteTextures(2, layers_);
    if (backdrop_ != 0) glDeleteTextures(1, &backdrop_);
    if (depth_ != 0) glDeleteRenderbuffers(1, &depth_);
    // Zeroing makes release safe to repeat, and the zero width forces the next ensureSize to
    // rebuild.
    framebuffers_[0] = framebuffers_[1] = layers_[0] = layers_[1] = backdrop_ = depth_ = 0;
    width_ = height_ = 0;
}

bool BlendLayer::ensureProgram()
{
    if (program_ != 0) return true;
    const GLuint program = linkProgram(kViewportQuadVertexShader, kFragmentShader, "the blend mode shader");
    if (program == 0) return false;
    // glUniform1i sets the program in use, so the previous program is saved and restored.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    // Samplers take the unit's index, so GL_TEXTURE1 gives 1.
    glUniform1i(glGetUniformLocation(program, "premultiplied"), static_cast<GLint>(kLayerUnit - GL_TEXTURE0));
    glUniform1i(glGetUniformLocation(program, "onWhite"), static_cast<GLint>(kOnWhiteUnit - GL_TEXTURE0));
    glUniform1i(glGetUniformLocation(program, "backdrop"), static_cast<GLint>(kBackdropUnit - GL_TEXTURE0));
    modeUniform_ = glGetUniformLocation(program, "mode");
    glUseProgram(static_cast<GLuint>(previous));
    program_ = program;
    return true;
}

// 16 bits a channel, so that P and T keep the precision the composition
// needs (the difference of two 8-bit layers would lose a step).
bool BlendLayer::ensureSize(int width, int height)
{
    if (width == width_ && height == height_ && framebuffers_[0] != 0) return true;
    release();
    // makeTexture binds on the active unit; the unit and its binding are saved here and restored
    // after.
    GLint activeTexture = GL_TEXTURE0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glActiveTexture(kLayerUnit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(2, layers_);
    glGenTextures(1, &backdrop_);
    glGenRenderbuffers(1, &depth_);
    glGenFramebuffers(2, framebuffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // One depth buffer serves both framebuffers, because drawInto clears it before each pass.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    makeTexture(backdrop_, GL_RGBA8, width, height);
    bool complete = true;
    for (int i = 0; i < 2; ++i) {
        makeTexture(layers_[i], GL_RGBA16, width, height);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers_[i]);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layers_[i], 0);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        complete = complete && glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // Rebinds the frame that begin read before calling this.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer_));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glActiveTexture(static_cast<GLenum>(activeTexture));
    // begin turns this false into failed_, so the build is not tried again.
    if (!complete) {
        std::fprintf(stderr, "morux: no offscreen layer for blend modes; tracks blend as alpha over\n");
        release();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

bool BlendLayer::begin()
{
    if (failed_) return false;
    glGetIntegerv(GL_VIEWPORT, viewport_);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer_);
    // An empty viewport returns without setting failed_, so a later frame with a real viewport can
    // still build the layers.
    if (viewport_[2] <= 0 || viewport_[3] <= 0) return false;
    if (!ensureProgram() || !ensureSize(viewport_[2], viewport_[3])) {
        failed_ = true;
        return false;
    }
    // Saves the clear colour, depth mask, viewport and enables that drawInto and the effect
    // change; finish pops them.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_VIEWPORT_BIT | GL_ENABLE_BIT);
    return true;
}

void BlendLayer::drawInto(int layer)
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers_[layer]);
    glViewport(0, 0, width_, height_);
    // Clearing the second layer to white gives W = P + T; both clears leave alpha at 0.
    const float shade = layer == kOnWhite ? 1.0f : 0.0f;
    glClearColor(shade, shade, shade, 0.0f);
    // glClear honours the depth mask, so it must be on for the depth buffer to be cleared.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    applyHostBlendState();
}

void BlendLayer::finish(BlendMode mode)
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer_));
    // The frame is also the read framebuffer for the copy below; the saved read binding is put
    // back afterwards.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer_));
    glPopAttrib();  // viewport, clear colour, depth and enables as the effect found them
    // A second push lets finish's own blend, depth and colour-mask changes be undone at the end.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT);

    GLint activeTexture = GL_TEXTURE0, program = 0;
    GLint bound[3] = {0, 0, 0};
    const GLenum units[3] = {kLayerUnit, kOnWhiteUnit, kBackdropUnit};
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(units[i]);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound[i]);
    }
    if (mode == BlendMode::Difference) {
        glActiveTexture(kBackdropUnit);
        glBindTexture(GL_TEXTURE_2D, backdrop_);
        // Copies the frame from the viewport's corner into the backdrop at 0,0, so it lines up
        // texel for texel with the layers.
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, viewport_[0], viewport_[1], width_, height_);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer_));
    glActiveTexture(kLayerUnit);
    glBindTexture(GL_TEXTURE_2D, layers_[kPremultiplied]);
    glActiveTexture(kOnWhiteUnit);
    // Without a drawing on white (add, screen), the shader does not read it.
    glBindTexture(GL_TEXTURE_2D, layers_[blendModeNeedsCoverage(mode) ? kOnWhite : kPremultiplied]);

    setCompositionBlending(mode);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // Alpha writes are off, so the frame keeps the alpha it had.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glUseProgram(program_);
    // The shader branches on the mode's integer value.
    glUniform1i(modeUniform_, static_cast<GLint>(mode));
    drawViewportQuad();

    glUseProgram(static_cast<GLuint>(program));
    // Restores the binding that each of the three units had before finish.
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(units[i]);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound[i]));
    }
    glActiveTexture(static_cast<GLenum>(activeTexture));
    glPopAttrib();
}

}  // namespace morux

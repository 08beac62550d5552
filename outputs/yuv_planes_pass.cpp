#define GL_GLEXT_PROTOTYPES 1
#include "yuv_planes_pass.h"

#include "gl_program.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace morux {

namespace {

const char *const kVertexShader = R"(#version 130
void main()
{
    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
}
)";

// One plane a quad: the viewport covers the plane, origin is its corner in
// the target, and each fragment writes four neighbouring codes of its row
// (red first), so a quarter of the fragments do the work and the target's
// RGBA bytes are the plane's bytes in order. A program of its own for luma
// and for chroma: a software renderer runs both sides of a branch. Codes are
// rounded here, so the conversion to bytes only has to keep k / 255 as k.
const char *const kShared = R"(#version 130
uniform sampler2D picture;  // the block, rows bottom-up, linear filtering
uniform vec2 size;          // the block's width and height in pixels
uniform ivec2 origin;
uniform vec3 matrixRow;     // BT.601 at limited range for colours in 0..1:
uniform float offset;       // the matrix row times 219 (luma) or 224 (chroma)

// The colour at (x, y) in pixels, y counted from the top edge down.
vec3 at(float x, float y)
{
    return texture2D(picture, vec2(x, size.y - y) / size).rgb;
}
)";

const char *const kLumaMain = R"(
void main()
{
    vec2 texel = floor(gl_FragCoord.xy) - vec2(origin);
    float x = 4.0 * texel.x + 0.5, y = texel.y + 0.5;
    vec4 codes = offset + vec4(dot(matrixRow, at(x, y)), dot(matrixRow, at(x + 1.0, y)),
                               dot(matrixRow, at(x + 2.0, y)), dot(matrixRow, at(x + 3.0, y)));
    gl_FragColor = floor(codes + 0.5) / 255.0;
}
)";

// As swscale subsamples: the two pixels across averaged, rows 2y - 1 .. 2y + 2
// weighted 1, 3, 3, 1 (edge rows repeated), as two bilinear samples between
// the pixel pair, each a quarter of a row off the middle row pair.
const char *const kChromaMain = R"(
float chroma(float x, float y)
{
    return dot(matrixRow, at(x, y + 0.25) + at(x, y + 1.75)) * 0.5;
}

void main()
{
    vec2 texel = floor(gl_FragCoord.xy) - vec2(origin);
    float x = 8.0 * texel.x + 1.0, y = 2.0 * texel.y;
    vec4 codes = offset + vec4(chroma(x, y), chroma(x + 2.0, y), chroma(x + 4.0, y), chroma(x + 6.0, y));
    gl_FragColor = floor(codes + 0.5) / 255.0;
}
)";

}  // namespace

YuvPlanesPass::~YuvPlanesPass()
{
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    if (planes_ != 0) glDeleteTextures(1, &planes_);
    if (picture_ != 0) glDeleteTextures(1, &picture_);
    for (const Program &program : programs_)
        if (program.id != 0) glDeleteProgram(program.id);
}

bool YuvPlanesPass::ensurePrograms()
{
    if (programs_[kChroma].id != 0) return true;
    const char *mains[] = {kLumaMain, kChromaMain};
    for (int kind : {kLuma, kChroma}) {
        const GLuint id = linkProgram(kVertexShader, {kShared, mains[kind]}, "the YUV conversion shader");
        if (id == 0) break;
        Program &program = programs_[kind];
        program.size = glGetUniformLocation(id, "size");
        program.origin = glGetUniformLocation(id, "origin");
        program.matrixRow = glGetUniformLocation(id, "matrixRow");
        program.offset = glGetUniformLocation(id, "offset");
        program.id = id;
    }
    return programs_[kChroma].id != 0;
}

// The block's texture and the planes' target for width x height; the
// caller saved the bindings this changes.
bool YuvPlanesPass::ensureTarget(int width, int height)
{
    if (width == width_ && height == height_) return true;
    if (picture_ == 0) glGenTextures(1, &picture_);
    if (planes_ == 0) glGenTextures(1, &planes_);
    if (framebuffer_ == 0) glGenFramebuffers(1, &framebuffer_);
    for (const GLuint texture : {picture_, planes_}) {
        glBindTexture(GL_TEXTURE_2D, texture);
        const GLint filter = texture == picture_ ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // BGRA, the order of the window's pixels, so the copy into it needs
    // no reordering.
    glBindTexture(GL_TEXTURE_2D, picture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glBindTexture(GL_TEXTURE_2D, planes_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width / 4, height + height / 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, planes_, 0);
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "morux: no %dx%d target for the YUV conversion on this GL\n", width / 4,
                     height + height / 2);
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

bool YuvPlanesPass::usable()
{
    if (chosen_ < 0) {
        const char *forced = std::getenv("MORUX_YUV_ON_GPU");
        const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
        const bool software = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
                                           std::strstr(renderer, "swrast"));
        chosen_ = forced && *forced ? std::strcmp(forced, "0") != 0 : !software;
    }
    if (chosen_ == 1 && !failed_ && !ensurePrograms()) failed_ = true;
    return chosen_ == 1 && !failed_;
}

bool YuvPlanesPass::draw(int x, int y, int width, int height)
{
    if (failed_) return false;
    GLint previousProgram = 0, drawFramebuffer = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0);
    bool ok = ensurePrograms() && ensureTarget(width, height);
    if (ok) {
        glBindTexture(GL_TEXTURE_2D, picture_);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_ALPHA_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Luma over the first height rows, then Cb and Cr side by side; four
        // codes a texel. BT.601 at limited range.
        const int across = width / 4;
        const struct {
            int kind, x, y, width, height;
            float offset, matrixRow[3];
        } quads[] = {{kLuma, 0, 0, across, height, 16.0f, {65.481f, 128.553f, 24.966f}},
                     {kChroma, 0, height, across / 2, height / 2, 128.0f, {-37.797f, -74.203f, 112.0f}},
                     {kChroma, across / 2, height, across / 2, height / 2, 128.0f, {112.0f, -93.786f, -18.214f}}};
        for (const auto &q : quads) {
            const Program &program = programs_[q.kind];
            glUseProgram(program.id);
            glUniform2f(program.size, static_cast<float>(width), static_cast<float>(height));
            glUniform2i(program.origin, q.x, q.y);
            glUniform3fv(program.matrixRow, 1, q.matrixRow);
            glUniform1f(program.offset, q.offset);
            glViewport(q.x, q.y, q.width, q.height);
            drawViewportQuad();
        }
    } else {
        failed_ = true;
    }
    glUseProgram(static_cast<GLuint>(previousProgram));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glPopAttrib();
    return ok;
}

}  // namespace morux

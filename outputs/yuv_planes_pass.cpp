#define GL_GLEXT_PROTOTYPES 1
#include "yuv_planes_pass.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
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
// the target. Codes are rounded here, so the target's conversion to a byte
// only has to keep k / 255 as k.
const char *const kFragmentShader = R"(#version 130
uniform sampler2D picture;  // the block, rows bottom-up
uniform ivec2 size;         // the block's width and height
uniform ivec2 origin;
uniform int plane;          // 0 luma, 1 Cb, 2 Cr
// BT.601 at limited range for colours in 0..1: the matrix rows times 219
// (luma) and 224 (chroma).
const vec3 toY = vec3(65.481, 128.553, 24.966);
const vec3 toCb = vec3(-37.797, -74.203, 112.0);
const vec3 toCr = vec3(112.0, -93.786, -18.214);

// Column x of row y counted from the top; rows beyond the edges repeat it.
vec3 pixel(int x, int y)
{
    return texelFetch(picture, ivec2(x, size.y - 1 - clamp(y, 0, size.y - 1)), 0).rgb;
}

void main()
{
    ivec2 at = ivec2(gl_FragCoord.xy) - origin;
    float code;
    if (plane == 0) {
        code = 16.0 + dot(toY, pixel(at.x, at.y));
    } else {
        // As swscale subsamples: the two pixels across averaged, rows
        // 2y - 1 .. 2y + 2 weighted 1, 3, 3, 1.
        int x = 2 * at.x, y = 2 * at.y;
        vec3 rgb = pixel(x, y - 1) + pixel(x + 1, y - 1) + pixel(x, y + 2) + pixel(x + 1, y + 2) +
                   3.0 * (pixel(x, y) + pixel(x + 1, y) + pixel(x, y + 1) + pixel(x + 1, y + 1));
        code = 128.0 + dot(plane == 1 ? toCb : toCr, rgb / 16.0);
    }
    gl_FragColor = vec4(floor(code + 0.5) / 255.0, 0.0, 0.0, 1.0);
}
)";

GLuint compile(GLenum kind, const char *source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "morux: the YUV conversion shader does not compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

void drawQuad()
{
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
}

}  // namespace

YuvPlanesPass::~YuvPlanesPass()
{
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    if (planes_ != 0) glDeleteTextures(1, &planes_);
    if (picture_ != 0) glDeleteTextures(1, &picture_);
    if (program_ != 0) glDeleteProgram(program_);
}

bool YuvPlanesPass::ensureProgram()
{
    if (program_ != 0) return true;
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vertex == 0 || fragment == 0) {
        if (vertex != 0) glDeleteShader(vertex);
        if (fragment != 0) glDeleteShader(fragment);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        std::fprintf(stderr, "morux: the YUV conversion shader does not link\n");
        glDeleteProgram(program);
        return false;
    }
    sizeUniform_ = glGetUniformLocation(program, "size");
    originUniform_ = glGetUniformLocation(program, "origin");
    planeUniform_ = glGetUniformLocation(program, "plane");
    program_ = program;
    return true;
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
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, picture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, planes_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height + height / 2, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, planes_, 0);
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "morux: no %dx%d one-byte target for the YUV conversion on this GL\n", width,
                     height + height / 2);
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

bool YuvPlanesPass::usable()
{
    if (!failed_ && !ensureProgram()) failed_ = true;
    return !failed_;
}

bool YuvPlanesPass::draw(int x, int y, int width, int height)
{
    if (failed_) return false;
    GLint program = 0, drawFramebuffer = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0);
    bool ok = ensureProgram() && ensureTarget(width, height);
    if (ok) {
        glBindTexture(GL_TEXTURE_2D, picture_);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_ALPHA_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glUseProgram(program_);
        glUniform2i(sizeUniform_, width, height);
        // Luma over the first height rows, then Cb and Cr side by side.
        const struct {
            int plane, x, y, width, height;
        } quads[] = {{0, 0, 0, width, height},
                     {1, 0, height, width / 2, height / 2},
                     {2, width / 2, height, width / 2, height / 2}};
        for (const auto &q : quads) {
            glViewport(q.x, q.y, q.width, q.height);
            glUniform2i(originUniform_, q.x, q.y);
            glUniform1i(planeUniform_, q.plane);
            drawQuad();
        }
    } else {
        failed_ = true;
    }
    glUseProgram(static_cast<GLuint>(program));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glPopAttrib();
    return ok;
}

}  // namespace morux

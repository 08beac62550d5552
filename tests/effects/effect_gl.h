// GL helpers for effect pixel tests: a bound test texture, the matrix state
// an effect must leave as found, and lit-pixel counting and bounding.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "gl_context.h"

namespace morux_test {

// A 64 x 64 texture bound to GL_TEXTURE_2D with GL_REPEAT: plain white, or
// four coloured quadrants so that a turn or shift of the texture changes pixels.
inline void bindTestTexture(bool quadrants)
{
    static GLuint texture = 0;
    if (texture == 0)
        glGenTextures(1, &texture);
    std::vector<unsigned char> pixels(64 * 64 * 4, 255);
    if (quadrants) {
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                unsigned char *p = &pixels[(y * 64 + x) * 4];
                p[0] = x < 32 ? 255 : 40;
                p[1] = y < 32 ? 255 : 40;
                p[2] = (x < 32) == (y < 32) ? 255 : 40;
            }
        }
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glEnable(GL_TEXTURE_2D);
}

// The engine's state before the first track: cleared buffers, texturing on.
inline void startFrame(int width, int height)
{
    ensureGlWindow(width, height);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}

// Depth and top matrix of the three stacks, and the matrix mode.
struct MatrixState {
    GLint mode;
    GLint depths[3];
    std::array<GLfloat, 16> tops[3];

    bool operator==(const MatrixState &o) const
    {
        for (int i = 0; i < 3; ++i)
            if (depths[i] != o.depths[i] || tops[i] != o.tops[i])
                return false;
        return mode == o.mode;
    }
};

inline MatrixState captureMatrices()
{
    MatrixState state{};
    glGetIntegerv(GL_MATRIX_MODE, &state.mode);
    const GLenum depth[] = {GL_PROJECTION_STACK_DEPTH, GL_MODELVIEW_STACK_DEPTH, GL_TEXTURE_STACK_DEPTH};
    const GLenum top[] = {GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX, GL_TEXTURE_MATRIX};
    for (int i = 0; i < 3; ++i) {
        glGetIntegerv(depth[i], &state.depths[i]);
        glGetFloatv(top[i], state.tops[i].data());
    }
    return state;
}

// Puts a distinct matrix on every stack, one level deep, and leaves the given mode.
inline void setDistinctMatrices(GLenum mode)
{
    const GLenum stacks[] = {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE};
    for (int i = 0; i < 3; ++i) {
        glMatrixMode(stacks[i]);
        glLoadIdentity();
        glPushMatrix();
        glTranslatef(0.1f * (i + 1), 0.0f, 0.0f);
    }
    glMatrixMode(mode);
}

inline void popDistinctMatrices()
{
    const GLenum stacks[] = {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE};
    for (GLenum stack : stacks) {
        glMatrixMode(stack);
        glPopMatrix();
    }
    glMatrixMode(GL_MODELVIEW);
}

// Runs step (an effect's sim and draw, or its draw) once in each matrix mode,
// with a distinct matrix on every stack, and expects the stacks and the mode
// as they were and no GL error.
template <typename Step>
void expectMatricesKept(int width, int height, Step step)
{
    for (GLenum mode : {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE}) {
        SCOPED_TRACE(mode);
        startFrame(width, height);
        setDistinctMatrices(mode);
        const MatrixState before = captureMatrices();
        step();
        EXPECT_TRUE(captureMatrices() == before);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        popDistinctMatrices();
    }
}

inline bool lit(const Rgba &p)
{
    return p.r > 20 || p.g > 20 || p.b > 20;
}

inline int countLit(const std::vector<Rgba> &pixels)
{
    int count = 0;
    for (const Rgba &p : pixels)
        count += lit(p) ? 1 : 0;
    return count;
}

// The lit pixels of a frame: how many, and the box around them (min above max
// when none is lit).
struct LitArea {
    int count;
    int minX, minY, maxX, maxY;
};

inline LitArea litArea(const std::vector<Rgba> &pixels, int width, int height)
{
    LitArea area{0, width, height, -1, -1};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!lit(pixelAt(pixels, width, x, y)))
                continue;
            ++area.count;
            area.minX = std::min(area.minX, x);
            area.maxX = std::max(area.maxX, x);
            area.minY = std::min(area.minY, y);
            area.maxY = std::max(area.maxY, y);
        }
    }
    return area;
}

}  // namespace morux_test

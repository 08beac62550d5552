// The GPU's conversion to the encoder's planes against swscale's of the
// same RGBA block, on pixels read back through the pixel buffer objects.
#define GL_GLEXT_PROTOTYPES 1
#include "yuv_planes_pass.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gl_context.h"
#include "pbo_readback.h"
#include "swscale_planes.h"

namespace {

using morux::PboReadback;
using morux::YuvPlanesPass;

// Gradients, hard edges between saturated colours (where chroma subsampling
// shows), noise and the extremes black and white; rows bottom-up.
std::vector<uint8_t> testPicture(int width, int height)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    uint32_t seed = 11;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            seed = seed * 1664525u + 1013904223u;
            if (y < height / 4) {  // stripes of pure colours, one and two pixels wide
                static const uint8_t colours[][3] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 255, 255}, {0, 0, 0}};
                const uint8_t *c = colours[(x / (1 + y % 2) + y) % 5];
                p[0] = c[0], p[1] = c[1], p[2] = c[2];
            } else {
                p[0] = static_cast<uint8_t>(x * 255 / (width - 1));
                p[1] = static_cast<uint8_t>(y * 255 / (height - 1));
                p[2] = static_cast<uint8_t>(seed >> 24);
            }
            p[3] = 255;
        }
    return rgba;
}

struct Collected {
    std::vector<uint8_t> pixels;
    int pictures = 0;
};

void collect(void *context, const uint8_t *pixels, int64_t)
{
    auto *c = static_cast<Collected *>(context);
    c->pixels.assign(pixels, pixels + c->pixels.size());
    ++c->pictures;
}

TEST(YuvPlanesPass, MatchesSwscaleWithinOneCode)
{
    // An odd position, a width no multiple of 16 and a height no multiple of 4.
    const int windowWidth = 256, windowHeight = 128, x = 11, y = 7, width = 104, height = 54;
    morux_test::ensureGlWindow(windowWidth, windowHeight);
    glClearColor(0.2f, 0.9f, 0.4f, 1.0f);  // around the block: must not leak in
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<uint8_t> picture = testPicture(width, height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glWindowPos2i(x, y);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());

    GLint viewportBefore[4];
    glGetIntegerv(GL_VIEWPORT, viewportBefore);
    setenv("MORUX_YUV_ON_GPU", "1", 1);  // also on a software renderer
    YuvPlanesPass pass;
    ASSERT_TRUE(pass.usable());
    ASSERT_TRUE(pass.draw(x, y, width, height));
    GLint drawFramebuffer = -1, program = -1, viewport[4];
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(drawFramebuffer, 0) << "the window's framebuffer is bound again";
    EXPECT_EQ(program, 0);
    EXPECT_EQ(viewport[2], viewportBefore[2]);
    EXPECT_EQ(viewport[3], viewportBefore[3]);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, pass.framebuffer());
    PboReadback readback;
    Collected got;
    got.pixels.resize(static_cast<size_t>(width) * height * 3 / 2);
    readback.read(0, 0, width / 4, height * 3 / 2, 0, collect, &got);
    readback.drain(collect, &got);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    ASSERT_EQ(got.pictures, 1);

    const std::vector<uint8_t> expected = morux_test::swscalePlanes(picture.data(), width, height);
    ASSERT_EQ(expected.size(), got.pixels.size());
    // Per plane: the largest difference and how many codes differ at all.
    const size_t luma = static_cast<size_t>(width) * height;
    struct Plane {
        const char *name;
        int largest = 0;
        size_t differing = 0, count = 0;
    } planes[3] = {{"Y"}, {"Cb"}, {"Cr"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        const size_t column = i % static_cast<size_t>(width);
        Plane &plane = planes[i < luma ? 0 : column < static_cast<size_t>(width / 2) ? 1 : 2];
        const int difference = std::abs(int(got.pixels[i]) - int(expected[i]));
        plane.largest = std::max(plane.largest, difference);
        plane.differing += difference != 0;
        ++plane.count;
    }
    for (const Plane &plane : planes) {
        std::printf("%s: %zu of %zu codes differ from swscale's, by at most %d\n", plane.name, plane.differing,
                    plane.count, plane.largest);
        EXPECT_LE(plane.largest, 1) << plane.name;
        // Rounding (and the chroma samples' 8-bit filtering) differs only
        // near half codes: most codes are the same, so there is no offset.
        EXPECT_LT(plane.differing * 4, plane.count) << plane.name << ": " << plane.differing << " of " << plane.count;
    }
}

}  // namespace

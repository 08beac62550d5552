// HAP Q (scaled YCoCg in DXT5) through the real movie source into a texture
// slot: uploaded as blocks and converted on the GPU where the driver offers
// what it needs, decoded by FFmpeg on the CPU where it is not offered. The
// slot's texture is read back and compared with FFmpeg's own decode of the
// same file (the ffmpeg command, rawvideo RGBA).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixture_folder.h"
#include "gl_context.h"
#include "gl_texture.h"
#include "pixel_source.h"
#include "texture_slot.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;  // whole blocks; a 512 x 256 texture

struct Decoded {
    std::vector<uint8_t> rgba;
    std::string error;
};

// testsrc2: colour bars, gradients, text and a moving square, so that blocks
// of every kind of content and scale are compared.
Decoded makeHapQ(const std::string &movie)
{
    const std::string make = std::string(FFMPEG_EXECUTABLE) +
                             " -nostdin -v error -y -f lavfi -i testsrc2=s=320x240:r=10:d=1 -c:v hap -format hap_q '" +
                             movie + "'";
    const std::string raw = movie + ".rgba";
    const std::string decode = std::string(FFMPEG_EXECUTABLE) + " -nostdin -v error -y -i '" + movie +
                               "' -frames:v 1 -f rawvideo -pix_fmt rgba '" + raw + "'";
    if (std::system(make.c_str()) != 0) return {{}, "ffmpeg cannot write HAP Q"};
    if (std::system(decode.c_str()) != 0) return {{}, "ffmpeg cannot decode HAP Q"};
    std::ifstream in(raw, std::ios::binary);
    Decoded decoded{{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, ""};
    if (decoded.rgba.size() != static_cast<size_t>(kWidth) * kHeight * 4) decoded.error = "ffmpeg's decode has the wrong size";
    return decoded;
}

struct Difference {
    int largest = 0;
    double mean = 0.0;
};

// Over the picture's texels (the texture's rows top first, as the frame's).
Difference compare(const std::vector<uint8_t> &texels, int textureWidth, const std::vector<uint8_t> &expected)
{
    Difference d;
    long long sum = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                const int shown = morux_test::texelAt(texels, textureWidth, x, y)[c];
                const int wanted = expected[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4 + c];
                const int delta = std::abs(shown - wanted);
                d.largest = std::max(d.largest, delta);
                sum += delta;
            }
    d.mean = static_cast<double>(sum) / (3.0 * kWidth * kHeight);
    return d;
}

// offerYCoCg: whether the scaled YCoCg layout is offered (the driver's other
// layouts are offered either way); layout: what the movie must choose; the
// largest and mean difference allowed.
struct Case {
    const char *name;
    bool offerYCoCg;
    int layout;
    int largest;
    double mean;
};

class HapQUpload : public testing::TestWithParam<Case> {};

// The blocks path: FFmpeg decodes each DXT5 texel with its own integer
// interpolation (2/3 a + 1/3 b, rounded its way); the driver may round the
// interpolated endpoints differently by one step of the 8-bit value, in Co,
// Cg, the scale and Y alike. With the scale s >= 1 a step in Co or Cg moves
// R, G, B by at most 1 each, a step in Y by 1: R = Y + Co - Cg by at most 3.
// A step in blue across a multiple of 8 changes the scale itself, which moves
// Co / s by up to |Co| / (s (s + 1)) <= 64: possible in principle, rare in
// practice (none on this driver). So: no channel off by more than 8 and the
// mean under 0.5 (what a handful of rounding steps, not a wrong formula or a
// wrong block order, gives; a picture shown as YCoCg or with Co and Cg swapped
// is off by tens everywhere). The CPU path is FFmpeg's decoder in both: equal.
const Case kCases[] = {
    {"Blocks", true, MORU_PIXEL_LAYOUT_YCOCG_DXT5, 8, 0.5},
    {"Cpu", false, MORU_PIXEL_LAYOUT_RGBA, 0, 0.0},
};

TEST_P(HapQUpload, ShowsFFmpegsColours)
{
    const Case &c = GetParam();
    morux_test::ensureGlWindow();
    morux_test::FixtureFolder folder;
    const std::string movie = folder.path("halves.mov");
    const Decoded expected = makeHapQ(movie);
    ASSERT_TRUE(expected.error.empty()) << expected.error;

    uint8_t offered = morux::TextureSlot::compressedLayoutsOffered();
    if (c.offerYCoCg && !(offered & (1u << MORU_PIXEL_LAYOUT_YCOCG_DXT5)))
        GTEST_SKIP() << "this GL driver lacks S3TC, framebuffer objects or GLSL 1.20: HAP Q is decoded on the CPU";
    if (!c.offerYCoCg) offered &= static_cast<uint8_t>(~(1u << MORU_PIXEL_LAYOUT_YCOCG_DXT5));

    morux::PixelSource movies("movfeed", MOVIEFEED_PATH);
    ASSERT_TRUE(movies.load());
    movies.initialize(1);
    PixelFrame frame{};
    std::snprintf(frame.path, sizeof frame.path, "%s", movie.c_str());
    frame.slot = 7;
    frame.layoutsOffered = offered;
    ASSERT_EQ(movies.openPixelFile(&frame), 0);
    EXPECT_EQ(frame.pixelLayout, c.layout);
    movies.play(&frame);
    frame.frameTime = 0.0f;
    movies.updateFrame(&frame);

    // State the conversion must leave as it found it.
    glViewport(3, 4, 50, 60);
    glEnable(GL_BLEND);
    morux::TextureSlot slot;
    slot.attachFrame(&frame);
    slot.markDirty();
    slot.refresh();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 3);
    EXPECT_EQ(viewport[3], 60);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint framebuffer = -1, program = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_EQ(program, 0);
    glDisable(GL_BLEND);

    GLuint texture = 0;
    slot.bind();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, reinterpret_cast<GLint *>(&texture));
    const std::vector<uint8_t> texels = morux_test::readTexture(texture, frame.textureWidth, frame.textureHeight);
    const Difference d = compare(texels, frame.textureWidth, expected.rgba);
    std::printf("%s: largest difference %d, mean %.3f\n", c.name, d.largest, d.mean);
    EXPECT_LE(d.largest, c.largest);
    EXPECT_LE(d.mean, c.mean);
    // Opaque, as FFmpeg's decode.
    EXPECT_EQ(morux_test::texelAt(texels, frame.textureWidth, kWidth / 2, kHeight / 2)[3], 255);
    slot.release();
    movies.finalize(&frame);
}

INSTANTIATE_TEST_SUITE_P(Paths, HapQUpload, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

}  // namespace

// Texture slots on a real GL context: image loading through the (fake) image
// reader library into padded textures, the empty texture, and the preview quad.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gl_context.h"
#include "gl_texture.h"
#include "texture_slot.h"

namespace {

using morux::TextureSlot;
using morux_test::readTexture;
using morux_test::texelAt;

struct ImageCase {
    // The fake reader takes the picture's size and channel count from this name.
    const char *file;  // the fake reader's "WxHxC" name
    int width, height;
    int textureWidth, textureHeight;
    // smax and tmax are the picture's share of the padded texture, e.g. 100/128 = 0.78125 and
    // 60/64 = 0.9375 for 100x60.
    float smax, tmax;
    // The channel count the slot reports and passes as GL internal format.
    int internalFormat;
};

class ImageTexture : public testing::TestWithParam<ImageCase> {
protected:
    void SetUp() override { morux_test::ensureGlWindow(); }
};

TEST_P(ImageTexture, PadsToPowersOfTwoWithTheRectangleOverThePicture)
{
    const ImageCase &c = GetParam();
    // The "skins/" prefix shows the path is printed and stored exactly as passed.
    const std::string path = std::string("skins/") + c.file;
    TextureSlot slot;
    testing::internal::CaptureStdout();
    // The third argument is the path of the image reader library the slot loads to read the file.
    const bool loaded = slot.loadImage("pic", path.c_str(), FAKE_IMGDECODE_PATH);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Loading RGB file ..  " + path + "\nRGB file loaded  " + path + "\n");
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(slot.valid());
    EXPECT_STREQ(slot.name(), "pic");
    EXPECT_STREQ(slot.path(), path.c_str());
    // A freshly loaded still picture has nothing left to upload.
    EXPECT_FALSE(slot.dirty());
    EXPECT_EQ(slot.textureWidth(), c.textureWidth);
    EXPECT_EQ(slot.textureHeight(), c.textureHeight);
    // The picture starts at the texture origin; a still picture's t range is not flipped.
    EXPECT_EQ(slot.smin(), 0.0f);
    EXPECT_EQ(slot.tmin(), 0.0f);
    EXPECT_FLOAT_EQ(slot.smax(), c.smax);
    EXPECT_FLOAT_EQ(slot.tmax(), c.tmax);
    EXPECT_EQ(slot.components(), c.internalFormat);

    // Binding makes the slot's texture the GL_TEXTURE_2D that the level-0 queries read.
    slot.bind();
    GLint width = 0, height = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(width, c.textureWidth);
    EXPECT_EQ(height, c.textureHeight);
    // Legacy GL takes 3 and 4 as internal formats meaning RGB and RGBA, and the query may report
    // either the number or the enum, so both are accepted.
    const GLint legacy = c.internalFormat == 3 ? GL_RGB : GL_RGBA;
    EXPECT_TRUE(format == c.internalFormat || format == legacy) << format;

    // The picture sits at the origin; the texels beyond it repeat its edge.
    const auto texels = readTexture(slot.texture(), c.textureWidth, c.textureHeight);
    // The fake reader's pixel (x, y) has red x and green y, both masked to a byte, and blue 200.
    const uint8_t *lastOfRow0 = texelAt(texels, c.textureWidth, c.width - 1, 0);
    EXPECT_EQ(lastOfRow0[0], (c.width - 1) & 0xFF);
    EXPECT_EQ(lastOfRow0[2], 200);
    // The texture's far corner must hold the picture's last pixel. For 100x60 in 128x64, texel
    // (127, 63) repeats picture pixel (99, 59).
    const uint8_t *corner = texelAt(texels, c.textureWidth, c.textureWidth - 1, c.textureHeight - 1);
    EXPECT_EQ(corner[0], (c.width - 1) & 0xFF);
    EXPECT_EQ(corner[1], (c.height - 1) & 0xFF);
    EXPECT_EQ(corner[2], 200);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImageTexture,
                         testing::Values(ImageCase{"100x60x3.rgb", 100, 60, 128, 64, 0.78125f, 0.9375f, 3},
                                         ImageCase{"1x1x4.rgb", 1, 1, 2, 2, 0.5f, 0.5f, 4},
                                         ImageCase{"256x256x4.rgb", 256, 256, 256, 256, 1.0f, 1.0f, 4},
                                         ImageCase{"3x5x7.rgb", 3, 5, 4, 8, 0.75f, 0.625f, 4}));

// decoder is the reader library path, file the image name, and message the exact stdout expected,
// whose spelling is checked as printed.
struct LoadFailure {
    std::string decoder;
    const char *file;
    std::string message;
};

TEST(ImageTextureFailure, LeavesTheSlotWithoutTextureAndBindingDoesNothing)
{
    morux_test::ensureGlWindow();
    const LoadFailure failures[] = {
        {"/nonexistent/imgdecode.so", "8x8x4.rgb", "load library failour\n"},
        {FAKE_EFFECT_PATH, "8x8x4.rgb", "load function failour\n"},
        {FAKE_IMGDECODE_PATH, "unreadable.rgb", "Loading RGB file ..  unreadable.rgb\nRGB file loaded  unreadable.rgb\n"},
    };
    for (const LoadFailure &f : failures) {
        // Another texture is bound first, so a bind() on the failed slot can be seen to leave the
        // binding as it was.
        GLuint other = 0;
        glGenTextures(1, &other);
        glBindTexture(GL_TEXTURE_2D, other);
        TextureSlot slot;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(slot.loadImage("pic", f.file, f.decoder));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), f.message);
        EXPECT_FALSE(slot.valid());
        slot.bind();
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), other) << f.message;
        // Each case makes and deletes its own texture, so the check does not depend on the
        // previous case.
        glDeleteTextures(1, &other);
    }
}

TEST(TextureSlot, CreateEmptyMakesTheFeedbackTexture)
{
    morux_test::ensureGlWindow();
    TextureSlot slot;
    EXPECT_FALSE(slot.valid());
    // The empty texture covers its whole rectangle, so tmax is 1 and not a fraction.
    slot.createEmpty("Feedback", 512, 512, 4);
    EXPECT_TRUE(slot.valid());
    EXPECT_STREQ(slot.name(), "Feedback");
    EXPECT_EQ(slot.smin(), 0.0f);
    EXPECT_EQ(slot.tmax(), 1.0f);
    slot.bind();
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 512);
    // Creating and binding the empty texture must leave no GL error behind.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The picture, stretched over the viewport through its rectangle: screen
// pixel x shows picture column x when the viewport has the picture's size.
TEST(TextureSlot, DrawQuadShowsThePicturesRectangleAndRestoresTheMatrices)
{
    const int w = 100, h = 60;
    // A 256x256 window has room for the 100x60 viewport below.
    morux_test::ensureGlWindow(256, 256);
    TextureSlot slot;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(slot.loadImage("pic", "100x60x4.rgb", FAKE_IMGDECODE_PATH));
    // Ends the capture and discards the loader's lines.
    testing::internal::GetCapturedStdout();

    // A viewport of the picture's size maps screen pixel x onto picture column x.
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // The matrix mode is left at GL_TEXTURE, so the check below shows drawQuad restores the mode
    // it found rather than switching to a fixed one.
    glMatrixMode(GL_TEXTURE);
    GLint projectionDepth = 0, modelviewDepth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);
    slot.drawQuad();
    GLint mode = 0, projectionAfter = 0, modelviewAfter = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionAfter);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewAfter);
    // Puts back the usual mode only after the values were read.
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(mode, GL_TEXTURE);
    EXPECT_EQ(projectionAfter, projectionDepth);
    EXPECT_EQ(modelviewAfter, modelviewDepth);

    // The whole 256x256 buffer is read, so pixelAt takes 256 as the row width.
    const auto pixels = morux_test::readBackBuffer(256, 256);
    // Corners and middles of the picture's rectangle; the tolerance of 1 allows for sampling and
    // rounding.
    for (int y : {0, 29, 59})
        for (int x : {0, 50, 99}) {
            const morux_test::Rgba p = morux_test::pixelAt(pixels, 256, x, y);
            EXPECT_NEAR(p.r, x, 1) << x << "," << y;
            EXPECT_NEAR(p.g, y, 1) << x << "," << y;
            EXPECT_NEAR(p.b, 200, 1);
        }
}

// A pixel source's picture that does not cover its power-of-two texture: the
// texels outside its rectangle show it mirrored at its edges, for a still
// picture once and for a moving one at every refresh; a picture that covers
// its texture is uploaded byte for byte as before.
struct PaddingCase {
    // Also the test-name suffix.
    const char *what;
    int width, height, textureWidth, textureHeight;
    bool textureSizedBuffer;  // the buffer has the texture's size (as imagefeed's)
    bool dynamic;             // a movie: rows top first, refreshed
};

class PaddedFrame : public testing::TestWithParam<PaddingCase> {
protected:
    void SetUp() override { morux_test::ensureGlWindow(); }

    // Picture pixel (x, y) of the given shade: (x, y, shade, 200 + x).
    void paint(int shade)
    {
        // Only the picture's pixels are written; the rest of buffer_ stays as describe zeroed it.
        // The stride is the texture's width for a texture-sized buffer and the picture's own width
        // otherwise. Alpha 200+x stays below 256 for every case here.
        const PaddingCase &c = GetParam();
        const int rowPixels = c.textureSizedBuffer ? c.textureWidth : c.width;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // Requires describe to have run first, since it sizes buffer_.
                uint8_t *p = &buffer_[static_cast<size_t>((y * rowPixels + x) * 4)];
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = static_cast<uint8_t>(shade);
                p[3] = static_cast<uint8_t>(200 + x);
            }
    }

    // buffer_ is always texture-sized and zeroed, whatever imageWidth says. For 5x3 in 8x4, s =
    // 0.625 and t = 0.75, and a movie gets tmin = t and tmax = 0, a rectangle flipped for rows
    // stored top first.
    PixelFrame describe()
    {
        const PaddingCase &c = GetParam();
        buffer_.assign(static_cast<size_t>(c.textureWidth * c.textureHeight * 4), 0);
        PixelFrame frame{};
        // snprintf is bounded by the name array's size and always ends it with a terminator.
        std::snprintf(frame.name, sizeof frame.name, "picture");
        frame.dynamic = c.dynamic ? 1 : 0;
        // The frame points into buffer_, so a later paint changes what the next refresh uploads
        // without a new frame.
        frame.pixels = buffer_.data();
        frame.textureWidth = c.textureWidth;
        frame.textureHeight = c.textureHeight;
        frame.components = 4;
        frame.imageWidth = c.textureSizedBuffer ? c.textureWidth : c.width;
        frame.imageHeight = c.textureSizedBuffer ? c.textureHeight : c.height;
        const float s = static_cast<float>(c.width) / c.textureWidth;
        const float t = static_cast<float>(c.height) / c.textureHeight;
        frame.smin = 0.0f;
        frame.smax = s;
        frame.tmin = c.dynamic ? t : 0.0f;
        frame.tmax = c.dynamic ? 0.0f : t;
        return frame;
    }

    // Every texel is the picture's pixel at the texel's place reflected at
    // the picture's far edges.
    void expectMirroredPicture(const TextureSlot &slot, int shade)
    {
        const PaddingCase &c = GetParam();
        const auto texels = readTexture(slot.texture(), c.textureWidth, c.textureHeight);
        int wrong = 0;
        for (int y = 0; y < c.textureHeight; ++y)
            for (int x = 0; x < c.textureWidth; ++x) {
                // One reflection past the far edge: for width 5 in 8, texels 5, 6 and 7 show
                // columns 4, 3 and 2. Every case keeps the texture within twice the picture, so
                // one reflection is enough.
                const int px = x < c.width ? x : 2 * c.width - 1 - x;
                const int py = y < c.height ? y : 2 * c.height - 1 - y;
                const uint8_t *t = texelAt(texels, c.textureWidth, x, y);
                const bool right = t[0] == px && t[1] == py && t[2] == shade && t[3] == 200 + px;
                // Every wrong texel is counted, but only the first five are reported.
                if (!right && wrong++ < 5) ADD_FAILURE() << "texel " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Must stay alive while the slot may read the frame.
    std::vector<uint8_t> buffer_;
};

TEST_P(PaddedFrame, PaddingShowsThePictureMirrored)
{
    const PaddingCase &c = GetParam();
    PixelFrame frame = describe();
    paint(7);
    TextureSlot slot;
    // A still picture is uploaded at attach without a refresh; a movie is uploaded only on refresh
    // after markDirty.
    slot.attachFrame(&frame);
    if (c.dynamic) {
        slot.markDirty();
        slot.refresh();
    }
    expectMirroredPicture(slot, 7);
    // Stills end here; movies go on to show the padding is redone for each new picture.
    if (!c.dynamic) return;
    // The next picture of the movie: its padding follows it.
    paint(99);
    slot.markDirty();
    slot.refresh();
    expectMirroredPicture(slot, 99);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PaddedFrame,
    testing::Values(PaddingCase{"StillInATextureSizedBuffer", 5, 3, 8, 4, true, false},
                    PaddingCase{"StillInItsOwnSizeBuffer", 5, 3, 8, 4, false, false},
                    PaddingCase{"SmallStill17x9", 17, 9, 32, 16, true, false},
                    PaddingCase{"OneColumnStill", 1, 3, 1, 4, true, false},
                    PaddingCase{"MovieTopDown", 5, 3, 8, 4, false, true},
                    PaddingCase{"WideMovie", 40, 9, 64, 16, false, true}),
    [](const testing::TestParamInfo<PaddingCase> &param) { return std::string(param.param.what); });

TEST(PaddedFrame, APictureThatCoversItsTextureIsUploadedAsItIs)
{
    morux_test::ensureGlWindow();
    for (const bool dynamic : {false, true}) {
        // An 8x4 RGBA buffer with a wrapping byte pattern, so any reordered or changed byte shows.
        std::vector<uint8_t> buffer(8 * 4 * 4);
        for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 7 + 3);
        PixelFrame frame{};
        frame.dynamic = dynamic ? 1 : 0;
        frame.pixels = buffer.data();
        frame.textureWidth = frame.imageWidth = 8;
        frame.textureHeight = frame.imageHeight = 4;
        frame.components = 4;
        frame.smax = 1.0f;
        // The movie's rectangle is flipped, yet the upload must still equal the buffer byte for
        // byte.
        frame.tmin = dynamic ? 1.0f : 0.0f;
        frame.tmax = dynamic ? 0.0f : 1.0f;
        TextureSlot slot;
        slot.attachFrame(&frame);
        slot.markDirty();
        // markDirty and refresh are called for the still as well, and the bytes must still come
        // out unchanged.
        slot.refresh();
        EXPECT_EQ(readTexture(slot.texture(), 8, 4), buffer) << (dynamic ? "movie" : "still");
    }
}

}  // namespace

// The padded staging copy of an image texture and the internal format rule.
#include <gtest/gtest.h>

#include <vector>

#include "image_texture.h"
#include "texture_staging.h"

namespace {

std::vector<uint8_t> picture(int width, int height)
{
    // A tightly packed RGBA picture with pixel (x, y) = (x, y, 9, 255), rows from y=0.
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = &pixels[static_cast<size_t>((y * width + x) * 4)];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 9;
            p[3] = 255;
        }
    return pixels;
}

const uint8_t *texel(const std::vector<uint8_t> &staging, int textureWidth, int x, int y)
{
    // Rows in the staging copy are textureWidth texels long.
    return &staging[static_cast<size_t>((y * textureWidth + x) * 4)];
}

TEST(PadPicture, CopiesRowsAndRepeatsTheEdges)
{
    const int w = 5, h = 3, tw = 8, th = 4;
    const std::vector<uint8_t> source = picture(w, h);
    // 0xAB fill shows that every staging byte gets written.
    std::vector<uint8_t> staging(static_cast<size_t>(tw * th * 4), 0xAB);
    morux::padPicture(source.data(), w, h, staging.data(), tw, th);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            const uint8_t *t = texel(staging, tw, x, y);
            // Texels past the picture repeat its last column and row. For 5x3 in 8x4, texel (7, 3)
            // holds pixel (4, 2).
            const int sx = x < w ? x : w - 1;
            const int sy = y < h ? y : h - 1;
            EXPECT_EQ(t[0], sx) << x << "," << y;
            EXPECT_EQ(t[1], sy) << x << "," << y;
            EXPECT_EQ(t[2], 9);
            EXPECT_EQ(t[3], 255);
        }
}

TEST(PadPicture, APictureThatFillsItsTextureIsCopiedUnchanged)
{
    const std::vector<uint8_t> source = picture(4, 2);
    std::vector<uint8_t> staging(source.size());
    morux::padPicture(source.data(), 4, 2, staging.data(), 4, 2);
    EXPECT_EQ(staging, source);
}

TEST(PadPicture, OnePixelFillsTheWholeTexture)
{
    const std::vector<uint8_t> source = {10, 20, 30, 40};
    std::vector<uint8_t> staging(2 * 2 * 4);
    morux::padPicture(source.data(), 1, 1, staging.data(), 2, 2);
    // A 1x1 picture in a 2x2 texture fills all four texels with that one pixel.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::vector<uint8_t>(staging.begin() + i * 4, staging.begin() + i * 4 + 4), source);
}

TEST(InternalFormat, ChannelCountsOutsideOneToFourBecomeFour)
{
    // Counts 1 to 4 are kept, and 5, 0 and -1 each give 4.
    const int counts[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {0, 4}, {-1, 4}};
    for (const auto &c : counts) EXPECT_EQ(morux::internalFormatFor(c[0]), c[1]) << c[0];
}

struct MirrorCase {
    // The picture spans texels begin to end-1 of size; texels lists the picture texel each place
    // shows.
    int begin, end, size;
    std::vector<int> texels;
};

TEST(MirroredTexels, InsideThePictureItselfOutsideReflectedBackIntoIt)
{
    // For {0, 5, 8}, texels 5 to 7 reflect to 4, 3, 2. For {2, 4, 10}, the pattern repeats with
    // period 4, twice the span. An empty span {0, 0, 3} gives all 0.
    const MirrorCase cases[] = {
        {0, 5, 8, {0, 1, 2, 3, 4, 4, 3, 2}},
        {0, 1, 2, {0, 0}},
        {0, 3, 3, {0, 1, 2}},
        // A picture not at the origin is reflected on both sides, period by period.
        {2, 4, 10, {3, 2, 2, 3, 3, 2, 2, 3, 3, 2}},
        {0, 0, 3, {0, 0, 0}},
    };
    for (const MirrorCase &c : cases)
        EXPECT_EQ(morux::mirroredTexels(c.begin, c.end, c.size), c.texels) << c.begin << ".." << c.end;
}

struct TexelsCase {
    const char *what;
    int textureWidth, textureHeight, imageWidth, imageHeight;
    float smin, tmin, smax, tmax;
    // expected holds x0, y0, x1, y1 in texels.
    morux::PictureTexels expected;
};

TEST(PictureTexels, TheRectangleInTexelsClippedToTheBuffer)
{
    // Coordinates times texture size, clipped to the buffer: 0.78125 x 128 = 100 and 0.9375 x 64 =
    // 60. The movie's t range, from 0.703125 to 0 in 1024, gives rows 0 to 720 either way round.
    // 1.0 x 8 is clipped to the 5-wide buffer.
    const TexelsCase cases[] = {
        {"texture-sized buffer", 128, 64, 128, 64, 0.0f, 0.0f, 0.78125f, 0.9375f, {0, 0, 100, 60}},
        {"top-down movie", 2048, 1024, 1280, 720, 0.0f, 0.703125f, 0.625f, 0.0f, {0, 0, 1280, 720}},
        {"power of two", 256, 128, 256, 128, 0.0f, 0.0f, 1.0f, 1.0f, {0, 0, 256, 128}},
        {"rectangle beyond the buffer", 8, 4, 5, 3, 0.0f, 0.0f, 1.0f, 1.0f, {0, 0, 5, 3}},
        {"no picture", 1, 1, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, {0, 0, 0, 0}},
    };
    for (const TexelsCase &c : cases) {
        const morux::PictureTexels t = morux::pictureTexels(c.textureWidth, c.textureHeight, c.imageWidth,
                                                            c.imageHeight, c.smin, c.tmin, c.smax, c.tmax);
        EXPECT_EQ(std::vector<int>({t.x0, t.y0, t.x1, t.y1}),
                  std::vector<int>({c.expected.x0, c.expected.y0, c.expected.x1, c.expected.y1}))
            << c.what;
    }
    // A flipped t range over the whole 4x4 texture still covers it.
    EXPECT_TRUE(morux::pictureTexels(4, 4, 4, 4, 0, 1, 1, 0).covers(4, 4));
    // A zero-sized buffer gives an empty rectangle.
    EXPECT_TRUE(morux::pictureTexels(1, 1, 0, 0, 0, 0, 0, 0).empty());
}

}  // namespace

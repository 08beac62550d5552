#include "texture_staging.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morux {

PictureTexels pictureTexels(int textureWidth, int textureHeight, int imageWidth, int imageHeight, float smin,
                            float tmin, float smax, float tmax)
{
    const auto texel = [](float coordinate, int size) {
        return static_cast<int>(std::lround(static_cast<double>(coordinate) * size));
    };
    PictureTexels texels;
    texels.x0 = std::clamp(texel(std::min(smin, smax), textureWidth), 0, imageWidth);
    texels.x1 = std::clamp(texel(std::max(smin, smax), textureWidth), 0, imageWidth);
    texels.y0 = std::clamp(texel(std::min(tmin, tmax), textureHeight), 0, imageHeight);
    texels.y1 = std::clamp(texel(std::max(tmin, tmax), textureHeight), 0, imageHeight);
    return texels;
}

std::vector<int> mirroredTexels(int begin, int end, int size)
{
    std::vector<int> texels(static_cast<size_t>(std::max(size, 0)));
    const int extent = end - begin;
    if (extent <= 0) return texels;
    for (int i = 0; i < size; ++i) {
        // The place in a period of the picture and its mirror image.
        int phase = (i - begin) % (2 * extent);
        if (phase < 0) phase += 2 * extent;
        texels[static_cast<size_t>(i)] = begin + (phase < extent ? phase : 2 * extent - 1 - phase);
    }
    return texels;
}

namespace {

// Writes count pixels into out, from the pixel at last back to the one count -
// 1 before it: a row's mirror image. Four pixels a step where SSE2 is there
// (every x86-64), a movie's padding being refreshed in every frame.
void copyReversed(const uint8_t *last, uint8_t *out, int count)
{
    constexpr std::ptrdiff_t kPixel = 4;
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(last - (i + 3) * kPixel));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i * kPixel), _mm_shuffle_epi32(four, 0x1B));
    }
#endif
    for (; i < count; ++i) std::memcpy(out + i * kPixel, last - i * kPixel, kPixel);
}

}  // namespace

void copyMirroredBlock(const uint8_t *picture, int rowPixels, const std::vector<int> &columns,
                       const std::vector<int> &rows, int x, int y, int width, int height, uint8_t *out)
{
    constexpr size_t kPixel = 4;
    if (width <= 0) return;
    const int *column = columns.data() + x;
    // A mirror map steps by -1, 0 or +1, so columns whose ends lie width - 1
    // apart run straight on or straight back: the blocks next to a picture at
    // the origin. Those rows are copied as runs; any other block texel by texel.
    const int span = column[width - 1] - column[0];
    const bool ascending = span == width - 1;
    const bool descending = span == 1 - width;
    for (int j = 0; j < height; ++j, out += static_cast<size_t>(width) * kPixel) {
        const uint8_t *row = picture + static_cast<size_t>(rows[static_cast<size_t>(y + j)]) * rowPixels * kPixel;
        if (ascending) {
            std::memcpy(out, row + column[0] * kPixel, static_cast<size_t>(width) * kPixel);
        } else if (descending) {
            copyReversed(row + column[0] * kPixel, out, width);
        } else {
            for (int i = 0; i < width; ++i) std::memcpy(out + i * kPixel, row + column[i] * kPixel, kPixel);
        }
    }
}

}  // namespace morux

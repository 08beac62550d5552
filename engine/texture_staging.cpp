#include "texture_staging.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morux {

void padPicture(const uint8_t *picture, int width, int height, uint8_t *staging, int textureWidth,
                int textureHeight)
{
    constexpr size_t kPixel = 4;
    const size_t pictureRow = static_cast<size_t>(width) * kPixel;
    const size_t stagingRow = static_cast<size_t>(textureWidth) * kPixel;
    for (int y = 0; y < height; ++y) {
        uint8_t *row = staging + static_cast<size_t>(y) * stagingRow;
        std::memcpy(row, picture + static_cast<size_t>(y) * pictureRow, pictureRow);
        for (int x = width; x < textureWidth; ++x)
            std::memcpy(row + static_cast<size_t>(x) * kPixel, row + pictureRow - kPixel, kPixel);
    }
    const uint8_t *top = staging + static_cast<size_t>(height - 1) * stagingRow;
    for (int y = height; y < textureHeight; ++y)
        std::memcpy(staging + static_cast<size_t>(y) * stagingRow, top, stagingRow);
}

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

void copyMirroredBlock(const uint8_t *picture, int rowPixels, const std::vector<int> &columns,
                       const std::vector<int> &rows, int x, int y, int width, int height, uint8_t *out)
{
    constexpr size_t kPixel = 4;
    for (int j = 0; j < height; ++j) {
        const uint8_t *row = picture + static_cast<size_t>(rows[static_cast<size_t>(y + j)]) * rowPixels * kPixel;
        const int *column = columns.data() + x;
        for (int i = 0; i < width; ++i, out += kPixel) std::memcpy(out, row + column[i] * kPixel, kPixel);
    }
}

int internalFormatFor(int components) { return components >= 1 && components <= 4 ? components : 4; }

}  // namespace morux

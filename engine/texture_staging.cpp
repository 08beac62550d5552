#include "texture_staging.h"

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

int internalFormatFor(int components) { return components >= 1 && components <= 4 ? components : 4; }

}  // namespace morux

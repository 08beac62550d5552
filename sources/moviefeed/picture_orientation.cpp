#include "picture_orientation.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace morux {

PictureOrientation orientationOfDisplayMatrix(const int32_t *matrix)
{
    PictureOrientation orientation;
    if (!matrix) return orientation;
    const int64_t a = matrix[0], b = matrix[1], c = matrix[3], d = matrix[4];
    // The displayed picture is (a c; b d) times the decoded one; that matrix
    // is orthogonal, so the decoded pixel of a displayed one comes from its
    // transpose: sx = a x + b y, sy = c x + d y (about the centres).
    if (std::llabs(a) + std::llabs(d) >= std::llabs(b) + std::llabs(c)) {
        orientation.mirrorX = a < 0;
        orientation.mirrorY = d < 0;
    } else {
        orientation.transpose = true;
        orientation.mirrorX = b < 0;
        orientation.mirrorY = c < 0;
    }
    return orientation;
}

void orientPicture(const uint8_t *picture, int width, int height, PictureOrientation orientation, uint8_t *target)
{
    const int displayedWidth = orientation.displayedWidth(width, height);
    const int displayedHeight = orientation.displayedHeight(width, height);
    // The decoded pixel of the displayed (0, 0), and the steps (in pixels) to
    // the decoded pixel of the next displayed column and row.
    const std::ptrdiff_t column = orientation.mirrorX ? -1 : 1;
    const std::ptrdiff_t row = orientation.mirrorY ? -static_cast<std::ptrdiff_t>(width) : width;
    const std::ptrdiff_t first = (orientation.mirrorX ? width - 1 : 0) +
                            (orientation.mirrorY ? static_cast<std::ptrdiff_t>(height - 1) * width : 0);
    const std::ptrdiff_t stepX = orientation.transpose ? row : column;
    const std::ptrdiff_t stepY = orientation.transpose ? column : row;
    uint8_t *to = target;
    for (int y = 0; y < displayedHeight; ++y) {
        std::ptrdiff_t from = first + y * stepY;
        for (int x = 0; x < displayedWidth; ++x, from += stepX, to += 4) std::memcpy(to, picture + 4 * from, 4);
    }
}

}  // namespace morux

#include "rgba_to_yuv.h"

#include <cstddef>

#include <libyuv/convert.h>

namespace morux {

void rgbaBottomUpToYuv420p(const uint8_t *rgba, int width, int height, uint8_t *y, int yStride, uint8_t *cb,
                           int cbStride, uint8_t *cr, int crStride)
{
    // libyuv's "ABGR" is RGBA in memory. A negative height reads the rows
    // from the last up, turning the picture upright in the same pass.
    libyuv::ABGRToI420(rgba, width * 4, y, yStride, cb, cbStride, cr, crStride, width, -height);
}

void rgbaBottomUpToPlanes(const uint8_t *rgba, int width, int height, uint8_t *planes)
{
    uint8_t *chroma = planes + static_cast<size_t>(width) * static_cast<size_t>(height);
    rgbaBottomUpToYuv420p(rgba, width, height, planes, width, chroma, width, chroma + width / 2, width);
}

}  // namespace morux

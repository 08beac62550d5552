/*
 * Converts a bottom-up RGBA picture to upright yuv420p with swscale, packing Cb and Cr into shared
 * rows.
 */
#include "swscale_planes.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace morux_test {

std::vector<uint8_t> swscalePlanes(const uint8_t *rgbaBottomUp, int width, int height)
{
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Luma plus two quarter planes: 98 x 54 gives 5292 + 2646 bytes.
    std::vector<uint8_t> planes(pixels + pixels / 2);
    SwsContext *scaler = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                                        SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    if (!scaler) return {};
    const int stride = width * 4;
    // Starting at the last row with a negative stride reads the rows top-down.
    const uint8_t *source[1] = {rgbaBottomUp + static_cast<size_t>(height - 1) * static_cast<size_t>(stride)};
    const int sourceStride[1] = {-stride};
    // Cb and Cr rows side by side in rows of width bytes.
    uint8_t *target[3] = {planes.data(), planes.data() + pixels, planes.data() + pixels + width / 2};
    // A stride of width bytes puts each Cr half-row right after its Cb half-row.
    const int targetStride[3] = {width, width, width};
    sws_scale(scaler, source, sourceStride, 0, height, target, targetStride);
    sws_freeContext(scaler);
    return planes;
}

}  // namespace morux_test

/*
 * Prepares the picture a frei0r filter reads. workingSizeFor() picks a frame size no larger than
 * the viewport, apart from an eight-pixel minimum. samplePicture() copies the source texture
 * region into a packed 32-bit frame of that size by nearest-texel lookup. directInput() hands out
 * the source pixels themselves when they already form such a frame.
 */
#include "frei0r_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morux::frei0r {

namespace {

// Rounds down to a multiple of 8 but never below 8, so 1083 gives 1080 and 5 gives 8.
int roundDownTo8(int side) { return std::max(8, side / 8 * 8); }

inline uint32_t pack(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Byte order in memory R, G, B, A: frei0r's RGBA8888 on a little-endian machine.
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
           static_cast<uint32_t>(a) << 24;
}

}  // namespace

WorkingSize workingSizeFor(int viewportWidth, int viewportHeight)
{
    double w = std::max(1, viewportWidth);
    double h = std::max(1, viewportHeight);
    // This only ever shrinks: the longer side is brought down to kMaxWorkingSide keeping the
    // aspect, and a smaller viewport keeps its size.
    const double scale = std::min(1.0, kMaxWorkingSide / std::max(w, h));
    return WorkingSize{roundDownTo8(static_cast<int>(w * scale)), roundDownTo8(static_cast<int>(h * scale))};
}

void samplePicture(const SourcePicture &source, uint32_t *out, int w, int h, bool bgra)
{
    // Without pixels the frame is zeroed, w * h pixels of four bytes each.
    if (!source.pixels || source.width < 1 || source.height < 1) {
        std::memset(out, 0, static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
        return;
    }
    const int c = source.components;
    // For BGRA the red and blue bytes trade places in the packed pixel.
    const int redAt = bgra ? 2 : 0;
    const int blueAt = bgra ? 0 : 2;
    // Texel column of output column x: floor(s * texWidth) at the pixel's centre, in 16.16 steps.
    const double s0 = source.smin * source.texWidth;
    const double sStep = (source.smax - source.smin) * source.texWidth / w;
    // Fixed point with 16 fraction bits, starting at the centre of output column 0. With smin 0,
    // smax 1, texWidth 640 and w 320, sStep is 2, so columns 0 and 1 read texels 1 and 3.
    const int64_t xStart = static_cast<int64_t>(std::llround((s0 + 0.5 * sStep) * 65536.0));
    const int64_t xStep = static_cast<int64_t>(std::llround(sStep * 65536.0));
    for (int y = 0; y < h; ++y) {
        // Output row 0 is the top of the picture: t = tmax.
        const double t = source.tmax + (source.tmin - source.tmax) * (y + 0.5) / h;
        // The row is clamped into the picture, as is the column below, so coordinates past the
        // edges repeat the edge texels.
        const int row = std::clamp(static_cast<int>(std::floor(t * source.texHeight)), 0, source.height - 1);
        // Each row is read as width * components bytes, with no padding.
        const uint8_t *line = source.pixels + static_cast<size_t>(row) * source.width * c;
        uint32_t *dst = out + static_cast<size_t>(y) * w;
        int64_t xf = xStart;
        for (int x = 0; x < w; ++x, xf += xStep) {
            const int col = std::clamp(static_cast<int>(xf >> 16), 0, source.width - 1);
            const uint8_t *p = line + static_cast<size_t>(col) * c;
            // A picture without four components gets full alpha.
            const uint8_t pixel[4] = {p[0], p[1], p[2], c == 4 ? p[3] : uint8_t{255}};
            dst[x] = pack(pixel[redAt], pixel[1], pixel[blueAt], pixel[3]);
        }
    }
}

const uint32_t *directInput(const SourcePicture &source, int w, int h, bool bgra)
{
    // Only an RGBA frame of four components that is exactly w by h can be used as it is.
    if (bgra || !source.pixels || source.components != 4 || source.width != w || source.height != h) return nullptr;
    // Coordinates are compared after rounding to whole texels, so small float error still matches.
    const auto at = [](float v, int texels, int expected) { return std::lround(v * texels) == expected; };
    const bool fills = at(source.smin, source.texWidth, 0) && at(source.smax, source.texWidth, w) &&
                       at(source.tmax, source.texHeight, 0) && at(source.tmin, source.texHeight, h);
    // Null tells the caller to sample into its own frame instead.
    return fills ? reinterpret_cast<const uint32_t *>(source.pixels) : nullptr;
}

}  // namespace morux::frei0r

// What the pixel sources hand to morux: the picture buffer and its description
// in the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "moruPixelFrame.h"

namespace morux {

// Bytes per pixel of every picture the sources deliver (RGBA).
constexpr int kPictureComponents = 4;

// A width x height RGBA picture of opaque black (0, 0, 0, 255), allocated with
// malloc because morux keeps it; null when memory is exhausted.
inline uint8_t *newOpaqueBlackPicture(int width, int height)
{
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto *pixels = static_cast<uint8_t *>(std::malloc(pixelCount * kPictureComponents));
    if (!pixels) return nullptr;
    for (size_t i = 0; i < pixelCount; ++i) {
        pixels[4 * i + 0] = 0;
        pixels[4 * i + 1] = 0;
        pixels[4 * i + 2] = 0;
        pixels[4 * i + 3] = 255;
    }
    return pixels;
}

// The picture's place: its buffer's size, the texture's size and the
// rectangle of the texture that shows it.
struct PictureLayout {
    int imageWidth, imageHeight;
    int textureWidth, textureHeight;
    float smin, tmin, smax, tmax;
};

// Fills the fields of an accepted frame that belong to the library.
inline void handOverPicture(PixelFrame &frame, uint8_t *pixels, bool dynamic, const PictureLayout &layout)
{
    frame.dynamic = dynamic ? 1 : 0;
    frame.pixels = pixels;
    frame.textureWidth = layout.textureWidth;
    frame.textureHeight = layout.textureHeight;
    frame.components = kPictureComponents;
    frame.imageWidth = layout.imageWidth;
    frame.imageHeight = layout.imageHeight;
    frame.smin = layout.smin;
    frame.tmin = layout.tmin;
    frame.smax = layout.smax;
    frame.tmax = layout.tmax;
}

}  // namespace morux

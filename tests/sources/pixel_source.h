// A pixel-source library of the staged working directory, loaded and bound as
// morux binds it, and the frames that morux hands it.
#pragma once

#include <string>

#include "export_table.h"
#include "moruPixelFrame.h"

namespace morux_test {

// The eight exports, named and ordered as include/moruPixelFrame.h lists them.
struct PixelSourceCalls {
    MORU_PIXEL_SOURCE_EXPORTS(MORUX_EXPORT_POINTER)
    bool loaded = false;
};

// Loads build/stage/morulib/<name>.so with dlopen (kept for the process), binds
// the eight exports in morux's order and calls Initialize(0). loaded is false
// when the library or one export is missing.
PixelSourceCalls loadStagedPixelSource(const std::string &name);

// A frame as morux fills it for a bank file: name, title, path, slot; frame time 0.
PixelFrame bankFrame(const std::string &folder, const std::string &name, int slot);

// What a source must have written into a frame it accepted (components 4).
struct ExpectedPicture {
    int dynamic;
    int imageWidth, imageHeight;
    int textureWidth, textureHeight;
    float smin, tmin, smax, tmax;
};

// GoogleTest expectations on every library field of the frame but pixels.
void expectPicture(const PixelFrame &frame, const ExpectedPicture &expected);

// Finalizes a frame opened by a source and frees the pixels morux would keep.
void releaseFrame(const PixelSourceCalls &source, PixelFrame &frame);

}  // namespace morux_test

// Imported images of ISF files: PNG through libpng, SGI RGB through the
// project's own reader. Decoded at the bank scan, never in the frame loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morux_isf {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top first
};

// false with error when the file is missing, of another format or damaged.
bool decodeImage(const std::string &path, DecodedImage &image, std::string &error);

}  // namespace morux_isf

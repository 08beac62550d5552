// The SGI RGB writer: one byte per channel, 1 to 4 channels, verbatim or
// run-length. Used by the tests and by the generators of bundled pictures.
#pragma once

#include <string>
#include <vector>

namespace morux {

enum class SgiStorage { Verbatim, RunLength };

// How the given pixels are laid out in memory (rows bottom to top in both):
//   Packed: `channels` bytes a pixel, in file channel order;
//   Rgba:   4 bytes a pixel (the reader's output); the file keeps R for 1
//           channel, R and A for 2, RGB for 3, RGBA for 4.
enum class PixelLayout { Packed, Rgba };

// The file's bytes. Throws std::invalid_argument unless 1 <= width, height <=
// 65535 and 1 <= channels <= 4.
std::vector<unsigned char> encodeSgi(int width, int height, int channels, const unsigned char *pixels,
                                     PixelLayout layout, SgiStorage storage);

// Writes the file; false (errno set) when it cannot be written.
bool writeSgi(const std::string &path, int width, int height, int channels, const unsigned char *pixels,
              PixelLayout layout, SgiStorage storage);

}  // namespace morux

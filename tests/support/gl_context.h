// A GLUT window for GL tests: created once per process, drawn into the back
// buffer and read back with glReadPixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morux_test {

// Creates (once) a double-buffered RGBA window with depth of the given size and makes it current.
void ensureGlWindow(int width = 256, int height = 256);

struct Rgba {
    uint8_t r, g, b, a;
};

// The back buffer's pixels, rows bottom first.
std::vector<Rgba> readBackBuffer(int width, int height);

// The pixel at (x, y) of a read-back buffer of the given width.
inline Rgba pixelAt(const std::vector<Rgba> &pixels, int width, int x, int y)
{
    return pixels[static_cast<size_t>(y) * width + x];
}

}  // namespace morux_test

// The screen layout: the render regions read from screen%dx%d.lay.
#pragma once

#include <array>
#include <cstdio>
#include <string>

namespace morux {

struct RenderRegion {
    int x = 0, y = 0, width = 0, height = 0;
};

struct RenderRegions {
    static constexpr int kMaxRegions = 170;
    std::array<RenderRegion, kMaxRegions> regions{};
    int count = 0;
};

// "screen%dx%d.lay" for a screen size.
std::string screenLayoutName(int width, int height);

// Reads records "key x y width height" until the end of the file; a record
// whose key is exactly one of MORU_REND1..MORU_REND10 appends a region, in
// line order. Matches beyond the table's room are ignored.
RenderRegions readScreenLayout(std::FILE *file);

}  // namespace morux

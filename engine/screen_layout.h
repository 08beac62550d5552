// The screen layout: the render regions read from screen%dx%d.lay, or, for
// a screen size without one, derived from the layout of the nearest aspect.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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

struct LayoutSize {
    int width = 0, height = 0;
    bool operator==(const LayoutSize &o) const { return width == o.width && height == o.height; }
};

// The size a name of the form "screen%dx%d.lay" (exactly, lower case, sides
// above 0) stands for; none for any other name.
std::optional<LayoutSize> screenLayoutSize(const std::string &name);

// Among the screen layouts' file names, the size whose aspect is nearest the
// screen's (by ratio), then whose area is nearest; none when no name is a
// screen layout.
std::optional<LayoutSize> nearestLayoutSize(const std::vector<std::string> &names, LayoutSize screen);

// Regions laid out for one screen size, carried to another edge by edge.
RenderRegions scaleRegions(const RenderRegions &regions, LayoutSize from, LayoutSize to);

}  // namespace morux

/*
 * Names, reads, picks and rescales screen layout files: a screenWxH.lay name gives its size, the
 * size nearest the screen is chosen, and its render regions are scaled to the screen.
 */
#include "screen_layout.h"

#include <cmath>
#include <cstring>

#include "layout_file.h"

namespace morux {

std::string screenLayoutName(int width, int height)
{
    char name[64];
    // 1920 by 1080 gives "screen1920x1080.lay".
    std::snprintf(name, sizeof name, "screen%dx%d.lay", width, height);
    return name;
}

static bool isRegionKey(const char *key)
{
    // Matches MORU_REND1 to MORU_REND10 exactly; MORU_REND01 and MORU_REND11 do not match.
    for (int i = 1; i <= 10; ++i) {
        char expected[16];
        std::snprintf(expected, sizeof expected, "MORU_REND%d", i);
        if (std::strcmp(key, expected) == 0) return true;
    }
    return false;
}

RenderRegions readScreenLayout(std::FILE *file)
{
    RenderRegions table;
    char key[100];
    RenderRegion r;
    // Reading stops at the first record that is not a key and four integers; other keys are
    // skipped, regions beyond kMaxRegions are ignored, and regions keep file order rather than
    // their number.
    while (std::fscanf(file, "%99s %d %d %d %d", key, &r.x, &r.y, &r.width, &r.height) == 5) {
        if (isRegionKey(key) && table.count < RenderRegions::kMaxRegions) table.regions[table.count++] = r;
    }
    return table;
}

std::optional<LayoutSize> screenLayoutSize(const std::string &name)
{
    LayoutSize size;
    if (std::sscanf(name.c_str(), "screen%dx%d.lay", &size.width, &size.height) != 2) return std::nullopt;
    // The round trip rejects names sscanf accepts loosely, such as leading zeros or text after
    // ".lay".
    if (size.width <= 0 || size.height <= 0 || screenLayoutName(size.width, size.height) != name) return std::nullopt;
    return size;
}

std::optional<LayoutSize> nearestLayoutSize(const std::vector<std::string> &names, LayoutSize screen)
{
    const auto logRatio = [](double a, double b) { return std::fabs(std::log(a / b)); };
    const auto aspect = [](LayoutSize s) { return static_cast<double>(s.width) / s.height; };
    const auto area = [](LayoutSize s) { return static_cast<double>(s.width) * s.height; };
    // Aspects closer than this are one aspect (1366x768 and 1920x1080).
    constexpr double kSameAspect = 0.01;
    std::optional<LayoutSize> best;
    for (const std::string &name : names) {
        const std::optional<LayoutSize> size = screenLayoutSize(name);
        if (!size) continue;
        // The first valid name is taken without comparison; with none, the result is empty.
        if (!best) {
            best = size;
            continue;
        }
        const double aspectGap = logRatio(aspect(*size), aspect(screen));
        const double bestAspectGap = logRatio(aspect(*best), aspect(screen));
        // Aspects are compared as |log| ratios: 4:3 against 16:9 gives log(1.333) ≈ 0.29, far
        // beyond 0.01; within the band the area nearer the screen's wins, and a tie keeps the
        // earlier name.
        if (aspectGap < bestAspectGap - kSameAspect ||
            (aspectGap <= bestAspectGap + kSameAspect &&
             logRatio(area(*size), area(screen)) < logRatio(area(*best), area(screen))))
            best = size;
    }
    return best;
}

RenderRegions scaleRegions(const RenderRegions &regions, LayoutSize from, LayoutSize to)
{
    RenderRegions scaled = regions;
    for (int i = 0; i < regions.count; ++i) {
        const RenderRegion &r = regions.regions[static_cast<size_t>(i)];
        const PixelRect p = scaleRect({r.x, r.y, r.width, r.height}, from.width, from.height, to.width, to.height);
        scaled.regions[static_cast<size_t>(i)] = {p.x, p.y, p.width, p.height};
    }
    return scaled;
}

}  // namespace morux

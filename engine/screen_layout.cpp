#include "screen_layout.h"

#include <cstring>

namespace morux {

std::string screenLayoutName(int width, int height)
{
    char name[64];
    std::snprintf(name, sizeof name, "screen%dx%d.lay", width, height);
    return name;
}

static bool isRegionKey(const char *key)
{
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
    while (std::fscanf(file, "%99s %d %d %d %d", key, &r.x, &r.y, &r.width, &r.height) == 5) {
        if (isRegionKey(key) && table.count < RenderRegions::kMaxRegions) table.regions[table.count++] = r;
    }
    return table;
}

}  // namespace morux

// Writes screen%dx%d.lay for every bundled resolution into the folder named on
// the command line: the output region beside the control surface, then the
// whole screen (the region shown without the control surface).
#include <cstdio>
#include <string>

#include "screen_layout_geometry.h"
#include "screen_sizes.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_screen_layouts FOLDER\n");
        return 2;
    }
    for (const auto &size : morux_assets::kScreenSizes) {
        char name[64];
        std::snprintf(name, sizeof name, "/screen%dx%d.lay", size.width, size.height);
        const std::string path = std::string(argv[1]) + name;
        std::FILE *file = std::fopen(path.c_str(), "w");
        if (!file) {
            std::perror(path.c_str());
            return 1;
        }
        const morux_assets::Rect output = morux_assets::outputRegion(size);
        std::fprintf(file, "MORU_REND1 %d %d %d %d\n", output.x, output.y, output.width, output.height);
        std::fprintf(file, "MORU_REND2 0 0 %d %d\n", size.width, size.height);
        std::fclose(file);
    }
    return 0;
}

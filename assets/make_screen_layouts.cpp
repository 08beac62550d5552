// Writes screen%dx%d.lay for every bundled resolution into the folder named on
// the command line: the output region beside the control surface, then the
// whole screen (the region shown without the control surface); and
// gui%dx%d.lay, the panels around that output region. On a two-head desktop
// the output region is the whole right head and the panels lie on the left
// head as on a single screen of its size.
#include <cstdio>
#include <string>

#include "screen_layout_geometry.h"
#include "screen_sizes.h"

namespace {

std::FILE *openLayout(const std::string &folder, const char *format, morux_assets::ScreenSize size)
{
    char name[64];
    std::snprintf(name, sizeof name, format, size.width, size.height);
    const std::string path = folder + "/" + name;
    std::FILE *file = std::fopen(path.c_str(), "w");
    if (!file) std::perror(path.c_str());
    return file;
}

// The screen layout (output, then the whole screen) and the panels laid out
// for a screen of panelScreen at the lower left.
bool writeLayouts(const std::string &folder, morux_assets::ScreenSize size, morux_assets::Rect output,
                  morux_assets::ScreenSize panelScreen)
{
    std::FILE *file = openLayout(folder, "screen%dx%d.lay", size);
    if (!file) return false;
    std::fprintf(file, "MORU_REND1 %d %d %d %d\n", output.x, output.y, output.width, output.height);
    std::fprintf(file, "MORU_REND2 0 0 %d %d\n", size.width, size.height);
    std::fclose(file);

    std::FILE *gui = openLayout(folder, "gui%dx%d.lay", size);
    if (!gui) return false;
    for (const auto &panel : morux_assets::kDesignPanels) {
        const morux_assets::Rect r = morux_assets::scaleToScreen(panel.design, panelScreen);
        std::fprintf(gui, "%s %d %d %d %d\n", panel.key, r.x, r.y, r.width, r.height);
    }
    std::fclose(gui);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_screen_layouts FOLDER\n");
        return 2;
    }
    for (const auto &size : morux_assets::kScreenSizes)
        if (!writeLayouts(argv[1], size, morux_assets::outputRegion(size), size)) return 1;
    for (const auto &size : morux_assets::kDualHeadSizes) {
        const int head = size.width / 2;
        if (!writeLayouts(argv[1], size, {head, 0, size.width - head, size.height}, {head, size.height})) return 1;
    }
    return 0;
}

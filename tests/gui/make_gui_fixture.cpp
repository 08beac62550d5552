// Writes a small resource folder for the end-to-end terminal check:
//   make_gui_fixture FOLDER WIDTH HEIGHT
// A font whose glyphs are solid white blocks (space stays clear), a grey
// terminal skin, term.lay filling the panel, the terminal at (0, 0, 320, 60)
// in gui<W>x<H>.lay, and one render region over the whole screen.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sgi_writer.h"

namespace {

bool writeRgba(const std::string &path, int width, int height, const std::vector<unsigned char> &pixels)
{
    return morux::writeSgi(path, width, height, 4, pixels.data(), morux::PixelLayout::Rgba,
                           morux::SgiStorage::RunLength);
}

// 16 x 8 cells of 8 x 8 texels, image rows bottom first; the space cell (top left) stays clear.
std::vector<unsigned char> blockFont()
{
    std::vector<unsigned char> pixels(128 * 64 * 4, 255);
    for (int y = 56; y < 64; ++y)
        for (int x = 0; x < 8; ++x) pixels[static_cast<size_t>(y * 128 + x) * 4 + 3] = 0;
    return pixels;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_gui_fixture FOLDER WIDTH HEIGHT\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::vector<unsigned char> grey(4 * 4 * 4, 128);
    for (size_t i = 3; i < grey.size(); i += 4) grey[i] = 255;
    if (!writeRgba(folder + "/ascii.rgb", 128, 64, blockFont()) || !writeRgba(folder + "/term.rgb", 4, 4, grey)) {
        std::perror(folder.c_str());
        return 1;
    }
    std::ofstream(folder + "/term.lay") << "TERM_TEXT 0 0 1 1\n";
    std::ofstream(folder + "/gui" + size + ".lay") << "TERMINAL 0 0 320 60\n";
    std::ofstream(folder + "/screen" + size + ".lay") << "MORU_REND1 0 0 " << width << " " << height << "\n";
    return 0;
}

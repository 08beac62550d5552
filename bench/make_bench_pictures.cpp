// Writes benchmark pictures: the demo set's patterns rendered at one size as
// run-length SGI RGB files, one pattern after the other for the files named.
//   bench_make_pictures WIDTH HEIGHT FILE...
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "picture_patterns.h"
#include "sgi_writer.h"

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_make_pictures WIDTH HEIGHT FILE...\n");
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    std::vector<morux_assets::DemoPicture> patterns = morux_assets::demoPictures();
    // Each pattern is rendered and encoded once, then written as often as needed.
    std::vector<std::vector<unsigned char>> encoded(patterns.size());
    for (int i = 3; i < argc; ++i) {
        const size_t k = static_cast<size_t>(i - 3) % patterns.size();
        if (encoded[k].empty()) {
            patterns[k].width = width;
            patterns[k].height = height;
            const std::vector<unsigned char> rgb = morux_assets::renderPicture(patterns[k]);
            encoded[k] = morux::encodeSgi(width, height, 3, rgb.data(), morux::PixelLayout::Packed,
                                          morux::SgiStorage::RunLength);
        }
        std::ofstream file(argv[i], std::ios::binary);
        file.write(reinterpret_cast<const char *>(encoded[k].data()), static_cast<std::streamsize>(encoded[k].size()));
        if (!file) {
            std::perror(argv[i]);
            return 1;
        }
    }
    return 0;
}

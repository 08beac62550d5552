// Writes the demo still pictures into a texture bank folder:
//   make_demo_pictures TEXTURE_BANK_FOLDER
// each into <folder>/<subbank>/imgs/<name> as a run-length SGI RGB file.
#include <cstdio>
#include <filesystem>
#include <string>

#include "picture_patterns.h"
#include "sgi_writer.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_pictures TEXTURE_BANK_FOLDER\n");
        return 2;
    }
    for (const auto &picture : morux_assets::demoPictures()) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / picture.subbank / "imgs";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::string path = (folder / picture.name).string();
        const std::vector<unsigned char> rgb = morux_assets::renderPicture(picture);
        if (error || !morux::writeSgi(path, picture.width, picture.height, 3, rgb.data(), morux::PixelLayout::Packed,
                                      morux::SgiStorage::RunLength)) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}

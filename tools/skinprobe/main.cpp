// skinprobe image.rgb structure.lay: prints the layout record of every key of
// the structure file, measured from the marked areas of the skin's alpha.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "sgi_load.h"
#include "skin_regions.h"
#include "structure_file.h"

namespace {

// Paths over 99 characters are refused before any file is opened.
constexpr std::size_t kMaxPathLength = 99;

// Prints to standard output and returns 1, which main uses as the exit status. The format takes
// exactly one string.
int fail(const char *format, const char *text)
{
    std::printf(format, text);
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return fail("%s", "Usage: ra [inpur image] [input GUI structure]\n");
    const char *imagePath = argv[1];
    const char *structurePath = argv[2];
    for (const char *path : {imagePath, structurePath}) {
        if (std::strlen(path) > kMaxPathLength)
            return fail("Error::path longer than 99 characters %s\n", path);
    }

    int width = 0;
    int height = 0;
    int components = 0;
    // std::free releases the pixels on every return path. A null result ends the program with
    // status 1.
    const std::unique_ptr<unsigned char, decltype(&std::free)> pixels(
        morux::loadSgiOrExit(imagePath, &width, &height, &components), std::free);
    if (!pixels)
        return 1;

    std::FILE *file = std::fopen(structurePath, "r");
    if (!file)
        return fail("Error::Can not find file %s\n", structurePath);
    const morux::StructureKeys structure = morux::readStructureKeys(file, structurePath);
    // The file is closed before the error check, so both paths close it.
    std::fclose(file);
    if (!structure.error.empty())
        return fail("%s", structure.error.c_str());

    const morux::SkinRegions regions(pixels.get(), width, height);
    const int keyCount = static_cast<int>(structure.keys.size());
    // Each key needs exactly one marker, so the counts are compared first.
    if (regions.count() != keyCount) {
        std::printf("Error::structure file inconsistency....nComp = %d, GUIComp = %d\n", regions.count(), keyCount);
        return 1;
    }
    // The counts can match while a marker is missing, for example markers 0 and 2 for two keys;
    // this loop requires exactly 0 to keyCount - 1.
    for (int k = 0; k < keyCount; ++k) {
        if (!regions.region(k).found()) {
            std::printf("Error::marker %d has no area in the image, the markers must be 0 to %d\n", k, keyCount - 1);
            return 1;
        }
    }

    for (int k = 0; k < keyCount; ++k) {
        const morux::SkinRegions::Region &r = regions.region(k);
        // Prints fractions of the image: the first marked x and y, then last minus first. For a
        // 256-wide image with firstX 64 and lastX 127, that is 0.250000 and 0.246094.
        std::printf("%s %f %f %f %f\n", structure.keys[static_cast<std::size_t>(k)].c_str(),
                    static_cast<double>(r.firstX) / width, static_cast<double>(r.firstY) / height,
                    static_cast<double>(r.lastX - r.firstX) / width, static_cast<double>(r.lastY - r.firstY) / height);
    }
    return 0;
}

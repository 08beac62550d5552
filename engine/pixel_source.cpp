/*
 * Loads each pixel-source library, binding its required exports and whichever optional ones it
 * has, and keeps the four sources by fixed position.
 */
#include "pixel_source.h"

#include <cstdio>

#include "working_folder.h"

namespace morux {

PixelSource::PixelSource(const char *name, std::string path) : name_(name), path_(std::move(path)) {}

bool PixelSource::load()
{
    std::printf("Load Pixel Grabber Library %s\n", path_.c_str());
    // Cleared first so a failed reload reports not loaded.
    loaded_ = false;
    if (!library_.open(path_)) return false;
    if (!MORUX_BIND_EXPORTS(library_, exports_, MORU_PIXEL_SOURCE_EXPORTS)) {
        // Replaced by an empty library, so the one just opened is not kept.
        library_ = DynamicLibrary();
        return false;
    }
    // The result is ignored: a missing optional export leaves its pointer null.
    MORUX_BIND_EXPORTS(library_, optional_, MORU_PIXEL_SOURCE_OPTIONAL_EXPORTS);
    library_.keep();
    loaded_ = true;
    std::printf("%s successfully loaded\n", name_.c_str());
    return true;
}

void PixelSources::load(const std::string &root)
{
    static const char *const names[kCount] = {"imgfeed", "movfeed", "vidfeed", "scrfeed"};
    static const char *const paths[kCount] = {"morulib/imagefeed.so", "morulib/moviefeed.so",
                                              "morulib/videofeed.so", "morulib/screenfeed.so"};
    for (int i = 0; i < kCount; ++i) {
        auto source = std::make_unique<PixelSource>(names[i], inWorkingFolder(root, paths[i]));
        if (source->load()) {
            source->initialize(0);
            sources_[static_cast<size_t>(i)] = std::move(source);
        } else {
            // A position whose library fails is emptied, so a repeated load drops an earlier
            // source there.
            sources_[static_cast<size_t>(i)].reset();
        }
    }
}

}  // namespace morux

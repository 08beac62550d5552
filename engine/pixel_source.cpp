#include "pixel_source.h"

#include <cstdio>

#include "working_folder.h"

namespace morux {

PixelSource::PixelSource(const char *name, std::string path) : name_(name), path_(std::move(path)) {}

bool PixelSource::load()
{
    std::printf("Load Pixel Grabber Library %s\n", path_.c_str());
    loaded_ = false;
    if (!library_.open(path_)) return false;
    const bool bound = library_.bind("Initialize", initialize_) && library_.bind("OpenPixelFile", openPixelFile_) &&
                       library_.bind("ClosePixelFile", closePixelFile_) && library_.bind("Finalize", finalize_) &&
                       library_.bind("Pause", pause_) && library_.bind("Rewind", rewind_) &&
                       library_.bind("Play", play_) && library_.bind("UpdateFrame", updateFrame_);
    if (!bound) {
        library_ = DynamicLibrary();
        return false;
    }
    library_.bind("DecodePixelFile", decodePixelFile_);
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
            sources_[static_cast<size_t>(i)].reset();
        }
    }
}

}  // namespace morux

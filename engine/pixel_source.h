// The pixel-source host: one binding of a pixel-source library through its
// eight exports (and the optional ninth), and the engine's four sources by fixed position.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "dynamic_library.h"
#include "export_table.h"
#include "moruPixelFrame.h"

namespace morux {

class PixelSource {
public:
    PixelSource(const char *name, std::string path);
    PixelSource(const PixelSource &) = delete;
    PixelSource &operator=(const PixelSource &) = delete;

    // Loads the library and binds the eight exports in order; true when all
    // were found. A library missing one is released again.
    bool load();
    bool loaded() const { return loaded_; }
    const std::string &name() const { return name_; }
    const std::string &path() const { return path_; }

    int initialize(int position) { return exports_.Initialize(position); }
    int openPixelFile(PixelFrame *frame) { return exports_.OpenPixelFile(frame); }
    void play(PixelFrame *frame) { exports_.Play(frame); }
    void updateFrame(PixelFrame *frame) { exports_.UpdateFrame(frame); }
    // Releases what the library holds for the frame's slot (a movie a reload removed).
    void finalize(PixelFrame *frame) { exports_.Finalize(frame); }
    // The optional read-ahead export; null when the library has none.
    MoruPixelDecodeFile decodePixelFile() const { return optional_.DecodePixelFile; }

private:
    std::string name_;
    std::string path_;
    bool loaded_ = false;
    DynamicLibrary library_;
    struct Exports {
        MORU_PIXEL_SOURCE_EXPORTS(MORUX_EXPORT_POINTER)
    };
    struct OptionalExports {
        MORU_PIXEL_SOURCE_OPTIONAL_EXPORTS(MORUX_EXPORT_POINTER)
    };
    Exports exports_;
    OptionalExports optional_;
};

// The four sources; a position whose library did not load is empty (null).
class PixelSources {
public:
    enum Position { kImageFeed = 0, kMovieFeed = 1, kVideoFeed = 2, kScreenFeed = 3, kCount = 4 };

    // Loads positions 0 to 3 from root/morulib ("" is the working directory)
    // and calls Initialize(0) on each that loaded.
    void load(const std::string &root);

    PixelSource *at(Position position) const { return sources_[position].get(); }
    PixelSource *imageFeed() const { return at(kImageFeed); }
    PixelSource *movieFeed() const { return at(kMovieFeed); }
    bool hasVideoFeed() const { return at(kVideoFeed) != nullptr; }
    bool hasScreenFeed() const { return at(kScreenFeed) != nullptr; }

private:
    std::array<std::unique_ptr<PixelSource>, kCount> sources_;
};

}  // namespace morux

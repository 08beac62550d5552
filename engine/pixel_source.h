// The pixel-source host: one binding of a pixel-source library through its
// eight exports (and the optional ninth), and the engine's four sources by fixed position.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "dynamic_library.h"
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

    int initialize(int position) { return initialize_(position); }
    int openPixelFile(PixelFrame *frame) { return openPixelFile_(frame); }
    void play(PixelFrame *frame) { play_(frame); }
    void updateFrame(PixelFrame *frame) { updateFrame_(frame); }
    // The optional read-ahead export; null when the library has none.
    MoruPixelDecodeFile decodePixelFile() const { return decodePixelFile_; }

private:
    std::string name_;
    std::string path_;
    bool loaded_ = false;
    DynamicLibrary library_;
    MoruPixelInitialize initialize_ = nullptr;
    MoruPixelOpenFile openPixelFile_ = nullptr;
    MoruPixelCloseFile closePixelFile_ = nullptr;
    MoruPixelFinalize finalize_ = nullptr;
    MoruPixelPause pause_ = nullptr;
    MoruPixelRewind rewind_ = nullptr;
    MoruPixelPlay play_ = nullptr;
    MoruPixelUpdateFrame updateFrame_ = nullptr;
    MoruPixelDecodeFile decodePixelFile_ = nullptr;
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

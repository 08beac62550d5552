// The video writer's FFmpeg half as a module, morulib/videowriter.so. morux
// itself links no FFmpeg library (libavcodec and libavformat pull in about 130
// others on Debian, 24 MB resident): a show that records, streams or renders
// nothing never maps them. The functions of video_writer.h and the URL scheme
// check of output_target.h load the module on their first call (a blocking
// dlopen of about 0.1 s); the live outputs ask videoWriterModuleReady first,
// which loads it on a thread of its own, so the frame loop never waits for it.
//
// The module is morulib/videowriter.so beside the program when the program
// has a morulib folder (staged or installed), else the build stage's (test
// programs in the build tree). Without it every
// output fails with one line naming the file and the loader's reason; the
// show goes on.
#pragma once

#include <memory>
#include <string>

#include "video_writer.h"

namespace morux {

// What the module hands to the program; both sides are built together from
// this header, so a version mismatch means a stale file in morulib/.
struct VideoWriterModule {
    static constexpr int kVersion = 1;
    int version;
    std::unique_ptr<VideoWriter> (*open)(const VideoWriterOptions &options, std::string *error);
    PictureLayout (*cheapestLayoutFor)(const std::string &codec);
    bool (*writesScheme)(const std::string &scheme);
    std::string (*outputSchemes)();
};

// The module's one export, looked up by this name.
#define MORUX_VIDEO_WRITER_MODULE_EXPORT "moruxVideoWriterModule"

// The module, loaded on the first call (blocking; any thread); null when it
// cannot be loaded, *error (when given) then saying why.
const VideoWriterModule *videoWriterModule(std::string *error = nullptr);

// Whether the module's load has ended (loaded or failed). Until then the
// first call starts the load on a thread of its own and every call answers
// false at once. For the frame loop.
bool videoWriterModuleReady();

}  // namespace morux

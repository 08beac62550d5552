// The URL schemes of output_target.h, asked of libavformat: part of
// morulib/videowriter.so, reached through video_writer_front.cpp.
#include "output_target.h"

extern "C" {
#include <libavformat/avio.h>
}

namespace morux {

bool ffmpegWritesScheme(const std::string &scheme)
{
    void *opaque = nullptr;
    while (const char *name = avio_enum_protocols(&opaque, 1))
        if (scheme == name) return true;
    return false;
}

std::string ffmpegOutputSchemes()
{
    std::string names;
    void *opaque = nullptr;
    while (const char *name = avio_enum_protocols(&opaque, 1)) {
        if (!names.empty()) names += ' ';
        names += name;
    }
    return names;
}

}  // namespace morux

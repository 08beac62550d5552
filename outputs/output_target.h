// Names of the live outputs' targets: the scheme of a stream URL and whether
// this FFmpeg can write it, the file of each take of a recording. Pure text
// arithmetic (the scheme check asks libavformat), no I/O.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

namespace morux {

// "srt" of "srt://host:port"; empty for a plain file path.
std::string urlScheme(const std::string &target);

// Whether libavformat has an output protocol of that name.
bool ffmpegWritesScheme(const std::string &scheme);
// The output protocols of libavformat, separated by spaces (for messages).
std::string ffmpegOutputSchemes();

// The file of take number take (1, 2, ...) of a recording into base: the
// first take is base itself, later ones "stem-N.ext" ("show.mkv",
// "show-2.mkv", ...), so starting again never overwrites a take. With an
// empty base: "morux-YYYYMMDD-HHMMSS.mkv" of the local time at. Written into
// out (size bytes, always terminated).
void recordTakeName(const std::string &base, int take, std::time_t at, char *out, size_t size);

}  // namespace morux

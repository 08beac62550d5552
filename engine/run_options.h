// Options of morux beyond GLUT's, read from what glutInit leaves of the command line.
#pragma once

#include <string>

namespace morux {

struct RunOptions {
    int frames = 0;        // --frames N: end with status 0 after N display passes (0: run on)
    std::string snapshot;  // --snapshot FILE.png: the back buffer of the last pass as a PNG
    // Live outputs (outputs/live_outputs.h): each starts at once when given.
    std::string record;                // --record FILE (.mkv, .mp4 or .ts)
    std::string recordCodec = "h264";  // --record-codec NAME: h264, or an intra codec (ffv1, utvideo, mjpeg)
    std::string stream;                // --stream URL (srt://, rtmp://, udp://)
    std::string error;     // a malformed option, otherwise empty
};

RunOptions parseRunOptions(int argc, char **argv);

}  // namespace morux

// Options of morux beyond GLUT's, read from what glutInit leaves of the command line.
#pragma once

#include <string>

namespace morux {

struct RunOptions {
    int frames = 0;        // --frames N: end with status 0 after N display passes (0: run on)
    std::string snapshot;  // --snapshot FILE.png: the back buffer of the last pass as a PNG
    std::string error;     // a malformed option, otherwise empty
    // Frame pacing (engine/frame_pacer.h): --no-vsync asks the driver for swap
    // interval 0 (benchmarks); --max-fps N caps the frame rate (0: no cap).
    // kDefaultMaxFps leaves the cap to the driver's answer: none under vsync,
    // kNoVsyncMaxFps without it.
    static constexpr int kDefaultMaxFps = -1;
    static constexpr int kHighestMaxFps = 1000;
    bool vsync = true;
    int maxFps = kDefaultMaxFps;
};

RunOptions parseRunOptions(int argc, char **argv);

}  // namespace morux

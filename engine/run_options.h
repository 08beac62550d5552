// Options of morux beyond GLUT's, read from the command line (GLUT's own options are skipped).
#pragma once

#include <string>

namespace morux {

struct RunOptions {
    int frames = 0;        // --frames N: end with status 0 after N display passes (0: run on)
    std::string snapshot;  // --snapshot FILE.png: the back buffer of the last pass as a PNG
    // Live outputs (outputs/live_outputs.h): each starts at once when given;
    // the recording's encoder is --codec (outputCodec).
    std::string record;    // --record FILE (.mkv, .mp4 or .ts)
    std::string stream;    // --stream URL (srt://, rtmp://, udp://)
    std::string set;       // --set FILE: a set (sets/README.md) restored in the first frame
    std::string error;     // a malformed option, otherwise empty

    // Offline render and camera output (outputs/README.md).
    std::string renderScript;     // --render SCRIPT: render the MIDI script to a file, headless
    int renderFps = 60;           // --fps N
    int renderWidth = 1920;       // --size WxH
    int renderHeight = 1080;
    std::string renderOut = "show.mp4";  // --out FILE (or a URL)
    double renderDuration = 0.0;  // --duration S; 0: until the script's last message
    std::string outputCodec = "h264";  // --codec NAME: h264, ffv1, utvideo, mjpeg ... (--render and --record)
    std::string v4l2Device;       // --v4l2 /dev/videoN: each output frame to a loopback camera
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

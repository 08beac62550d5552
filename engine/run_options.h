// Options of morux beyond GLUT's, read from what glutInit leaves of the command line.
#pragma once

#include <string>

namespace morux {

struct RunOptions {
    int frames = 0;        // --frames N: end with status 0 after N display passes (0: run on)
    std::string snapshot;  // --snapshot FILE.png: the back buffer of the last pass as a PNG
    std::string set;       // --set FILE: a set (sets/README.md) restored in the first frame
    std::string error;     // a malformed option, otherwise empty
};

RunOptions parseRunOptions(int argc, char **argv);

}  // namespace morux

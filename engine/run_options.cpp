#include "run_options.h"

#include <cstdlib>
#include <cstring>

namespace morux {

RunOptions parseRunOptions(int argc, char **argv)
{
    RunOptions options;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--frames") == 0) {
            char *end = nullptr;
            const long n = hasValue ? std::strtol(argv[i + 1], &end, 10) : 0;
            if (!hasValue || *end != '\0' || n <= 0 || n > 1000000000L) {
                options.error = "--frames needs a positive whole number";
                return options;
            }
            options.frames = static_cast<int>(n);
            ++i;
        } else if (std::strcmp(argv[i], "--snapshot") == 0) {
            if (!hasValue) {
                options.error = "--snapshot needs a file name";
                return options;
            }
            options.snapshot = argv[++i];
        } else if (std::strcmp(argv[i], "--no-vsync") == 0) {
            options.vsync = false;
        } else if (std::strcmp(argv[i], "--max-fps") == 0) {
            char *end = nullptr;
            const long n = hasValue ? std::strtol(argv[i + 1], &end, 10) : -1;
            if (!hasValue || *end != '\0' || end == argv[i + 1] || n < 0 || n > RunOptions::kHighestMaxFps) {
                options.error = "--max-fps needs a whole number from 0 (no cap) to 1000";
                return options;
            }
            options.maxFps = static_cast<int>(n);
            ++i;
        }
    }
    return options;
}

}  // namespace morux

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
        } else if (std::strcmp(argv[i], "--set") == 0) {
            if (!hasValue) {
                options.error = "--set needs a set file";
                return options;
            }
            options.set = argv[++i];
        }
    }
    return options;
}

}  // namespace morux

/*
 * Turns the command line into RunOptions, checking each known option's value; unknown arguments
 * are skipped, a repeated option overwrites the earlier one, and the first bad value stops parsing
 * with error set.
 */
#include "run_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace morux {

namespace {

// The options whose value parseOutputOption reads; each takes the next argument.
const char *const kOutputOptions[] = {"--render", "--fps",    "--size",   "--out",   "--duration",
                                      "--codec",  "--v4l2", "--record", "--stream"};

bool isOutputOption(const char *name)
{
    for (const char *option : kOutputOptions)
        if (std::strcmp(name, option) == 0) return true;
    return false;
}

// One of the options of the outputs (offline render, camera, recording,
// stream); false with
// options.error set when its value is missing or malformed.
bool parseOutputOption(const char *name, const char *value, RunOptions &options)
{
    // A null value means the option was the last argument.
    if (!value) {
        options.error = std::string(name) + " needs a value";
        return false;
    }
    char *end = nullptr;
    if (std::strcmp(name, "--render") == 0) {
        options.renderScript = value;
    } else if (std::strcmp(name, "--fps") == 0) {
        const long fps = std::strtol(value, &end, 10);
        // An empty or partly numeric value fails here: "30x" leaves end on 'x', and "" gives 0.
        if (*end != '\0' || fps < 1 || fps > 1000) {
            options.error = "--fps needs a whole number from 1 to 1000";
            return false;
        }
        options.renderFps = static_cast<int>(fps);
    } else if (std::strcmp(name, "--size") == 0) {
        int width = 0, height = 0;
        char tail = 0;
        // The %c catches trailing text: "1280x720p" matches three items and is rejected, while
        // "1280x720" matches two.
        if (std::sscanf(value, "%dx%d%c", &width, &height, &tail) != 2 || width < 16 || height < 16 ||
            width > 16384 || height > 16384) {
            options.error = "--size needs WIDTHxHEIGHT, each 16 to 16384";
            return false;
        }
        options.renderWidth = width;
        options.renderHeight = height;
    } else if (std::strcmp(name, "--out") == 0) {
        options.renderOut = value;
    } else if (std::strcmp(name, "--duration") == 0) {
        const double seconds = std::strtod(value, &end);
        // Written as !(seconds > 0.0) so NaN is rejected too; the upper bound is seven days.
        if (*end != '\0' || !(seconds > 0.0) || seconds > 86400.0 * 7) {
            options.error = "--duration needs a positive number of seconds";
            return false;
        }
        options.renderDuration = seconds;
    } else if (std::strcmp(name, "--codec") == 0) {
        options.outputCodec = value;
    } else if (std::strcmp(name, "--record") == 0) {
        options.record = value;
    } else if (std::strcmp(name, "--stream") == 0) {
        options.stream = value;
    } else {
        // Only "--v4l2" reaches here, the one entry of kOutputOptions not handled above.
        options.v4l2Device = value;
    }
    return true;
}

}  // namespace

RunOptions parseRunOptions(int argc, char **argv)
{
    RunOptions options;
    for (int i = 1; i < argc; ++i) {
        // Every value option takes argv[i + 1] whatever it holds, even another option's name.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--frames") == 0) {
            char *end = nullptr;
            const long n = hasValue ? std::strtol(argv[i + 1], &end, 10) : 0;
            // "" parses as 0 and fails n <= 0, so no separate empty check is needed.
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
        } else if (isOutputOption(argv[i])) {
            // On success the value is consumed by skipping it.
            if (!parseOutputOption(argv[i], hasValue ? argv[i + 1] : nullptr, options)) return options;
            ++i;
        } else if (std::strcmp(argv[i], "--no-vsync") == 0) {
            options.vsync = false;
        } else if (std::strcmp(argv[i], "--max-fps") == 0) {
            char *end = nullptr;
            const long n = hasValue ? std::strtol(argv[i + 1], &end, 10) : -1;
            // Here 0 is valid, so end == argv[i + 1] is the check that rejects an empty value.
            if (!hasValue || *end != '\0' || end == argv[i + 1] || n < 0 || n > RunOptions::kHighestMaxFps) {
                options.error = "--max-fps needs a whole number from 0 (no cap) to 1000";
                return options;
            }
            options.maxFps = static_cast<int>(n);
            ++i;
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

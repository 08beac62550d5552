#include "run_options.h"

#include <cstdlib>
#include <cstring>

namespace morux {

namespace {

// Options taking one word: the live outputs'.
struct WordOption {
    const char *name;
    std::string RunOptions::*field;
    const char *needs;
};
constexpr WordOption kOutputOptions[] = {
    {"--record", &RunOptions::record, "a file name"},
    {"--record-codec", &RunOptions::recordCodec, "a codec name"},
    {"--stream", &RunOptions::stream, "a URL"},
};

const WordOption *outputOption(const char *argument)
{
    for (const WordOption &option : kOutputOptions)
        if (std::strcmp(argument, option.name) == 0) return &option;
    return nullptr;
}

}  // namespace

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
        } else if (const WordOption *option = outputOption(argv[i])) {
            if (!hasValue || argv[i + 1][0] == '\0') {
                options.error = std::string(option->name) + " needs " + option->needs;
                return options;
            }
            options.*(option->field) = argv[++i];
        }
    }
    return options;
}

}  // namespace morux

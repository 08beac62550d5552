// Times moviefeed's UpdateFrame over a whole movie: loads the staged
// morulib/moviefeed.so as morux does, opens the movie in one PixelFrame and
// advances it one picture per call.
//   moviefeed_bench <moviefeed.so> <movie> <pictures> <pictures per second>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dynamic_library.h"
#include "moruPixelFrame.h"

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <moviefeed.so> <movie> <pictures> <pictures per second>\n", argv[0]);
        return 2;
    }
    const int pictures = std::atoi(argv[3]);
    const float frameTime = 1.0f / static_cast<float>(std::atof(argv[4]));

    morux::DynamicLibrary library;
    MoruPixelInitialize initialize = nullptr;
    MoruPixelOpenFile openPixelFile = nullptr;
    MoruPixelPlay play = nullptr;
    MoruPixelUpdateFrame updateFrame = nullptr;
    if (!library.open(argv[1]) || !library.bind("Initialize", initialize) ||
        !library.bind("OpenPixelFile", openPixelFile) || !library.bind("Play", play) ||
        !library.bind("UpdateFrame", updateFrame)) {
        std::fprintf(stderr, "cannot bind %s: %s\n", argv[1], library.error().c_str());
        return 1;
    }
    library.keep();
    initialize(0);

    PixelFrame frame;
    std::memset(&frame, 0, sizeof frame);
    std::snprintf(frame.path, sizeof frame.path, "%s", argv[2]);
    if (openPixelFile(&frame) != 0) return 1;
    play(&frame);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    frame.frameTime = 0.0f;
    updateFrame(&frame);
    frame.frameTime = frameTime;
    for (int i = 1; i < pictures; ++i) updateFrame(&frame);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("UpdateFrame: %d pictures of %dx%d in %.3f s (%.2f ms a picture)\n", pictures, frame.imageWidth,
                frame.imageHeight, seconds, 1000.0 * seconds / pictures);
    return 0;
}

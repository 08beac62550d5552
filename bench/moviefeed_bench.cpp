// Times moviefeed's UpdateFrame: loads the staged morulib/moviefeed.so as morux
// does and opens the movie in PixelFrames.
//   moviefeed_bench <moviefeed.so> <movie> <pictures> <pictures per second>
//     one frame, advanced one picture per call, as fast as it goes: the
//     decoding throughput.
//   moviefeed_bench <moviefeed.so> <movie> <frames> <frames per second> <movies>
//     that many frames of the movie, updated once a frame at the frame rate,
//     sleeping out the rest of each frame as a frame loop whose drawing costs
//     no CPU would: the frame loop's own time in UpdateFrame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "dynamic_library.h"
#include "moruPixelFrame.h"

namespace {

using Clock = std::chrono::steady_clock;

struct MovieFeed {
    morux::DynamicLibrary library;
    MoruPixelInitialize initialize = nullptr;
    MoruPixelOpenFile openPixelFile = nullptr;
    MoruPixelPlay play = nullptr;
    MoruPixelUpdateFrame updateFrame = nullptr;

    bool load(const char *path)
    {
        if (!library.open(path) || !library.bind("Initialize", initialize) ||
            !library.bind("OpenPixelFile", openPixelFile) || !library.bind("Play", play) ||
            !library.bind("UpdateFrame", updateFrame)) {
            std::fprintf(stderr, "cannot bind %s: %s\n", path, library.error().c_str());
            return false;
        }
        library.keep();
        initialize(0);
        return true;
    }

    // Opens the movie in the frame of that slot and plays it.
    bool start(PixelFrame &frame, const char *movie, int slot)
    {
        std::memset(&frame, 0, sizeof frame);
        frame.slot = slot;
        std::snprintf(frame.path, sizeof frame.path, "%s", movie);
        if (openPixelFile(&frame) != 0) return false;
        play(&frame);
        return true;
    }
};

int throughput(MovieFeed &feed, const char *movie, int pictures, float frameTime)
{
    PixelFrame frame;
    if (!feed.start(frame, movie, 0)) return 1;
    const Clock::time_point start = Clock::now();
    frame.frameTime = 0.0f;
    feed.updateFrame(&frame);
    frame.frameTime = frameTime;
    for (int i = 1; i < pictures; ++i) feed.updateFrame(&frame);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("UpdateFrame: %d pictures of %dx%d in %.3f s (%.2f ms a picture)\n", pictures, frame.imageWidth,
                frame.imageHeight, seconds, 1000.0 * seconds / pictures);
    return 0;
}

int paced(MovieFeed &feed, const char *movie, int frames, float frameTime, int movies)
{
    std::vector<PixelFrame> slots(static_cast<size_t>(movies));
    for (int i = 0; i < movies; ++i)
        if (!feed.start(slots[static_cast<size_t>(i)], movie, i)) return 1;
    constexpr int kWarmUp = 30;
    std::vector<double> inUpdate;
    inUpdate.reserve(static_cast<size_t>(frames));
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameTime));
    Clock::time_point due = Clock::now();
    for (int n = 0; n < kWarmUp + frames; ++n) {
        const Clock::time_point start = Clock::now();
        for (PixelFrame &frame : slots) {
            frame.frameTime = n == 0 ? 0.0f : frameTime;
            feed.updateFrame(&frame);
        }
        if (n >= kWarmUp) inUpdate.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        due += period;
        std::this_thread::sleep_until(due);
    }
    double sum = 0.0;
    for (double ms : inUpdate) sum += ms;
    std::sort(inUpdate.begin(), inUpdate.end());
    std::printf("UpdateFrame of %d movies, %d frames at %.0f Hz: %.2f ms a frame (median %.2f, 95th percentile %.2f, "
                "most %.2f)\n",
                movies, frames, 1.0 / frameTime, sum / frames, inUpdate[inUpdate.size() / 2],
                inUpdate[inUpdate.size() * 95 / 100], inUpdate.back());
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s <moviefeed.so> <movie> <pictures> <pictures per second> [<movies>]\n",
                     argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[3]);
    const float frameTime = 1.0f / static_cast<float>(std::atof(argv[4]));
    if (count < 1 || !(frameTime > 0.0f)) {
        std::fprintf(stderr, "%s: the count and the rate must be positive\n", argv[0]);
        return 2;
    }
    MovieFeed feed;
    if (!feed.load(argv[1])) return 1;
    if (argc == 5) return throughput(feed, argv[2], count, frameTime);
    const int movies = std::atoi(argv[5]);
    if (movies < 1 || movies > 128) {
        std::fprintf(stderr, "%s: 1 to 128 movies\n", argv[0]);
        return 2;
    }
    return paced(feed, argv[2], count, frameTime, movies);
}

// Pictures read ahead on start-up threads: each frame comes back in order with
// its own picture whatever the number of threads and whichever thread is
// quicker, rejected frames come back as rejected, and frames never taken are
// released when the read-ahead ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "picture_prefetch.h"

namespace {

using morux::PicturePrefetch;

std::atomic<int> decodeCalls{0};

// A name containing "bad" is rejected; any other gets a 1 x 1 picture whose
// red byte is the number in its name. Early files take longer, so that later
// ones are done first.
int decodeNumbered(PixelFrame *frame)
{
    ++decodeCalls;
    const int number = std::atoi(frame->name + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(number < 3 ? 20 : 1));
    if (std::strstr(frame->name, "bad")) return 1;
    frame->pixels = static_cast<uint8_t *>(std::malloc(4));
    frame->pixels[0] = static_cast<uint8_t>(number);
    frame->imageWidth = frame->imageHeight = frame->textureWidth = frame->textureHeight = 1;
    frame->components = 4;
    frame->smax = frame->tmax = 1.0f;
    return 0;
}

PixelFrame named(const std::string &name)
{
    PixelFrame frame{};
    std::snprintf(frame.name, sizeof frame.name, "%s", name.c_str());
    return frame;
}

std::vector<PixelFrame> framesNamed(const std::vector<std::string> &names)
{
    std::vector<PixelFrame> frames;
    for (const std::string &name : names) frames.push_back(named(name));
    return frames;
}

struct PrefetchCase {
    const char *title;
    unsigned threads;
    std::vector<std::string> names;
    size_t taken;  // how many frames are taken before the read-ahead ends
};

class PicturePrefetchCases : public testing::TestWithParam<PrefetchCase> {};

TEST_P(PicturePrefetchCases, HandsOutEachFramesOwnPictureInOrder)
{
    const PrefetchCase &c = GetParam();
    decodeCalls = 0;
    {
        PicturePrefetch prefetch(decodeNumbered, framesNamed(c.names), c.threads);
        ASSERT_EQ(prefetch.size(), c.names.size());
        for (size_t i = 0; i < c.taken; ++i) {
            // The engine's frame keeps its own name, title, path and slot.
            PixelFrame target = named(c.names[i]);
            target.slot = 40 + static_cast<int>(i);
            const bool rejected = c.names[i].find("bad") != std::string::npos;
            ASSERT_EQ(prefetch.take(i, target), !rejected) << c.names[i];
            EXPECT_EQ(target.slot, 40 + static_cast<int>(i));
            EXPECT_STREQ(target.name, c.names[i].c_str());
            // Only a picture handed over is marked as read ahead.
            EXPECT_EQ(target.readAhead, rejected ? 0 : MORU_PIXEL_READ_AHEAD) << c.names[i];
            if (rejected) {
                EXPECT_EQ(target.pixels, nullptr);
                continue;
            }
            ASSERT_NE(target.pixels, nullptr);
            EXPECT_EQ(target.pixels[0], std::atoi(c.names[i].c_str() + 1)) << c.names[i];
            EXPECT_EQ(target.textureWidth, 1);
            EXPECT_EQ(target.components, 4);
            EXPECT_FLOAT_EQ(target.tmax, 1.0f);
            std::free(target.pixels);
        }
    }
    // Every taken frame was read once; frames not begun when the read-ahead
    // ended are not read any more.
    EXPECT_GE(decodeCalls.load(), static_cast<int>(c.taken));
    EXPECT_LE(decodeCalls.load(), static_cast<int>(c.names.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, PicturePrefetchCases,
    testing::Values(PrefetchCase{"OneThread", 1, {"p1", "p2", "p3", "p4"}, 4},
                    PrefetchCase{"TwoThreadsRejectedBetween", 2, {"p1", "p2bad", "p3", "p4bad", "p5", "p6"}, 6},
                    PrefetchCase{"MoreThreadsThanFrames", 8, {"p1", "p2bad", "p7"}, 3},
                    PrefetchCase{"FramesLeftWhenTheScanEnds", 2, {"p1", "p2", "p3", "p4", "p5", "p6", "p7"}, 2},
                    PrefetchCase{"NothingTaken", 2, {"p1", "p2", "p3"}, 0},
                    PrefetchCase{"NoThreadsReadsOnTake", 0, {"p1", "p2bad", "p3"}, 3}),
    [](const testing::TestParamInfo<PrefetchCase> &param) { return param.param.title; });

TEST(PicturePrefetchThreads, AsManyAsAskedButNoMoreThanFrames)
{
    struct Case {
        size_t frames;
        unsigned asked, started;
    };
    for (const Case &c : {Case{8, 2, 2}, Case{1, 2, 1}, Case{8, 0, 0}, Case{0, 4, 0}, Case{3, 16, 3}})
        EXPECT_EQ(PicturePrefetch::threadsFor(c.frames, c.asked), c.started) << c.frames << " " << c.asked;
}

}  // namespace

// The movie source, loaded from the staged morulib/moviefeed.so with dlopen and
// driven as morux drives it: OpenPixelFile, Play, then UpdateFrame with the
// frame time written before each call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include "pixel_source.h"
#include "test_movies.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MORUX_SANITIZER_ALLOCATOR 1
// From the sanitizer runtime (GCC ships no header declaring it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace morux_test {
namespace {

const PixelSourceCalls &movieSource()
{
    static const PixelSourceCalls source = loadStagedPixelSource("moviefeed");
    return source;
}

// A movie opened by the source in one slot, finalized and freed at the end.
class OpenedMovie {
public:
    // layoutsOffered: the compressed layouts morux says the GL driver takes.
    OpenedMovie(const std::string &name, int slot, uint8_t layoutsOffered = 0)
        : frame_(offering(bankFrame(TestMovies::get().folder(), name, slot), layoutsOffered)),
          answer_(movieSource().OpenPixelFile(&frame_))
    {
        if (accepted()) movieSource().Play(&frame_);
    }
    ~OpenedMovie() { releaseFrame(movieSource(), frame_); }
    OpenedMovie(const OpenedMovie &) = delete;
    OpenedMovie &operator=(const OpenedMovie &) = delete;

    bool accepted() const { return answer_ == 0; }
    int answer() const { return answer_; }
    const PixelFrame &frame() const { return frame_; }

    void update(float frameTime, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            frame_.frameTime = frameTime;
            movieSource().UpdateFrame(&frame_);
        }
    }
    void play() { movieSource().Play(&frame_); }

    // The largest difference of a channel from the colour over the whole
    // picture (alpha against 255).
    int deviationFrom(Rgb colour) const
    {
        int worst = 0;
        const uint8_t *p = frame_.pixels;
        for (int i = 0; i < frame_.imageWidth * frame_.imageHeight; ++i, p += 4) {
            worst = std::max({worst, std::abs(p[0] - colour.r), std::abs(p[1] - colour.g), std::abs(p[2] - colour.b),
                              255 - p[3]});
        }
        return worst;
    }

private:
    static PixelFrame offering(PixelFrame frame, uint8_t layouts)
    {
        frame.layoutsOffered = layouts;
        return frame;
    }

    PixelFrame frame_;
    int answer_;
};

// The output of an OpenPixelFile call.
std::string openMessages(const std::string &name, int slot, int *answer)
{
    testing::internal::CaptureStdout();
    {
        OpenedMovie movie(name, slot);
        *answer = movie.answer();
    }
    return testing::internal::GetCapturedStdout();
}

#if defined(MORUX_SANITIZER_ALLOCATOR)
// A sanitizer's allocator replaces glibc's (and AddressSanitizer keeps freed
// memory in quarantine, so the resident size grows anyway); its count of live
// bytes tells the truth.
long memoryInUseKilobytes()
{
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
}
#else
// FFmpeg's decoding threads allocate from heaps of their own, whose resident
// size steps by the allocator's padding whatever is in use; glibc's count of
// bytes in use over all heaps tells the truth.
long memoryInUseKilobytes()
{
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
}
#endif

TEST(MovieSource, LoadsWithAllEightExports)
{
    EXPECT_TRUE(movieSource().loaded);
}

struct SizeCase {
    const char *movie;
    int width, height, textureWidth, textureHeight;
    float smax, tmin;
};

class MovieSize : public testing::TestWithParam<SizeCase> {};

TEST_P(MovieSize, TextureIsTheSmallestPowersOfTwoAndTheRectangleUpright)
{
    const SizeCase &c = GetParam();
    OpenedMovie movie(c.movie, 10);
    ASSERT_TRUE(movie.accepted());
    expectPicture(movie.frame(), {1, c.width, c.height, c.textureWidth, c.textureHeight, 0.0f, c.tmin, c.smax, 0.0f});
}

INSTANTIATE_TEST_SUITE_P(Movies, MovieSize,
                         testing::Values(SizeCase{TestMovies::kLosslessColours, 320, 240, 512, 256, 0.625f, 0.9375f},
                                         SizeCase{TestMovies::kWideColours, 640, 360, 1024, 512, 0.625f, 0.703125f}));

TEST(MovieSource, WholeBufferIsOpaqueBlackBeforeTheFirstUpdate)
{
    OpenedMovie movie(TestMovies::kLosslessColours, 11);
    ASSERT_TRUE(movie.accepted());
    const PixelFrame &f = movie.frame();
    const uint8_t *p = f.pixels;
    const std::vector<uint8_t> black = {0, 0, 0, 255};
    int notBlack = 0;
    for (int i = 0; i < f.textureWidth * f.textureHeight; ++i, p += 4)
        notBlack += !std::equal(black.begin(), black.end(), p);
    EXPECT_EQ(notBlack, 0);
}

TEST(MovieSource, OpenPrintsLoadingAndSuccessLines)
{
    int answer = -1;
    const std::string out = openMessages(TestMovies::kH264Colours, 12, &answer);
    EXPECT_EQ(answer, 0);
    const std::string path = TestMovies::get().path(TestMovies::kH264Colours);
    EXPECT_NE(out.find("Loading FFmpeg Movie file ..  " + path + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Succeeded OpenFile\nCVideoTexture::Restore start....\n"), std::string::npos) << out;
}

// One step of a run: frameTime given `times` times, then the expected second
// of the colour movie on screen.
struct Step {
    float frameTime;
    int times;
    int second;
};

struct PlaybackCase {
    const char *movie;
    int tolerance;
};

class MoviePlayback : public testing::TestWithParam<PlaybackCase> {};

TEST_P(MoviePlayback, PictureIsTheOneForTheRunningTimeAndLoopsInTheSameCall)
{
    const Step steps[] = {
        {0.0f, 1, 0},    // first-frame priming: the first picture
        {0.5f, 1, 0},    // 0.5 s
        {0.07f, 10, 1},  // 1.2 s
        {1.3f, 1, 2},    // 2.5 s
        {0.45f, 1, 2},   // 2.95 s: the last picture lasts until 3 s
        {0.1f, 1, 0},    // 3.05 s is past the end: the start again, in this call
        {1.1f, 1, 1},    // the running time started again from 0
    };
    OpenedMovie movie(GetParam().movie, 20);
    ASSERT_TRUE(movie.accepted());
    float time = 0.0f;
    for (const Step &step : steps) {
        movie.update(step.frameTime, step.times);
        time += step.frameTime * step.times;
        EXPECT_LE(movie.deviationFrom(kSecondColours[step.second]), GetParam().tolerance)
            << "after " << time << " s of frame time, expected second " << step.second;
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, MoviePlayback,
                         testing::Values(PlaybackCase{TestMovies::kLosslessColours, 0},
                                         PlaybackCase{TestMovies::kH264Colours, 4},
                                         PlaybackCase{TestMovies::kWideColours, 6}));

// The largest difference of a byte between the frame's picture and a raw RGBA
// picture of the same size, rows top first.
int deviationFromRaw(const PixelFrame &frame, const std::vector<char> &raw)
{
    int worst = 0;
    for (size_t i = 0; i < raw.size(); ++i)
        worst = std::max(worst, std::abs(static_cast<uint8_t>(raw[i]) - frame.pixels[i]));
    return worst;
}

TEST(MovieSource, EveryPictureEqualsFfmpegsOwnRgbaDecode)
{
    const TestMovies &movies = TestMovies::get();
    const std::string reference = movies.path("pattern.rgba");
    ASSERT_TRUE(runFfmpeg("-i " + movies.path(TestMovies::kPattern) + " -f rawvideo -pix_fmt rgba " + reference));
    OpenedMovie movie(TestMovies::kPattern, 19);
    ASSERT_TRUE(movie.accepted());
    std::ifstream in(reference, std::ios::binary);
    std::vector<char> picture(static_cast<size_t>(movie.frame().imageWidth) * movie.frame().imageHeight * 4);
    int pictures = 0;
    // One picture a call at the movie's 10 pictures a second.
    for (float frameTime = 0.0f; in.read(picture.data(), static_cast<std::streamsize>(picture.size())); frameTime = 0.1f) {
        movie.update(frameTime);
        EXPECT_LE(deviationFromRaw(movie.frame(), picture), 1) << "picture " << pictures;
        ++pictures;
    }
    EXPECT_EQ(pictures, 30);
}

struct RateCase {
    float frameTime;
    int times;
    int second;
};

class EngineFrameRate : public testing::TestWithParam<RateCase> {};

TEST_P(EngineFrameRate, MoviePlaysAtItsOwnSpeed)
{
    const RateCase &c = GetParam();
    OpenedMovie movie(TestMovies::kLosslessColours, 21);
    ASSERT_TRUE(movie.accepted());
    movie.update(c.frameTime, c.times);
    EXPECT_EQ(movie.deviationFrom(kSecondColours[c.second]), 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, EngineFrameRate,
                         testing::Values(RateCase{1.0f / 60, 66, 1},    // 1.1 s at 60 Hz
                                         RateCase{1.0f / 60, 54, 0},    // 0.9 s at 60 Hz
                                         RateCase{1.0f / 240, 600, 2},  // 2.5 s at 240 Hz
                                         RateCase{0.7f, 2, 1},          // 1.4 s at 1.4 Hz
                                         RateCase{0.7f, 3, 2}));        // 2.1 s

TEST(MovieSource, RunningTimeDoesNotWrapAfterThirtyTwoBits)
{
    OpenedMovie movie(TestMovies::kLong, 25);
    ASSERT_TRUE(movie.accepted());
    movie.update(1.0f, TestMovies::kLongFirstSeconds - 1);
    EXPECT_EQ(movie.deviationFrom(kSecondColours[0]), 0);
    // 218 s is beyond 2^31 units of 100 ns (214.7 s).
    movie.update(1.0f, 3);
    EXPECT_EQ(movie.deviationFrom(kSecondColours[1]), 0);
}

TEST(MovieSource, PlayStartsTheMovieAgain)
{
    OpenedMovie movie(TestMovies::kLosslessColours, 22);
    ASSERT_TRUE(movie.accepted());
    movie.update(1.5f);
    ASSERT_EQ(movie.deviationFrom(kSecondColours[1]), 0);
    movie.play();
    movie.update(0.0f);
    EXPECT_EQ(movie.deviationFrom(kSecondColours[0]), 0);
}

TEST(MovieSource, SlotsPlayIndependently)
{
    OpenedMovie ahead(TestMovies::kLosslessColours, 23);
    OpenedMovie behind(TestMovies::kLosslessColours, 24);
    ASSERT_TRUE(ahead.accepted() && behind.accepted());
    ahead.update(2.2f);
    behind.update(0.2f);
    EXPECT_EQ(ahead.deviationFrom(kSecondColours[2]), 0);
    EXPECT_EQ(behind.deviationFrom(kSecondColours[0]), 0);
}

struct RejectCase {
    const char *movie;
    const char *reason;
};

class RejectedMovie : public testing::TestWithParam<RejectCase> {};

TEST_P(RejectedMovie, AnswersOneWithItsMessages)
{
    int answer = -1;
    const std::string out = openMessages(GetParam().movie, 30, &answer);
    EXPECT_EQ(answer, 1);
    EXPECT_NE(out.find(std::string(GetParam().reason) + "Fail to create Videostream\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Succeeded OpenFile"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RejectedMovie,
    testing::Values(RejectCase{"missing.mp4", "avformat_open_input(file)\n"},
                    RejectCase{TestMovies::kNotAMovie, "avformat_open_input(file)\n"},
                    RejectCase{TestMovies::kTruncatedIndexless, "avformat_open_input(file)\n"},
                    RejectCase{TestMovies::kSoundOnly, "av_find_best_stream(primary video stream) is fail!!\n"}));

struct AlphaCase {
    const char *movie;
    int tolerance;
};

class TranslucentMovie : public testing::TestWithParam<AlphaCase> {};

TEST_P(TranslucentMovie, AlphaReachesThePixels)
{
    OpenedMovie movie(GetParam().movie, 35);
    ASSERT_TRUE(movie.accepted());
    movie.update(0.0f);
    movie.update(0.45f);
    const Rgb colour = TestMovies::kTranslucentColour;
    int worst = 0;
    const uint8_t *p = movie.frame().pixels;
    for (int i = 0; i < movie.frame().imageWidth * movie.frame().imageHeight; ++i, p += 4)
        worst = std::max({worst, std::abs(p[0] - colour.r), std::abs(p[1] - colour.g), std::abs(p[2] - colour.b),
                          std::abs(p[3] - TestMovies::kTranslucentAlpha)});
    EXPECT_LE(worst, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Codecs, TranslucentMovie,
                         testing::Values(AlphaCase{TestMovies::kAlphaVp9, 2}, AlphaCase{TestMovies::kAlphaVp8, 6},
                                         AlphaCase{TestMovies::kAlphaProRes, 2},
                                         AlphaCase{TestMovies::kAlphaAnimation, 1}),
                         [](const testing::TestParamInfo<AlphaCase> &param) {
                             std::string name = param.param.movie;
                             return name.substr(0, name.find('.'));
                         });

struct OrientationCase {
    const char *name;
    int a, b, c, d;  // the display matrix
    int width, height;
    // Which of the decoded quadrants shows at the top left, top right, bottom
    // left and bottom right (0 top left, 1 top right, 2 bottom left, 3 bottom
    // right).
    int shown[4];
};

class MovieOrientation : public testing::TestWithParam<OrientationCase> {};

TEST_P(MovieOrientation, PictureIsTurnedUprightAndItsSizeIsTheDisplayedOne)
{
    const OrientationCase &c = GetParam();
    OpenedMovie movie(TestMovies::get().quadrantsWithDisplayMatrix(c.a, c.b, c.c, c.d), 36);
    ASSERT_TRUE(movie.accepted());
    const PixelFrame &f = movie.frame();
    ASSERT_EQ(f.imageWidth, c.width);
    ASSERT_EQ(f.imageHeight, c.height);
    EXPECT_EQ(f.textureWidth, c.width);
    EXPECT_EQ(f.textureHeight, c.height);
    movie.update(0.0f);
    // The centre of each displayed quadrant.
    const int xs[2] = {c.width / 4, 3 * c.width / 4};
    const int ys[2] = {c.height / 4, 3 * c.height / 4};
    for (int q = 0; q < 4; ++q) {
        const uint8_t *p = f.pixels + 4 * (ys[q / 2] * f.imageWidth + xs[q % 2]);
        const Rgb &expected = TestMovies::kQuadrantColours[c.shown[q]];
        EXPECT_LE(std::max({std::abs(p[0] - expected.r), std::abs(p[1] - expected.g), std::abs(p[2] - expected.b)}), 3)
            << "displayed quadrant " << q << " should show decoded quadrant " << c.shown[q];
    }
}

INSTANTIATE_TEST_SUITE_P(
    DisplayMatrices, MovieOrientation,
    testing::Values(OrientationCase{"Upright", 1, 0, 0, 1, 64, 32, {0, 1, 2, 3}},
                    // Phones shot upright: turned a quarter clockwise.
                    OrientationCase{"QuarterClockwise", 0, 1, -1, 0, 32, 64, {2, 0, 3, 1}},
                    OrientationCase{"HalfTurn", -1, 0, 0, -1, 64, 32, {3, 2, 1, 0}},
                    OrientationCase{"QuarterAnticlockwise", 0, -1, 1, 0, 32, 64, {1, 3, 0, 2}},
                    OrientationCase{"MirroredLeftRight", -1, 0, 0, 1, 64, 32, {1, 0, 3, 2}},
                    OrientationCase{"MirroredTopBottom", 1, 0, 0, -1, 64, 32, {2, 3, 0, 1}},
                    OrientationCase{"Transposed", 0, 1, 1, 0, 32, 64, {0, 2, 1, 3}},
                    OrientationCase{"AntiTransposed", 0, -1, -1, 0, 32, 64, {3, 1, 2, 0}}),
    [](const testing::TestParamInfo<OrientationCase> &param) { return std::string(param.param.name); });

TEST(MovieSource, SlotOutsideTheTableIsRejected)
{
    for (int slot : {-1, 128}) {
        OpenedMovie movie(TestMovies::kLosslessColours, slot);
        EXPECT_EQ(movie.answer(), 1) << slot;
    }
}

TEST(MovieSource, StreamWithoutDecoderIsAcceptedBlackAndStill)
{
    int answer = -1;
    const std::string out = openMessages(TestMovies::kUnknownCodec, 31, &answer);
    EXPECT_EQ(answer, 0);
    EXPECT_NE(out.find("CVideoTexture::Restore start....\navcodec_find_decoder(primary video stream) is fail!!\n"),
              std::string::npos)
        << out;

    OpenedMovie movie(TestMovies::kUnknownCodec, 31);
    ASSERT_TRUE(movie.accepted());
    const PixelFrame &f = movie.frame();
    expectPicture(f, {1, 0, 0, 1, 1, 0.0f, 0.0f, 0.0f, 0.0f});
    movie.update(0.5f, 4);
    const std::vector<uint8_t> black = {0, 0, 0, 255};
    EXPECT_TRUE(std::equal(black.begin(), black.end(), f.pixels));
}

TEST(MovieSource, TruncatedMoviePlaysWhatItHasAndLoopsAtItsEnd)
{
    OpenedMovie movie(TestMovies::kTruncated, 32);
    ASSERT_TRUE(movie.accepted());
    movie.update(0.0f);
    EXPECT_EQ(movie.deviationFrom(kSecondColours[0]), 0);
    // The file ends in the second second: 2.5 s is past it, so the movie
    // starts again.
    movie.update(2.5f);
    EXPECT_EQ(movie.deviationFrom(kSecondColours[0]), 0);
    movie.update(0.5f);
    EXPECT_EQ(movie.deviationFrom(kSecondColours[0]), 0);
}

TEST(MovieSource, CorruptPacketsAreSkipped)
{
    OpenedMovie movie(TestMovies::kCorrupt, 33);
    ASSERT_TRUE(movie.accepted());
    for (int i = 0; i < 200; ++i) {
        movie.update(0.05f);
        const uint8_t *p = movie.frame().pixels;
        int transparent = 0;
        for (int k = 0; k < movie.frame().imageWidth * movie.frame().imageHeight; ++k) transparent += p[4 * k + 3] != 255;
        ASSERT_EQ(transparent, 0) << "update " << i;
    }
}

// The most memory in use at the end of any of the next `updates` updates of
// 0.05 s.
long peakMemoryOver(OpenedMovie &movie, int updates)
{
    long peak = 0;
    for (int i = 0; i < updates; ++i) {
        movie.update(0.05f);
        peak = std::max(peak, memoryInUseKilobytes());
    }
    return peak;
}

TEST(MovieSource, ThousandUpdatesLeaveMemoryFlat)
{
    OpenedMovie movie(TestMovies::kPattern, 34);
    ASSERT_TRUE(movie.accepted());
    // Warm-up: several passes through the movie, loops included. The
    // decoder's buffer pools then rise and fall with the movie's pictures, so
    // the peaks of two runs of 1000 updates (about 17 passes each) are compared.
    // The movie's own decoding thread runs ahead while the peaks are read, so
    // a peak may or may not hold a picture in flight there (320 x 240 4:2:0,
    // 113 kB; 149 kB more was seen on a loaded machine). Two pictures of room:
    // a leak of even a packet an update (a few kB) would add megabytes.
    movie.update(0.05f, 400);
    const long first = peakMemoryOver(movie, 1000);
    const long second = peakMemoryOver(movie, 1000);
    ASSERT_GT(first, 0);
    EXPECT_LE(second - first, 256) << "peak kB in use over the first 1000 updates " << first << ", over the next "
                                  << second;
}

// Which of the pattern movie's pictures the frame shows: the closest of
// ffmpeg's own pictures and its largest byte difference from the frame.
struct ShownPicture {
    int index;
    int deviation;
};

ShownPicture patternPictureShown(const PixelFrame &frame)
{
    ShownPicture best{-1, 256};
    const auto &pictures = TestMovies::get().patternPictures();
    for (size_t i = 0; i < pictures.size(); ++i) {
        int worst = 0;
        for (size_t k = 0; k < pictures[i].size() && worst < best.deviation; ++k)
            worst = std::max(worst, std::abs(pictures[i][k] - frame.pixels[k]));
        if (worst < best.deviation) best = {static_cast<int>(i), worst};
    }
    return best;
}

// The running time of a movie as the caller sums its frame times, and the
// pattern picture due at it: the latest one whose time has been reached; past
// the end of the last picture the movie starts again at 0.
class PatternClock {
public:
    void advance(float frameTime)
    {
        seconds_ += frameTime;
        if (seconds_ >= kLength) seconds_ = 0.0;
    }
    int picture() const { return static_cast<int>(seconds_ * TestMovies::kPatternRate); }
    // Seconds to the nearest picture boundary after the start: a sequence that
    // lands on one would test float rounding instead of the movie.
    double marginToBoundary() const
    {
        if (seconds_ == 0.0) return 1.0;
        const double pictures = seconds_ * TestMovies::kPatternRate;
        return std::abs(pictures - std::round(pictures)) / TestMovies::kPatternRate;
    }
    double seconds() const { return seconds_; }

private:
    static constexpr double kLength = static_cast<double>(TestMovies::kPatternPictures) / TestMovies::kPatternRate;
    double seconds_ = 0.0;
};

// Each update shows the expected pattern picture, checked with the frame.
void expectPatternPicture(const OpenedMovie &movie, const PatternClock &clock, const std::string &where)
{
    ASSERT_GT(clock.marginToBoundary(), 0.0002) << where << ": the sequence lands on a picture boundary";
    const ShownPicture shown = patternPictureShown(movie.frame());
    EXPECT_EQ(shown.index, clock.picture()) << where << ", " << clock.seconds() << " s";
    EXPECT_LE(shown.deviation, 1) << where;
}

// Updates a movie just started by Play with each frame time in turn and
// checks the picture after each.
void expectPatternPicturesFromTheStart(OpenedMovie &movie, std::initializer_list<float> frameTimes,
                                       const std::string &where)
{
    PatternClock clock;
    for (float frameTime : frameTimes) {
        movie.update(frameTime);
        clock.advance(frameTime);
        expectPatternPicture(movie, clock, where + ", " + std::to_string(frameTime) + " s more");
    }
}

struct RunningTimeCase {
    const char *name;
    std::vector<float> frameTimes;
    int repeats;
    // Pause after each update, so that FFmpeg's decoding threads run ahead.
    int pauseMilliseconds;
    const char *movie = TestMovies::kPattern;
};

class MovieRunningTime : public testing::TestWithParam<RunningTimeCase> {};

TEST_P(MovieRunningTime, EveryUpdateShowsThePictureForItsRunningTime)
{
    const RunningTimeCase &c = GetParam();
    ASSERT_EQ(static_cast<int>(TestMovies::get().patternPictures().size()), TestMovies::kPatternPictures);
    OpenedMovie movie(c.movie, 40);
    ASSERT_TRUE(movie.accepted());
    PatternClock clock;
    int update = 0;
    for (int r = 0; r < c.repeats; ++r) {
        for (float frameTime : c.frameTimes) {
            movie.update(frameTime);
            clock.advance(frameTime);
            expectPatternPicture(movie, clock, "update " + std::to_string(update++));
            if (c.pauseMilliseconds) usleep(static_cast<useconds_t>(c.pauseMilliseconds) * 1000);
        }
    }
}

const std::vector<float> kIrregular = {0.0f, 0.043f, 0.117f, 0.261f, 0.052f, 0.503f, 0.011f, 0.97f, 0.33f, 0.437f, 0.204f};

INSTANTIATE_TEST_SUITE_P(
    Sequences, MovieRunningTime,
    testing::Values(RunningTimeCase{"SixtyHertzOverTwoLoops", {0.0171f}, 400, 0},
                    RunningTimeCase{"IrregularFrameTimes", kIrregular, 3, 0},
                    RunningTimeCase{"IrregularWithTheDecoderAhead", kIrregular, 3, 15},
                    // The picture lies far beyond what was decoded: the
                    // update decodes up to it.
                    RunningTimeCase{"FirstUpdateJumpsFarAhead", {2.47f, 0.31f, 1.77f, 2.95f}, 2, 0},
                    RunningTimeCase{"JumpsAfterTheDecoderRanAhead", {0.0f, 2.47f, 0.31f, 1.77f, 2.95f}, 2, 20},
                    RunningTimeCase{"SeveralPicturesEachUpdate", {0.253f}, 40, 0},
                    // The same stream in the transport streams of OBS and
                    // camcorders: the rewind must land on the first keyframe.
                    RunningTimeCase{"MpegTsOverTwoLoops", {0.0171f}, 400, 0, TestMovies::kPatternTs},
                    RunningTimeCase{"M2tsIrregularOverLoops", kIrregular, 3, 0, TestMovies::kPatternM2ts},
                    RunningTimeCase{"MpegTsJumpsFarAhead", {2.47f, 0.31f, 1.77f, 2.95f}, 2, 0, TestMovies::kPatternTs}),
    [](const testing::TestParamInfo<RunningTimeCase> &param) { return std::string(param.param.name); });

struct RestartCase {
    // Running time before Play, pause before Play, and Play calls in a row.
    float playedSeconds;
    int pauseMilliseconds;
    int plays;
};

class MovieRestart : public testing::TestWithParam<RestartCase> {};

TEST_P(MovieRestart, PlayStartsAgainFromTheFirstPicture)
{
    const RestartCase &c = GetParam();
    OpenedMovie movie(TestMovies::kPattern, 41);
    ASSERT_TRUE(movie.accepted());
    if (c.playedSeconds > 0.0f) movie.update(c.playedSeconds);
    usleep(static_cast<useconds_t>(c.pauseMilliseconds) * 1000);
    for (int i = 0; i < c.plays; ++i) movie.play();
    expectPatternPicturesFromTheStart(movie, {0.0f, 0.149f, 0.333f, 2.87f}, "after Play");
}

INSTANTIATE_TEST_SUITE_P(Moments, MovieRestart,
                         testing::Values(RestartCase{0.0f, 0, 1},     // before any update
                                         RestartCase{1.234f, 0, 1},   // mid-movie
                                         RestartCase{1.234f, 30, 1},  // after a pause
                                         RestartCase{2.96f, 30, 1},   // near the end of the stream
                                         RestartCase{0.55f, 0, 3}));  // Play after Play

TEST(MovieSource, FinalizeMidMovieAndTheSlotOpensAgain)
{
    // Finalize right after opening or updating, while FFmpeg's decoding
    // threads are busy; anything left running would write into freed memory.
    for (int round = 0; round < 12; ++round) {
        OpenedMovie movie(round % 2 ? TestMovies::kWideColours : TestMovies::kPattern, 42);
        ASSERT_TRUE(movie.accepted()) << round;
        if (round % 3) movie.update(0.71f);
    }
    OpenedMovie movie(TestMovies::kPattern, 42);
    ASSERT_TRUE(movie.accepted());
    expectPatternPicturesFromTheStart(movie, {0.0f, 1.234f}, "reopened");
}

TEST(MovieSource, OpeningAnotherMovieInASlotReplacesIt)
{
    OpenedMovie first(TestMovies::kPattern, 43);
    ASSERT_TRUE(first.accepted());
    first.update(1.25f);
    const std::vector<uint8_t> firstPixels(first.frame().pixels,
                                           first.frame().pixels + first.frame().imageWidth * first.frame().imageHeight * 4);
    OpenedMovie second(TestMovies::kLosslessColours, 43);
    ASSERT_TRUE(second.accepted());
    second.update(0.0f);
    EXPECT_EQ(second.deviationFrom(kSecondColours[0]), 0);
    second.update(1.15f);
    EXPECT_EQ(second.deviationFrom(kSecondColours[1]), 0);
    // Nothing writes into the replaced movie's frame any more.
    usleep(30 * 1000);
    EXPECT_TRUE(std::equal(firstPixels.begin(), firstPixels.end(), first.frame().pixels));
}

TEST(MovieSource, MovieWithoutADecodablePictureStaysBlackAndNeverBlocks)
{
    OpenedMovie movie(TestMovies::kUndecodable, 44);
    ASSERT_TRUE(movie.accepted());
    ASSERT_GT(movie.frame().imageWidth, 0);
    testing::internal::CaptureStderr();
    for (float frameTime : {0.0f, 0.05f, 1.7f, 3.5f, 0.0f}) {
        movie.update(frameTime, 3);
        movie.play();
    }
    movie.update(0.4f, 20);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(movie.deviationFrom({0, 0, 0}), 0);
    // Said once, naming the file; the file is not read again in every frame.
    const std::string line =
        "moviefeed: " + TestMovies::get().path(TestMovies::kUndecodable) + ": no picture decodes from start to end";
    EXPECT_NE(err.find(line), std::string::npos) << err;
    EXPECT_EQ(err.find(line), err.rfind(line)) << err;
}

// HAP movies, made here by ffmpeg's encoder: 80 x 48 (a texture of 128 x 64,
// padded on both sides) in four fields split at column 78 and row 42, inside
// blocks, so that the blocks mirrored into the padding must be turned over.
constexpr int kHapWidth = 80, kHapHeight = 48, kHapSplitX = 78, kHapSplitY = 42;
constexpr Rgb kHapFields[4] = {{200, 40, 10}, {20, 60, 220}, {30, 180, 90}, {240, 240, 240}};

std::string hapMovie(const std::string &format)
{
    const std::string name = "fields_" + format + ".mov";
    const std::string path = TestMovies::get().path(name);
    if (access(path.c_str(), F_OK) != 0) {
        auto field = [](int i, int w, int h) {
            char text[96];
            std::snprintf(text, sizeof text, "color=c=0x%02X%02X%02X:s=%dx%d:r=10:d=1[f%d];", kHapFields[i].r,
                          kHapFields[i].g, kHapFields[i].b, w, h, i);
            return std::string(text);
        };
        const int right = kHapWidth - kHapSplitX, bottom = kHapHeight - kHapSplitY;
        const std::string graph = field(0, kHapSplitX, kHapSplitY) + field(1, right, kHapSplitY) +
                                  field(2, kHapSplitX, bottom) + field(3, right, bottom) +
                                  "[f0][f1]hstack[top];[f2][f3]hstack[bottom];[top][bottom]vstack,format=rgba";
        EXPECT_TRUE(runFfmpeg("-filter_complex \"" + graph + "\" -c:v hap -format " + format + " \"" + path + "\""));
    }
    return name;
}

Rgb fieldAt(int x, int y) { return kHapFields[(x < kHapSplitX ? 0 : 1) + (y < kHapSplitY ? 0 : 2)]; }

// The texel (x, y) of a texture of S3TC blocks (DXT1 or the colour half of
// DXT5): the block's two 5:6:5 colours and what lies between them.
Rgb s3tcTexel(const uint8_t *blocks, int layout, int textureWidth, int x, int y)
{
    const size_t blockBytes = layout == MORU_PIXEL_LAYOUT_DXT1 ? 8 : 16;
    const uint8_t *block = blocks + (static_cast<size_t>(y / 4) * (textureWidth / 4) + x / 4) * blockBytes;
    if (layout == MORU_PIXEL_LAYOUT_DXT5) block += 8;
    const int c0 = block[0] | block[1] << 8, c1 = block[2] | block[3] << 8;
    auto expand = [](int c, int channel) {
        const int bits = channel == 1 ? 6 : 5, shift = channel == 0 ? 11 : channel == 1 ? 5 : 0;
        const int v = (c >> shift) & ((1 << bits) - 1);
        return v * 255 / ((1 << bits) - 1);
    };
    const int index = (block[4 + y % 4] >> (2 * (x % 4))) & 3;
    int out[3];
    for (int ch = 0; ch < 3; ++ch) {
        const int a = expand(c0, ch), b = expand(c1, ch);
        const bool four = c0 > c1 || layout == MORU_PIXEL_LAYOUT_DXT5;
        out[ch] = index == 0 ? a : index == 1 ? b : !four ? (index == 2 ? (a + b) / 2 : 0)
                                                           : index == 2 ? (2 * a + b) / 3 : (a + 2 * b) / 3;
    }
    return {static_cast<uint8_t>(out[0]), static_cast<uint8_t>(out[1]), static_cast<uint8_t>(out[2])};
}

struct HapCase {
    const char *format;
    int layout;
};

class HapMovie : public testing::TestWithParam<HapCase> {};

// Every texel, padding included, shows the picture's texel that the mirror
// gives (within what S3TC's 5:6:5 colours keep), except where the source
// block holds all four fields, which S3TC cannot keep apart.
TEST_P(HapMovie, BlocksAreHandedOverWithTheirPaddingMirrored)
{
    const HapCase &c = GetParam();
    const uint8_t offered = (1 << MORU_PIXEL_LAYOUT_DXT1) | (1 << MORU_PIXEL_LAYOUT_DXT5);
    OpenedMovie movie(hapMovie(c.format), 50, offered);
    ASSERT_TRUE(movie.accepted());
    const PixelFrame &frame = movie.frame();
    ASSERT_EQ(frame.pixelLayout, c.layout);
    expectPicture(frame, {1, kHapWidth, kHapHeight, 128, 64, 0.0f, 0.75f, 0.625f, 0.0f});
    EXPECT_EQ(frame.pictureCount, 0);
    movie.update(0.0f);
    EXPECT_EQ(frame.pictureCount, 1);
    const auto mirrored = [](int i, int size) { return i < size ? i : 2 * size - 1 - i; };
    int worst = 0, checked = 0;
    for (int y = 0; y < frame.textureHeight; ++y) {
        for (int x = 0; x < frame.textureWidth; ++x) {
            const int sx = mirrored(x, kHapWidth), sy = mirrored(y, kHapHeight);
            if (sx / 4 == kHapSplitX / 4 && sy / 4 == kHapSplitY / 4) continue;
            const Rgb got = s3tcTexel(frame.pixels, c.layout, frame.textureWidth, x, y), want = fieldAt(sx, sy);
            worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
            ++checked;
        }
    }
    EXPECT_GT(checked, 8000);
    EXPECT_LE(worst, 16);
}

INSTANTIATE_TEST_SUITE_P(Formats, HapMovie,
                         testing::Values(HapCase{"hap", MORU_PIXEL_LAYOUT_DXT1},
                                         HapCase{"hap_alpha", MORU_PIXEL_LAYOUT_DXT5}),
                         [](const testing::TestParamInfo<HapCase> &param) { return std::string(param.param.format); });

struct HapRgbaCase {
    const char *format;
    uint8_t offered;
};

class HapMovieAsRgba : public testing::TestWithParam<HapRgbaCase> {};

// Without S3TC offered, and for HAP Q without its scaled YCoCg layout offered
// (morux offers it only where it can convert it on the GPU; the blocks path
// is compared with FFmpeg's decode in engine_hap_q_upload_gl_test), FFmpeg
// decodes the picture to RGBA.
TEST_P(HapMovieAsRgba, IsDecodedToRgbaWithItsColours)
{
    const HapRgbaCase &c = GetParam();
    OpenedMovie movie(hapMovie(c.format), 51, c.offered);
    ASSERT_TRUE(movie.accepted());
    ASSERT_EQ(movie.frame().pixelLayout, MORU_PIXEL_LAYOUT_RGBA);
    movie.update(0.0f);
    const PixelFrame &frame = movie.frame();
    int worst = 0;
    for (int y = 0; y < kHapHeight; ++y) {
        for (int x = 0; x < kHapWidth; ++x) {
            if (x / 4 == kHapSplitX / 4 && y / 4 == kHapSplitY / 4) continue;
            const uint8_t *p = frame.pixels + (static_cast<size_t>(y) * kHapWidth + x) * 4;
            const Rgb want = fieldAt(x, y);
            worst = std::max({worst, std::abs(p[0] - want.r), std::abs(p[1] - want.g), std::abs(p[2] - want.b)});
        }
    }
    EXPECT_LE(worst, 16);
}

INSTANTIATE_TEST_SUITE_P(Formats, HapMovieAsRgba,
                         testing::Values(HapRgbaCase{"hap", 0}, HapRgbaCase{"hap_alpha", 0},
                                         HapRgbaCase{"hap_q", (1 << MORU_PIXEL_LAYOUT_DXT1) |
                                                                  (1 << MORU_PIXEL_LAYOUT_DXT5)}),
                         [](const testing::TestParamInfo<HapRgbaCase> &param) {
                             return std::string(param.param.format) + (param.param.offered ? "_offered" : "");
                         });

// pictureCount moves only when a new picture is written (so morux uploads
// only then), and pictures whose successor was due in the same update are
// counted as passed over: 10 pictures a second updated every 0.25 s show
// every second or third picture: 21 pictures to 2.0 s, 9 shown, 12 passed over.
TEST(MovieSource, CountsPicturesShownAndPassedOver)
{
    OpenedMovie movie(TestMovies::kPattern, 52);
    ASSERT_TRUE(movie.accepted());
    movie.update(0.0f);
    EXPECT_EQ(movie.frame().pictureCount, 1);
    movie.update(0.02f);
    EXPECT_EQ(movie.frame().pictureCount, 1) << "the same picture is due";
    movie.update(0.08f);
    EXPECT_EQ(movie.frame().pictureCount, 2);
    testing::internal::CaptureStderr();
    setenv("MORUX_MOVIE_REPORT", "0", 1);
    {
        OpenedMovie paced(TestMovies::kPattern, 53);
        ASSERT_TRUE(paced.accepted());
        paced.update(0.0f);
        paced.update(0.25f, 8);  // running time 2.0 s: picture 20
    }
    unsetenv("MORUX_MOVIE_REPORT");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("updates=9 shown=9 passed_over=12"), std::string::npos) << err;
}

// A reload: the movie is opened, and its first picture decoded, on a reader
// thread (DecodePixelFile), then taken over by OpenPixelFile without reading,
// replacing the movie the slot played; a frame whose movie was not opened
// ahead is refused.
TEST(MovieSource, AMovieOpenedAheadOnAReaderThreadReplacesTheSlotsMovie)
{
    ASSERT_TRUE(movieSource().loaded);
    Dl_info staged{};
    ASSERT_NE(dladdr(reinterpret_cast<void *>(movieSource().OpenPixelFile), &staged), 0);
    void *library = dlopen(staged.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    const auto decode = reinterpret_cast<MoruPixelDecodeFile>(dlsym(library, "DecodePixelFile"));
    ASSERT_NE(decode, nullptr) << "the movie source has no DecodePixelFile";
    const auto deviation = [](const PixelFrame &frame, Rgb colour) {
        int worst = 0;
        const uint8_t *p = frame.pixels;
        for (int i = 0; i < frame.imageWidth * frame.imageHeight; ++i, p += 4)
            worst = std::max({worst, std::abs(p[0] - colour.r), std::abs(p[1] - colour.g), std::abs(p[2] - colour.b)});
        return worst;
    };

    OpenedMovie playing(TestMovies::kPattern, 44);
    ASSERT_TRUE(playing.accepted());
    playing.update(0.5f);
    PixelFrame ahead = bankFrame(TestMovies::get().folder(), TestMovies::kLosslessColours, 44);
    int answer = -1;
    std::thread reader([&] { answer = decode(&ahead); });
    reader.join();
    ASSERT_EQ(answer, 0);
    EXPECT_EQ(ahead.dynamic, 1);
    EXPECT_EQ(ahead.pictureCount, 1);
    EXPECT_EQ(deviation(ahead, kSecondColours[0]), 0) << "the first picture is in the buffer";

    ahead.readAhead = MORU_PIXEL_READ_AHEAD;
    uint8_t *const buffer = ahead.pixels;
    ASSERT_EQ(movieSource().OpenPixelFile(&ahead), 0);
    EXPECT_EQ(ahead.readAhead, 0);
    EXPECT_EQ(ahead.pixels, buffer);
    // It plays on from its first picture (no Play); the slot's old movie is gone.
    ahead.frameTime = 1.15f;
    movieSource().UpdateFrame(&ahead);
    EXPECT_EQ(deviation(ahead, kSecondColours[1]), 0);
    EXPECT_EQ(ahead.pictureCount, 2);

    PixelFrame notAhead = bankFrame(TestMovies::get().folder(), TestMovies::kLosslessColours, 45);
    notAhead.readAhead = MORU_PIXEL_READ_AHEAD;
    testing::internal::CaptureStdout();
    EXPECT_EQ(movieSource().OpenPixelFile(&notAhead), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("was not opened ahead into slot 45"), std::string::npos);
    std::free(ahead.pixels);  // playing's end finalizes slot 44 and frees its own buffer
}

}  // namespace
}  // namespace morux_test

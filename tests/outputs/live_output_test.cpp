// The live output's worker and pool: pictures reach the writer in order with
// their real times, a busy writer makes the frame drop and count instead of
// wait, a file fault ends the recording with one line, a stream retries with
// growing back-off and starts its times again; the real writer keeps a
// variable frame rate. Target names and pool sizes as tables.
#include "live_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "live_outputs.h"
#include "output_target.h"
#include "scratch_folder.h"

namespace morux {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 8, kHeight = 4;

// What the writers of one test saw; the test steers them through it.
struct WriterLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int64_t> pts;          // every picture written, all opens
    std::vector<uint8_t> firstBytes;   // the first byte of each picture
    std::vector<Clock::time_point> opens;
    int finishes = 0;
    int failOpens = 0;     // the next opens that fail
    int failAtWrite = -1;  // the write (0-based, over all opens) that fails
    bool gateOpen = true;  // writes wait while false

    template <typename Predicate>
    bool waitFor(Predicate done)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), done);
    }
};

// A writer that records what it is given, can be held and can fail: the
// worker's logic is checked without the encoder's timing.
class LoggingWriter : public VideoWriter {
public:
    explicit LoggingWriter(WriterLog &log) : log_(log) {}
    bool write(const uint8_t *rgba, int64_t pts, std::string *error) override
    {
        std::unique_lock<std::mutex> lock(log_.mutex);
        log_.changed.wait(lock, [this] { return log_.gateOpen; });
        if (static_cast<int>(log_.pts.size()) == log_.failAtWrite) {
            log_.failAtWrite = -1;
            *error = "video output t: cannot write: No space left on device";
            log_.changed.notify_all();
            return false;
        }
        log_.pts.push_back(pts);
        log_.firstBytes.push_back(rgba[0]);
        log_.changed.notify_all();
        return true;
    }
    bool finish(std::string *) override
    {
        std::lock_guard<std::mutex> lock(log_.mutex);
        ++log_.finishes;
        log_.changed.notify_all();
        return true;
    }

private:
    WriterLog &log_;
};

LiveOutputSettings settingsFor(WriterLog &log, bool reconnect)
{
    LiveOutputSettings settings;
    settings.label = reconnect ? "stream" : "record";
    settings.reconnect = reconnect;
    settings.poolBytes = 4 * kWidth * kHeight * 4;  // four pictures
    settings.firstRetryMillis = 40;
    settings.lastRetryMillis = 160;
    settings.open = [&log](const VideoWriterOptions &, std::string *error) -> std::unique_ptr<VideoWriter> {
        std::lock_guard<std::mutex> lock(log.mutex);
        log.opens.push_back(Clock::now());
        log.changed.notify_all();
        if (log.failOpens > 0) {
            --log.failOpens;
            *error = "video output t: cannot open for writing: Connection refused";
            return nullptr;
        }
        return std::make_unique<LoggingWriter>(log);
    };
    return settings;
}

VideoWriterOptions target()
{
    VideoWriterOptions options;
    options.target = "t";
    options.width = kWidth;
    options.height = kHeight;
    return options;
}

bool waitAccepting(LiveOutput &output)
{
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!output.accepting() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return output.accepting();
}

std::vector<std::string> messages(LiveOutput &output)
{
    std::vector<std::string> lines;
    char line[LiveOutput::kMessageBytes];
    for (int tries = 0; tries < 100; ++tries) {
        if (output.takeMessage(line, sizeof line))
            lines.emplace_back(line);
        else if (!lines.empty())
            break;
    }
    return lines;
}

std::vector<uint8_t> picture(uint8_t value, int width = kWidth, int height = kHeight)
{
    return std::vector<uint8_t>(static_cast<size_t>(width * height * 4), value);
}

TEST(LiveOutput, WritesEveryPictureInOrderWithItsTimeLessTheFirstAndFinishesOnStop)
{
    WriterLog log;
    LiveOutput output(settingsFor(log, false));
    output.start(target());
    ASSERT_TRUE(waitAccepting(output));
    // Two pictures read at the same microsecond still get increasing times.
    const int64_t times[] = {5000000, 5016000, 5016000, 5100000};
    for (int i = 0; i < 4; ++i) {
        output.offer(picture(static_cast<uint8_t>(10 + i)).data(), times[i]);
        ASSERT_TRUE(log.waitFor([&] { return log.pts.size() == static_cast<size_t>(i + 1); }));
    }
    output.stop();
    output.waitIdle();
    EXPECT_EQ(log.pts, (std::vector<int64_t>{0, 16000, 16001, 100000}));
    EXPECT_EQ(log.firstBytes, (std::vector<uint8_t>{10, 11, 12, 13}));
    EXPECT_EQ(log.finishes, 1);
    EXPECT_EQ(output.framesOffered(), 4u);
    EXPECT_EQ(output.framesWritten(), 4u);
    EXPECT_EQ(output.framesDropped(), 0u);
    const std::vector<std::string> lines = messages(output);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "record: recording to 8x4 t");
    EXPECT_EQ(lines[1], "record: t finished: 4 frames drawn, 4 written, 0 dropped, 0.100 s");
    // Stopped: pictures are no longer taken.
    output.offer(picture(1).data(), 6000000);
    EXPECT_EQ(output.framesOffered(), 4u);
}

// An H.264 output on a renderer that does not draw the planes: the frame
// hands over RGBA, the buffer holds the planes (black and white RGBA are
// luma 16 and 235 at limited range), and a picture of another size than
// the output was started with is not taken.
TEST(LiveOutput, RgbaHandedToAPlanesOutputArrivesConverted)
{
    WriterLog log;
    LiveOutput output(settingsFor(log, false));
    VideoWriterOptions options = target();
    options.layout = PictureLayout::Yuv420pPlanes;
    output.start(options);
    ASSERT_TRUE(waitAccepting(output));
    output.offerRgbaAsPlanes(picture(0).data(), kWidth, kHeight, 1000);
    output.offerRgbaAsPlanes(picture(255).data(), kWidth, kHeight, 2000);
    ASSERT_TRUE(log.waitFor([&] { return log.pts.size() == 2; }));
    output.offerRgbaAsPlanes(picture(255, kWidth * 2, kHeight).data(), kWidth * 2, kHeight, 3000);
    output.stop();
    output.waitIdle();
    EXPECT_EQ(log.firstBytes, (std::vector<uint8_t>{16, 235}));
    EXPECT_EQ(output.framesOffered(), 2u);
}

TEST(LiveOutput, ABusyWriterMakesTheFrameDropAndCountNotWait)
{
    WriterLog log;
    LiveOutput output(settingsFor(log, false));
    output.start(target());
    ASSERT_TRUE(waitAccepting(output));
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        log.gateOpen = false;
    }
    // The four buffers fill (a buffer comes back only after its write,
    // which the held writer does not finish); the rest are dropped at once.
    const auto before = Clock::now();
    for (int i = 0; i < 20; ++i) output.offer(picture(static_cast<uint8_t>(i)).data(), 1000 * i);
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(1));
    EXPECT_EQ(output.framesOffered(), 20u);
    EXPECT_EQ(output.framesDropped(), 16u);
    EXPECT_EQ(output.takeDropped(), 16u);
    EXPECT_EQ(output.takeDropped(), 0u);
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        log.gateOpen = true;
    }
    log.changed.notify_all();
    output.stop();
    output.waitIdle();
    EXPECT_EQ(output.framesWritten(), 4u);
    EXPECT_EQ(log.firstBytes, (std::vector<uint8_t>{0, 1, 2, 3}));
}

TEST(LiveOutput, AFileFaultEndsTheRecordingWithOneLineAndTheShowGoesOn)
{
    WriterLog log;
    log.failAtWrite = 2;
    LiveOutput output(settingsFor(log, false));
    output.start(target());
    ASSERT_TRUE(waitAccepting(output));
    for (int i = 0; i < 3; ++i) {
        output.offer(picture(1).data(), 1000 * i);
        log.waitFor([&] { return log.failAtWrite < 0 || log.pts.size() > static_cast<size_t>(i); });
    }
    output.waitIdle();
    EXPECT_FALSE(output.running());
    EXPECT_FALSE(output.accepting());
    EXPECT_EQ(log.finishes, 1);  // the file is closed as far as it got
    const std::vector<std::string> lines = messages(output);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "record: video output t: cannot write: No space left on device");
    EXPECT_EQ(lines[2], "record: t cut short by the fault, playable up to it: 3 frames drawn, 2 written, 0 dropped, "
                        "0.001 s");
    output.offer(picture(1).data(), 9000);  // after the fault: ignored, never blocks
    EXPECT_EQ(output.framesOffered(), 3u);

    // A new start is a new recording.
    output.start(target());
    EXPECT_TRUE(output.running());
    ASSERT_TRUE(waitAccepting(output));
    output.stop();
    output.waitIdle();
    EXPECT_EQ(log.finishes, 2);
}

TEST(LiveOutput, AFileThatCannotBeOpenedIsOneLineAndNoRecording)
{
    WriterLog log;
    log.failOpens = 1;
    LiveOutput output(settingsFor(log, false));
    output.start(target());
    ASSERT_TRUE(log.waitFor([&] { return !log.opens.empty(); }));
    output.waitIdle();
    EXPECT_FALSE(output.running());
    const std::vector<std::string> lines = messages(output);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "record: video output t: cannot open for writing: Connection refused");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(log.opens.size(), 1u);  // a file is not retried
}

TEST(LiveOutput, AStreamRetriesWithGrowingBackOffThenStartsItsTimesAgainAfterAFault)
{
    WriterLog log;
    log.failOpens = 3;
    LiveOutput output(settingsFor(log, true));
    output.start(target());
    ASSERT_TRUE(waitAccepting(output));
    ASSERT_EQ(log.opens.size(), 4u);
    // Waits of 40, 80, 160 ms (give or take the worker's 10 ms poll).
    const double waits[] = {40, 80, 160};
    for (int i = 0; i < 3; ++i) {
        const double ms = std::chrono::duration<double, std::milli>(log.opens[i + 1] - log.opens[i]).count();
        EXPECT_GE(ms, waits[i] - 1) << "retry " << i;
        EXPECT_LT(ms, waits[i] + 2000) << "retry " << i;
    }
    EXPECT_TRUE(output.running());  // a stream being retried is still on

    // The receiver goes away at the second picture: one line, a reconnect,
    // and the new connection's times start at zero.
    log.failAtWrite = 1;
    output.offer(picture(1).data(), 1000000);
    output.offer(picture(2).data(), 1020000);
    ASSERT_TRUE(log.waitFor([&] { return log.failAtWrite < 0; }));
    ASSERT_TRUE(log.waitFor([&] { return log.opens.size() == 5u; }));
    ASSERT_TRUE(waitAccepting(output));
    output.offer(picture(3).data(), 3000000);
    output.offer(picture(4).data(), 3040000);
    ASSERT_TRUE(log.waitFor([&] { return log.pts.size() == 3u; }));
    EXPECT_EQ(log.pts, (std::vector<int64_t>{0, 0, 40000}));
    output.stop();
    output.waitIdle();
    // One line per fault, not one per attempt.
    const std::vector<std::string> lines = messages(output);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0],
              "stream: video output t: cannot open for writing: Connection refused; retrying every 0.0 to 0.2 s");
    EXPECT_EQ(lines[1], "stream: streaming to 8x4 t after 3 failed attempts");
    EXPECT_EQ(lines[2],
              "stream: video output t: cannot write: No space left on device; reconnecting every 0.0 to 0.2 s");
    EXPECT_EQ(lines[3], "stream: streaming again to 8x4 t");
    EXPECT_EQ(lines[4], "stream: t finished: 4 frames drawn, 3 written, 0 dropped, 0.040 s");
}

// "pts_time" of every frame in a file, as ffprobe reads them.
std::vector<double> frameTimes(const std::string &path)
{
    std::vector<double> times;
    const std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries frame=pts_time -of csv=p=0 '" + path + "'";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return times;
    double t = 0;
    while (std::fscanf(pipe, "%lf", &t) == 1) times.push_back(t);
    pclose(pipe);
    return times;
}

TEST(LiveOutput, TheRealWriterKeepsThePicturesRealTimes)
{
    morux_test::ScratchFolder folder;
    LiveOutputSettings settings;
    settings.label = "record";
    LiveOutput output(settings);
    VideoWriterOptions options;
    options.target = folder.file("vfr.mkv");
    options.width = 64;
    options.height = 48;
    options.codec = "ffv1";
    output.start(options);
    ASSERT_TRUE(waitAccepting(output));
    // A show that stutters: frames 16, 50 and 100 ms apart.
    const int64_t times[] = {2000000, 2016000, 2066000, 2166000, 2182000};
    for (int64_t t : times) {
        output.offer(picture(static_cast<uint8_t>(t / 1000 % 256), options.width, options.height).data(), t);
        const uint64_t offered = output.framesOffered();
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (output.framesWritten() < offered && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    output.stop();
    output.waitIdle();
    const std::vector<double> got = frameTimes(options.target);
    ASSERT_EQ(got.size(), 5u);
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i] - got[0], static_cast<double>(times[i] - times[0]) / 1e6, 0.0015) << "frame " << i;
}

TEST(LiveOutputTargets, TakeNamesNeverOverwriteAnEarlierTake)
{
    const std::time_t at = 1765650000;  // local time varies: only the form of the stamp is checked
    const struct {
        const char *base;
        int take;
        const char *expected;
    } cases[] = {
        {"show.mkv", 1, "show.mkv"},
        {"show.mkv", 2, "show-2.mkv"},
        {"takes/show.final.mp4", 3, "takes/show.final-3.mp4"},
        {"takes.d/show", 2, "takes.d/show-2"},
        {".hidden", 2, ".hidden-2"},
    };
    char name[256];
    for (const auto &c : cases) {
        recordTakeName(c.base, c.take, at, name, sizeof name);
        EXPECT_STREQ(name, c.expected) << c.base << " take " << c.take;
    }
    recordTakeName("", 1, at, name, sizeof name);
    EXPECT_EQ(std::strlen(name), std::strlen("morux-20251213-183000.mkv")) << name;
    EXPECT_EQ(std::strncmp(name, "morux-20", 8), 0) << name;
    recordTakeName("", 2, at, name, sizeof name);
    EXPECT_STREQ(name + std::strlen(name) - 6, "-2.mkv") << name;
}

TEST(LiveOutputTargets, SchemesOfUrlsAndWhetherThisFfmpegWritesThem)
{
    const struct {
        const char *target;
        const char *scheme;
        bool written;
    } cases[] = {
        {"udp://127.0.0.1:19240", "udp", true}, {"srt://127.0.0.1:19241?mode=caller", "srt", true},
        {"rtmp://127.0.0.1/live/x", "rtmp", true}, {"nosuch://host", "nosuch", false},
        {"show.mkv", "", false},                 {"takes/a://b.mkv", "", false},
        {"://x", "", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(urlScheme(c.target), c.scheme) << c.target;
        if (*c.scheme) {
            EXPECT_EQ(ffmpegWritesScheme(c.scheme), c.written) << c.target;
        }
    }
    EXPECT_NE(ffmpegOutputSchemes().find("udp"), std::string::npos);
}

TEST(LiveOutputTargets, PoolAndPictureSizes)
{
    EXPECT_EQ(livePoolBuffers(1920 * 1080 * 4, 64u << 20), 8u);
    EXPECT_EQ(livePoolBuffers(614 * 460 * 4, 64u << 20), LiveOutput::kMaxBuffers);
    EXPECT_EQ(livePoolBuffers(3840 * 2160 * 4, 64u << 20), LiveOutput::kMinBuffers);
    const struct {
        OutputRegion region;
        int width, height;
    } cases[] = {{{409, 307, 615, 461}, 614, 460}, {{0, 0, 1920, 1080}, 1920, 1080}, {{5, 5, 1, 0}, 2, 2}};
    for (const auto &c : cases) {
        const OutputRegion size = outputSizeOf(c.region);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        EXPECT_EQ(size.x, c.region.x);
    }
    // The indicators sit side by side at the top, clear of each other.
    const OutputRegion record = recordIndicatorRect(768), stream = streamIndicatorRect(768);
    EXPECT_EQ(record.y + record.height, 768 - 4);
    EXPECT_EQ(stream.y, record.y);
    EXPECT_GT(stream.x, record.x + record.width);
}

}  // namespace
}  // namespace morux

// The video writer: files of each container and codec read back by ffprobe
// and ffmpeg, a file cut off by a crash still playable, and the faults that
// must give one clear line.
#include "video_writer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "rgba_to_yuv.h"
#include "scratch_folder.h"
#include "swscale_planes.h"

namespace {

using morux::PictureLayout;
using morux::VideoWriter;
using morux::VideoWriterOptions;

std::string run(const std::string &command) {
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, got);
    pclose(pipe);
    return out;
}

// "width,height,frames,duration" of the first video stream, as ffprobe
// counts them by decoding the file.
struct Probe {
    int width = 0, height = 0, frames = 0;
    double duration = 0;
};

Probe probe(const std::string &path) {
    const std::string out =
        run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=width,height,nb_read_frames:format=duration -of default=nw=1 '" +
            path + "' 2>/dev/null");
    Probe p;
    // key=value lines; MPEG-TS repeats the stream under its program, the
    // first of each is taken.
    std::istringstream lines(out);
    std::string line;
    bool seen[4] = {};
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "width" && !seen[0]) seen[0] = true, p.width = std::atoi(value.c_str());
        if (key == "height" && !seen[1]) seen[1] = true, p.height = std::atoi(value.c_str());
        if (key == "nb_read_frames" && !seen[2]) seen[2] = true, p.frames = std::atoi(value.c_str());
        if (key == "duration" && !seen[3]) seen[3] = true, p.duration = std::atof(value.c_str());
    }
    if (!(seen[0] && seen[1] && seen[2] && seen[3])) ADD_FAILURE() << "ffprobe of " << path << " said: " << out;
    return p;
}

// A picture whose upper half (in the shown picture) is red and lower half
// blue, with the frame number in green, rows bottom-up as GL reads them.
std::vector<uint8_t> picture(int width, int height, int frame) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int row = 0; row < height; ++row) {
        const bool upperHalf = row >= height / 2;  // bottom-up: the last rows are shown at the top
        for (int x = 0; x < width; ++x) {
            uint8_t *px = &rgba[(size_t(row) * width + x) * 4];
            px[0] = upperHalf ? 255 : 0;
            px[1] = uint8_t(frame * 4);
            px[2] = upperHalf ? 0 : 255;
            px[3] = 255;
        }
    }
    return rgba;
}

int64_t micros(int frame, int fps) { return (int64_t(frame) * 1000000 + fps / 2) / fps; }

bool writeFrames(VideoWriter &writer, int width, int height, int count, int fps) {
    std::string error;
    for (int i = 0; i < count; ++i)
        if (!writer.write(picture(width, height, i).data(), micros(i, fps), &error)) {
            ADD_FAILURE() << error;
            return false;
        }
    return true;
}

struct FileCase {
    const char *name;
    const char *codec;
};

class VideoWriterFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(VideoWriterFiles, FrameCountSizeAndDurationAsWritten) {
    morux_test::ScratchFolder folder;
    const std::string path = folder.file(GetParam().name);
    VideoWriterOptions options;
    options.target = path;
    options.width = 96;
    options.height = 64;
    options.codec = GetParam().codec;
    options.frameRateHint = 30;
    std::string error;
    auto writer = VideoWriter::open(options, &error);
    ASSERT_TRUE(writer) << error;
    ASSERT_TRUE(writeFrames(*writer, 96, 64, 45, 30));
    ASSERT_TRUE(writer->finish(&error)) << error;
    EXPECT_TRUE(writer->finish(&error)) << "a second finish is harmless";

    const Probe p = probe(path);
    EXPECT_EQ(p.width, 96);
    EXPECT_EQ(p.height, 64);
    EXPECT_EQ(p.frames, 45);
    EXPECT_NEAR(p.duration, 1.5, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoWriterFiles,
                         ::testing::Values(FileCase{"h264.mp4", "h264"}, FileCase{"h264.mkv", "h264"},
                                           FileCase{"h264.ts", "h264"}, FileCase{"ffv1.mkv", "ffv1"},
                                           FileCase{"utvideo.mkv", "utvideo"}, FileCase{"mjpeg.mkv", "mjpeg"}));

// A lossless file decodes to the exact pictures written, the right way up.
TEST(VideoWriter, LosslessPicturesComeBackExactAndUpright) {
    morux_test::ScratchFolder folder;
    const std::string path = folder.file("exact.mkv");
    VideoWriterOptions options{path, 32, 16, "ffv1", 60};
    std::string error;
    auto writer = VideoWriter::open(options, &error);
    ASSERT_TRUE(writer) << error;
    ASSERT_TRUE(writeFrames(*writer, 32, 16, 3, 60));
    ASSERT_TRUE(writer->finish(&error)) << error;

    const std::string raw = run("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt rgba -");
    ASSERT_EQ(raw.size(), size_t(32 * 16 * 4 * 3));
    for (int frame = 0; frame < 3; ++frame) {
        std::vector<uint8_t> expected = picture(32, 16, frame);
        // The decoder gives rows top-down: compare against the written rows in reverse.
        for (int row = 0; row < 16; ++row) {
            const auto *decoded = reinterpret_cast<const uint8_t *>(raw.data()) + (size_t(frame) * 16 + row) * 32 * 4;
            const uint8_t *written = &expected[size_t(15 - row) * 32 * 4];
            ASSERT_EQ(0, std::memcmp(decoded, written, 32 * 4)) << "frame " << frame << " row " << row;
        }
    }
}

// Pictures at exact 1/fps times give an even frame rate in the file.
TEST(VideoWriter, ExactFrameTimesGiveAnEvenRate) {
    morux_test::ScratchFolder folder;
    const std::string path = folder.file("even.mp4");
    auto writer = VideoWriter::open({path, 64, 32, "h264", 60}, nullptr);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writeFrames(*writer, 64, 32, 120, 60));
    ASSERT_TRUE(writer->finish(nullptr));
    EXPECT_EQ(run("ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate,avg_frame_rate "
                  "-of csv=p=0 '" + path + "'"),
              "60/1,60/1\n");
}

// A writer whose process dies without finishing leaves a playable file
// holding every fragment before the last key frame.
TEST(VideoWriter, FileCutByACrashStillPlays) {
    morux_test::ScratchFolder folder;
    const std::string path = folder.file("crash.mp4");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto writer = VideoWriter::open({path, 64, 32, "h264", 30}, nullptr);
        if (!writer) _exit(2);
        for (int i = 0; i < 75; ++i)
            if (!writer->write(picture(64, 32, i).data(), micros(i, 30), nullptr)) _exit(3);
        _exit(0);  // no finish, no trailer, no destructor
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    const Probe p = probe(path);
    // Key frames every 30 pictures: the two first seconds are in closed
    // fragments; what the encoder still held is lost.
    EXPECT_GE(p.frames, 30);
    EXPECT_LE(p.frames, 75);
    EXPECT_EQ(p.width, 64);
}

// Only the 4:2:0 encoder takes the planes converted on the GPU; the others
// keep their own formats (the lossless ones stay pixel-exact).
TEST(VideoWriter, PlanesForTheFourTwoZeroEncoderOnly) {
    const struct {
        const char *codec;
        PictureLayout layout;
    } cases[] = {{"h264", PictureLayout::Yuv420pPlanes}, {"ffv1", PictureLayout::RgbaBottomUp},
                 {"utvideo", PictureLayout::RgbaBottomUp}, {"mjpeg", PictureLayout::RgbaBottomUp},
                 {"nosuchcodec", PictureLayout::RgbaBottomUp}};
    for (const auto &c : cases) EXPECT_EQ(morux::cheapestLayoutFor(c.codec), c.layout) << c.codec;
    EXPECT_EQ(morux::pictureBytesOf(PictureLayout::Yuv420pPlanes, 98, 54), 98u * 54 * 3 / 2);
    EXPECT_EQ(morux::pictureBytesOf(PictureLayout::RgbaBottomUp, 98, 54), 98u * 54 * 4);

    std::string error;
    VideoWriterOptions options{"/tmp/morux-planes.mkv", 64, 32, "ffv1", 30};
    options.layout = PictureLayout::Yuv420pPlanes;
    EXPECT_FALSE(VideoWriter::open(options, &error));
    EXPECT_NE(error.find("not the yuv420p planes"), std::string::npos) << error;
}

// The planes (here swscale's, laid out as the GPU draws them) give the file
// the RGBA path gives: the same decoded pictures, tagged BT.601 limited range.
// The planes of a bottom-up RGBA picture as the live outputs convert them.
std::vector<uint8_t> convertedPlanes(const std::vector<uint8_t> &rgba, int width, int height) {
    std::vector<uint8_t> planes(morux::pictureBytesOf(PictureLayout::Yuv420pPlanes, width, height));
    morux::rgbaBottomUpToPlanes(rgba.data(), width, height, planes.data());
    return planes;
}

// A picture with an edge in green across it, so that chroma filters show.
std::vector<uint8_t> edgedPicture(int width, int height, int index) {
    std::vector<uint8_t> rgba = picture(width, height, index);
    for (int x = 0; x < width; ++x) rgba[size_t(x) * 4 + 1] = uint8_t(x * 2);
    return rgba;
}

// The planes given ready (as the live outputs convert them on the frame's
// hand-over) are encoded exactly as the writer's own conversion of the RGBA
// picture: the same file, picture for picture.
TEST(VideoWriter, PlanesEncodeAsTheRgbaPathDoes) {
    morux_test::ScratchFolder folder;
    const int width = 98, height = 54, frames = 8;
    std::string decoded[2];
    for (const PictureLayout layout : {PictureLayout::RgbaBottomUp, PictureLayout::Yuv420pPlanes}) {
        const std::string path = folder.file(layout == PictureLayout::RgbaBottomUp ? "rgba.mkv" : "planes.mkv");
        VideoWriterOptions options{path, width, height, "h264", 30};
        options.live = true;
        options.layout = layout;
        std::string error;
        auto writer = VideoWriter::open(options, &error);
        ASSERT_TRUE(writer) << error;
        for (int i = 0; i < frames; ++i) {
            const std::vector<uint8_t> rgba = edgedPicture(width, height, i);
            const std::vector<uint8_t> given =
                layout == PictureLayout::RgbaBottomUp ? rgba : convertedPlanes(rgba, width, height);
            ASSERT_TRUE(writer->write(given.data(), micros(i, 30), &error)) << error;
        }
        ASSERT_TRUE(writer->finish(&error)) << error;
        EXPECT_EQ(run("ffprobe -v error -select_streams v:0 -show_entries stream=color_space,color_range "
                      "-of csv=p=0 '" + path + "'"),
                  "tv,smpte170m\n");
        decoded[layout == PictureLayout::RgbaBottomUp ? 0 : 1] =
            run("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt yuv420p -");
    }
    ASSERT_EQ(decoded[0].size(), size_t(width) * height * 3 / 2 * frames);
    EXPECT_TRUE(decoded[0] == decoded[1]);
}

// The CPU conversion's colours are those the file is tagged with (BT.601,
// limited range) and those the GPU pass makes: swscale's conversion of the
// same picture, upright, within one code for luma; chroma within two, the two
// averaging a 2 x 2 block in different orders.
TEST(VideoWriter, RgbaPathConvertsAsSwscaleDoes) {
    const int width = 98, height = 54;
    const std::vector<uint8_t> rgba = edgedPicture(width, height, 3);
    const std::vector<uint8_t> ours = convertedPlanes(rgba, width, height);
    const std::vector<uint8_t> reference = morux_test::swscalePlanes(rgba.data(), width, height);
    ASSERT_EQ(ours.size(), reference.size());
    const size_t luma = size_t(width) * height;
    int worstLuma = 0, worstChroma = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        int &worst = i < luma ? worstLuma : worstChroma;
        worst = std::max(worst, std::abs(int(ours[i]) - int(reference[i])));
    }
    EXPECT_LE(worstLuma, 1);
    EXPECT_LE(worstChroma, 2);
}

struct FaultCase {
    const char *target;
    const char *codec;
    int width;
    const char *cause;  // a piece of the one-line message
};

class VideoWriterFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(VideoWriterFaults, OneLineNamingTheTarget) {
    const FaultCase &c = GetParam();
    std::string error;
    auto writer = VideoWriter::open({c.target, c.width, 32, c.codec, 30}, &error);
    EXPECT_FALSE(writer);
    EXPECT_NE(error.find(c.target), std::string::npos) << error;
    EXPECT_NE(error.find(c.cause), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, VideoWriterFaults,
    ::testing::Values(FaultCase{"/no/such/folder/out.mp4", "h264", 64, "No such file or directory"},
                      FaultCase{"/tmp/morux-unknown-codec.mkv", "nosuchcodec", 64, "unknown codec 'nosuchcodec'"},
                      FaultCase{"/tmp/morux-no-extension", "h264", 64, "no container"},
                      FaultCase{"bogus://127.0.0.1:19280", "h264", 64, "unknown or unsupported URL scheme"},
                      FaultCase{"/tmp/morux-odd.mp4", "h264", 63, "libx264 in yuv420p needs a picture size divisible by 2"},
                      FaultCase{"/tmp/morux-empty.mp4", "h264", 0, "not positive"}));

// A disk that fills up (a file size limit stands in for it): write fails
// with a clear line, and the file up to the fault still plays.
TEST(VideoWriter, FullDiskFailsCleanlyAndKeepsWhatWasWritten) {
    morux_test::ScratchFolder folder;
    const std::string path = folder.file("full.mp4");
    int messages[2];
    ASSERT_EQ(pipe(messages), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(messages[0]);
        signal(SIGXFSZ, SIG_IGN);  // over the limit, write() answers EFBIG
        const rlimit limit{300000, 300000};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        auto writer = VideoWriter::open({path, 160, 96, "h264", 30}, &error);
        uint32_t noise = 1;
        std::vector<uint8_t> rgba(160 * 96 * 4);
        for (int i = 0; writer && i < 600; ++i) {
            for (auto &byte : rgba) byte = uint8_t((noise = noise * 1664525u + 1013904223u) >> 24);
            if (!writer->write(rgba.data(), micros(i, 30), &error)) break;
        }
        if (write(messages[1], error.data(), error.size()) < 0) _exit(2);
        _exit(0);
    }
    close(messages[1]);
    std::string error;
    char chunk[512];
    ssize_t got;
    while ((got = read(messages[0], chunk, sizeof chunk)) > 0) error.append(chunk, size_t(got));
    close(messages[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    const Probe p = probe(path);
    EXPECT_GT(p.frames, 0);
    EXPECT_EQ(p.width, 160);
}

}  // namespace

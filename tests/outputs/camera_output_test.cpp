// The camera output: its conversion against the ffmpeg program's own of the
// same picture, the device faults, and the worker on a pipe (what reaches
// the reader; a reader that stops never holds up the frame loop).
#include "camera_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace {

using morux::CameraOutput;
using morux::CameraPictureConverter;

// A picture with gradients, sharp edges and noise, rows bottom-up.
std::vector<uint8_t> testPicture(int width, int height, uint32_t seed)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            seed = seed * 1664525u + 1013904223u;
            p[0] = static_cast<uint8_t>(x * 255 / (width - 1));
            p[1] = static_cast<uint8_t>(y < height / 3 ? 255 : y * 7);
            p[2] = static_cast<uint8_t>(seed >> 24);
            p[3] = 255;
        }
    return rgba;
}

std::vector<uint8_t> readAll(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The same picture, top-down, through the ffmpeg program (its swscale, with
// the camera's flags) to YUYV of the camera's size.
std::vector<uint8_t> ffmpegYuyv(const std::vector<uint8_t> &bottomUp, int width, int height, int cameraWidth,
                                int cameraHeight, const morux_test::ScratchFolder &folder)
{
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomUp[static_cast<size_t>(height - 1 - y) * row], row, &topDown[static_cast<size_t>(y) * row]);
    const std::string in = folder.file("in.rgba"), out = folder.file("out.yuyv");
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char *>(topDown.data()),
                                              static_cast<std::streamsize>(topDown.size()));
    const std::string command = "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt rgba -s " + std::to_string(width) +
                                "x" + std::to_string(height) + " -i '" + in +
                                "' -vf scale=" + std::to_string(cameraWidth) + ":" + std::to_string(cameraHeight) +
                                ":flags=bilinear+accurate_rnd+bitexact -f rawvideo -pix_fmt yuyv422 '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readAll(out);
}

struct SizeCase {
    int width, height, cameraWidth, cameraHeight;
};

class CameraConversion : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CameraConversion, SameBytesAsFfmpeg)
{
    const SizeCase c = GetParam();
    morux_test::ScratchFolder folder;
    const std::vector<uint8_t> picture = testPicture(c.width, c.height, 7);
    CameraPictureConverter converter(c.cameraWidth, c.cameraHeight);
    std::vector<uint8_t> ours(converter.outputBytes());
    ASSERT_TRUE(converter.convert(picture.data(), c.width, c.height, ours.data()));
    const std::vector<uint8_t> theirs = ffmpegYuyv(picture, c.width, c.height, c.cameraWidth, c.cameraHeight, folder);
    ASSERT_EQ(theirs.size(), ours.size());
    size_t differing = 0;
    for (size_t i = 0; i < ours.size(); ++i) differing += ours[i] != theirs[i];
    EXPECT_EQ(differing, 0u) << "of " << ours.size() << " bytes";
}

// Same size (the usual case), and a smaller region scaled up to the camera.
INSTANTIATE_TEST_SUITE_P(Sizes, CameraConversion,
                         ::testing::Values(SizeCase{64, 48, 64, 48}, SizeCase{320, 180, 320, 180},
                                           SizeCase{96, 54, 160, 90}));

// Upright: the bottom-up input's last row is the camera's first, and pure
// colours land on the BT.601 limited-range values.
TEST(CameraConversion, UprightAndLimitedRange)
{
    const int width = 8, height = 4;
    std::vector<uint8_t> picture(width * height * 4, 255);
    for (int x = 0; x < width; ++x) {  // bottom row (first in memory) black
        uint8_t *p = &picture[static_cast<size_t>(x) * 4];
        p[0] = p[1] = p[2] = 0;
    }
    CameraPictureConverter converter(width, height);
    std::vector<uint8_t> yuyv(converter.outputBytes());
    ASSERT_TRUE(converter.convert(picture.data(), width, height, yuyv.data()));
    EXPECT_EQ(yuyv[0], 235) << "top row is white";
    EXPECT_EQ(yuyv[1], 128);
    EXPECT_EQ(yuyv[static_cast<size_t>(3 * width * 2)], 16) << "bottom row is black";
}

TEST(CameraOutput, DeviceFaultsGiveOneLineNamingTheDevice)
{
    struct Case {
        const char *device, *cause;
    } cases[] = {{"/dev/video-none-here", "cannot open: No such file or directory"},
                 {"/dev/null", "not a video output device"}};
    for (const Case &c : cases) {
        std::string error;
        EXPECT_FALSE(CameraOutput::open(c.device, 64, 48, 64 * 48, &error));
        EXPECT_NE(error.find(c.device), std::string::npos) << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// What the worker writes is the converted picture, one whole picture a frame.
TEST(CameraOutput, WritesConvertedPicturesInOrder)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const int width = 32, height = 16;
    const size_t pictureBytes = width * height * 2;
    std::vector<std::vector<uint8_t>> sent;
    {
        auto camera = CameraOutput::onDescriptor(pipeEnds[1], "pipe", width, height, width * height);
        for (uint32_t i = 0; i < 3; ++i) {
            sent.push_back(testPicture(width, height, i));
            uint8_t *buffer = camera->acquire(width, height);
            ASSERT_NE(buffer, nullptr);
            std::copy(sent.back().begin(), sent.back().end(), buffer);
            camera->submit();
            // Read each picture before the next is sent: none is dropped.
            std::vector<uint8_t> got(pictureBytes);
            size_t done = 0;
            while (done < got.size()) {
                const ssize_t n = read(pipeEnds[0], got.data() + done, got.size() - done);
                ASSERT_GT(n, 0);
                done += static_cast<size_t>(n);
            }
            CameraPictureConverter converter(width, height);
            std::vector<uint8_t> expected(pictureBytes);
            ASSERT_TRUE(converter.convert(sent.back().data(), width, height, expected.data()));
            EXPECT_EQ(got, expected) << "picture " << i;
        }
        // The count follows the last write's return, a moment after the reader has the bytes.
        for (int wait = 0; wait < 500 && camera->written() < 3; ++wait) usleep(10000);
        EXPECT_EQ(camera->written(), 3u);
        EXPECT_EQ(camera->takeDropped(), 0u);
    }
    close(pipeEnds[0]);
}

// A reader that stops reading: the worker blocks in write(), the frame loop
// does not; frames beyond the pool are dropped and counted.
TEST(CameraOutput, StalledReaderDropsFramesWithoutWaiting)
{
    std::signal(SIGPIPE, SIG_IGN);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const int width = 640, height = 360;  // a picture larger than the pipe holds
    {
        auto camera = CameraOutput::onDescriptor(pipeEnds[1], "pipe", width, height, width * height);
        int accepted = 0;
        for (int i = 0; i < 50; ++i) {
            if (camera->acquire(width, height)) {
                ++accepted;
                camera->submit();
            }
            usleep(2000);
        }
        EXPECT_LE(accepted, CameraOutput::kPictures + 1);
        EXPECT_GE(camera->takeDropped(), static_cast<uint32_t>(50 - CameraOutput::kPictures - 1));
        EXPECT_EQ(camera->acquire(width * 2, height), nullptr) << "larger than announced";
        close(pipeEnds[0]);  // the blocked write fails (EPIPE) and the worker can stop
    }
}

}  // namespace

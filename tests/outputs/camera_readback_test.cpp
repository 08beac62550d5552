// The camera's read-back through pixel buffer objects: what reaches the
// device (a pipe here) is each drawn frame, converted as the camera's
// converter does, two frames late and in order, also across a change of
// the region's size.
#define GL_GLEXT_PROTOTYPES 1
#include "camera_readback.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "gl_context.h"

namespace {

using morux::CameraOutput;
using morux::CameraPictureConverter;
using morux::CameraReadback;

// A picture told apart by its number: a gradient, and the number in blue.
std::vector<uint8_t> numberedPicture(int width, int height, int number)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / (width - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (height - 1));
            p[2] = static_cast<uint8_t>(number * 40);
            p[3] = 255;
        }
    return rgba;
}

std::vector<uint8_t> readPicture(int fd, size_t bytes)
{
    std::vector<uint8_t> got(bytes);
    size_t done = 0;
    while (done < got.size()) {
        const ssize_t n = read(fd, got.data() + done, got.size() - done);
        if (n <= 0) return {};
        done += static_cast<size_t>(n);
    }
    return got;
}

TEST(CameraReadback, DrawnFramesReachTheDeviceInOrder)
{
    const int cameraWidth = 64, cameraHeight = 48, x = 5, y = 3;
    morux_test::ensureGlWindow(128, 96);
    glReadBuffer(GL_BACK);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // Frames 5-7 are a smaller region, scaled up to the camera. Pictures
    // handed to the camera after each frame: three stay in flight, and a
    // new size hands out those of the old one first.
    const struct {
        int width, height, handedOut;
    } frames[] = {{64, 48, 0}, {64, 48, 0}, {64, 48, 0}, {64, 48, 1}, {64, 48, 2}, {32, 24, 5},
                  {32, 24, 5}, {32, 24, 5}, {64, 48, 8}, {64, 48, 8}, {64, 48, 8}};
    std::vector<std::vector<uint8_t>> drawn;
    auto camera =
        CameraOutput::onDescriptor(pipeEnds[1], "pipe", cameraWidth, cameraHeight, cameraWidth * cameraHeight);
    {
        CameraReadback readback(*camera);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (const auto &frame : frames) {
            drawn.push_back(numberedPicture(frame.width, frame.height, static_cast<int>(drawn.size())));
            glWindowPos2i(x, y);
            glDrawPixels(frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, drawn.back().data());
            readback.read(x, y, frame.width, frame.height);
            // Let the worker write them, so the pool of three always has room.
            for (int wait = 0; wait < 500 && camera->written() < static_cast<uint64_t>(frame.handedOut); ++wait)
                usleep(10000);
            ASSERT_EQ(camera->written(), static_cast<uint64_t>(frame.handedOut)) << "after picture " << drawn.size() - 1;
        }
    }
    EXPECT_EQ(camera->takeDropped(), 0u);
    EXPECT_EQ(camera->takeWriteErrors(), 0u);
    CameraPictureConverter converter(cameraWidth, cameraHeight);
    std::vector<uint8_t> expected(converter.outputBytes());
    for (size_t i = 0; i < 8; ++i) {
        ASSERT_TRUE(converter.convert(drawn[i].data(), frames[i].width, frames[i].height, expected.data()));
        EXPECT_EQ(readPicture(pipeEnds[0], expected.size()), expected) << "picture " << i;
    }
    camera.reset();
    close(pipeEnds[0]);
}

}  // namespace

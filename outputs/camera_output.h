// A camera for other programs: each output frame written to a v4l2loopback
// device (video-call, streaming and mapping programs then see morux as a
// webcam), in YUYV at a fixed size.
//
// Threads: acquire() and submit() are called by the frame loop and never
// wait for the device: pictures go through a pool of kPictures buffers to a
// worker thread that converts (swscale, scaling a smaller region up to the
// camera's size) and writes them; with no free buffer the frame is dropped
// and counted. The worker owns the descriptor.
// Ownership: the buffers belong to the CameraOutput, sized at open for the
// largest picture the caller announced.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SwsContext;

namespace morux {

// RGBA rows bottom-up (as glReadPixels gives them) of any size to YUYV 4:2:2
// (BT.601, limited range, as webcams deliver) of the camera's size.
class CameraPictureConverter {
public:
    CameraPictureConverter(int cameraWidth, int cameraHeight);
    ~CameraPictureConverter();
    CameraPictureConverter(const CameraPictureConverter &) = delete;
    CameraPictureConverter &operator=(const CameraPictureConverter &) = delete;

    // out holds cameraWidth * cameraHeight * 2 bytes. false when swscale has
    // no conversion for these sizes.
    bool convert(const uint8_t *rgbaBottomUp, int width, int height, uint8_t *out);
    size_t outputBytes() const { return static_cast<size_t>(width_) * height_ * 2; }

private:
    int width_, height_;
    SwsContext *scaler_ = nullptr;
};

class CameraOutput {
public:
    static constexpr int kPictures = 3;

    // Opens a v4l2 output device and sets YUYV at width x height (the width
    // made even). nullptr with *error set to one line naming the device.
    // maxSourcePixels: the largest picture acquire() will be asked for.
    static std::unique_ptr<CameraOutput> open(const std::string &device, int width, int height,
                                              size_t maxSourcePixels, std::string *error);
    // The same on a descriptor already open (a pipe, a file), no ioctl; owns fd.
    static std::unique_ptr<CameraOutput> onDescriptor(int fd, const std::string &name, int width, int height,
                                                      size_t maxSourcePixels);
    ~CameraOutput();
    CameraOutput(const CameraOutput &) = delete;
    CameraOutput &operator=(const CameraOutput &) = delete;

    // A buffer for a width x height RGBA picture, or nullptr (the frame is
    // dropped and counted) when all are waiting for the device or the picture
    // is larger than announced. Then submit() exactly once.
    uint8_t *acquire(int width, int height);
    void submit();

    int width() const { return width_; }
    int height() const { return height_; }
    // Frames dropped and writes that failed since the last call.
    uint32_t takeDropped() { return dropped_.exchange(0); }
    uint32_t takeWriteErrors() { return writeErrors_.exchange(0); }
    // Pictures written to the device so far.
    uint64_t written() const { return written_.load(); }

private:
    CameraOutput(int fd, std::string name, int width, int height, size_t maxSourcePixels);
    void writeAll();

    struct Picture {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
    };

    int fd_;
    std::string name_;
    int width_, height_;
    Picture pictures_[kPictures];
    // Ring of picture indices waiting for the worker, and which are free.
    int queue_[kPictures] = {};
    int queueHead_ = 0, queueCount_ = 0;
    bool free_[kPictures];
    int acquired_ = -1;
    std::mutex mutex_;
    std::condition_variable queued_;
    bool stopping_ = false;
    std::atomic<uint32_t> dropped_{0};
    std::atomic<uint32_t> writeErrors_{0};
    std::atomic<uint64_t> written_{0};
    std::thread worker_;
};

}  // namespace morux

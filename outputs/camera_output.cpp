/*
 * Sends rendered RGBA pictures to a V4L2 video output device as YUYV. open checks and configures
 * the device, and the instance owns kPictures RGBA buffers sized for maxSourcePixels. A caller
 * acquires a free buffer, fills it and submits it. submit queues the buffer's index and wakes
 * writeAll, which converts the picture with swscale on its worker thread, frees the buffer and
 * writes the whole YUYV picture. mutex_ guards the free flags, the queue, acquired_ and stopping_.
 */
#include "camera_output.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "swscale_library.h"

namespace morux {

CameraPictureConverter::CameraPictureConverter(int cameraWidth, int cameraHeight)
    : width_(cameraWidth), height_(cameraHeight)
{
}

CameraPictureConverter::~CameraPictureConverter()
{
    if (scaler_) swscaleLibrary()->freeContext(scaler_);
}

bool CameraPictureConverter::convert(const uint8_t *rgbaBottomUp, int width, int height, uint8_t *out)
{
    // Loaded on the camera's worker thread with its first picture.
    const SwscaleLibrary *swscale = swscaleLibrary();
    if (!swscale) return false;
    // Cached: a new context only when the region's size changes.
    scaler_ = swscale->getCachedContext(scaler_, width, height, AV_PIX_FMT_RGBA, width_, height_, AV_PIX_FMT_YUYV422,
                                   SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    if (!scaler_) return false;
    // From the last row backwards: the picture upright in the same pass.
    const int stride = width * 4;
    // A negative stride starting at the last row reads rows bottom-up; at 640x480 the stride is
    // 2560 and reading starts at byte 479*2560.
    const uint8_t *source[1] = {rgbaBottomUp + static_cast<size_t>(height - 1) * static_cast<size_t>(stride)};
    const int sourceStride[1] = {-stride};
    uint8_t *target[1] = {out};
    // YUYV takes 2 bytes per pixel.
    const int targetStride[1] = {width_ * 2};
    // The conversion succeeds only when swscale reports the full target height.
    return swscale->scale(scaler_, source, sourceStride, 0, height, target, targetStride) == height_;
}

std::unique_ptr<CameraOutput> CameraOutput::open(const std::string &device, int width, int height,
                                                 size_t maxSourcePixels, std::string *error)
{
    const auto fail = [&](const std::string &cause) {
        if (error) *error = "camera output " + device + ": " + cause;
        return nullptr;
    };
    // Rounded down to even: 641 becomes 640, while 1 becomes 0 and is rejected.
    width &= ~1;  // YUYV pairs pixels
    if (width <= 0 || height <= 0) return fail("no picture size");
    const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return fail(std::string("cannot open: ") + std::strerror(errno));
    v4l2_capability capability{};
    // device_caps describes this node when the driver fills it in; otherwise the device's overall
    // capabilities are checked.
    if (ioctl(fd, VIDIOC_QUERYCAP, &capability) < 0 ||
        !((capability.device_caps ? capability.device_caps : capability.capabilities) & V4L2_CAP_VIDEO_OUTPUT)) {
        ::close(fd);
        return fail("not a video output device (load v4l2loopback: modprobe v4l2loopback)");
    }
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    format.fmt.pix.width = static_cast<uint32_t>(width);
    format.fmt.pix.height = static_cast<uint32_t>(height);
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    format.fmt.pix.bytesperline = static_cast<uint32_t>(width * 2);
    format.fmt.pix.sizeimage = static_cast<uint32_t>(width * height * 2);
    format.fmt.pix.colorspace = V4L2_COLORSPACE_SRGB;
    if (ioctl(fd, VIDIOC_S_FMT, &format) < 0) {
        const int cause = errno;
        ::close(fd);
        return fail("cannot set YUYV " + std::to_string(width) + "x" + std::to_string(height) + ": " +
                    std::strerror(cause));
    }
    // VIDIOC_S_FMT may adjust the request instead of failing, so the answer is compared with what
    // was asked.
    if (format.fmt.pix.width != static_cast<uint32_t>(width) ||
        format.fmt.pix.height != static_cast<uint32_t>(height) || format.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV) {
        ::close(fd);
        return fail("the device keeps another format (is another program writing to it?)");
    }
    return onDescriptor(fd, device, width, height, maxSourcePixels);
}

std::unique_ptr<CameraOutput> CameraOutput::onDescriptor(int fd, const std::string &name, int width, int height,
                                                         size_t maxSourcePixels)
{
    // Width is rounded to even here too, for descriptors that do not come through open.
    return std::unique_ptr<CameraOutput>(new CameraOutput(fd, name, width & ~1, height, maxSourcePixels));
}

CameraOutput::CameraOutput(int fd, std::string name, int width, int height, size_t maxSourcePixels)
    : fd_(fd), name_(std::move(name)), width_(width), height_(height)
{
    for (int i = 0; i < kPictures; ++i) {
        // Each buffer holds maxSourcePixels RGBA pixels and is allocated once here.
        pictures_[i].rgba.resize(maxSourcePixels * 4);
        free_[i] = true;
    }
    worker_ = std::thread([this] { writeAll(); });
}

CameraOutput::~CameraOutput()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    worker_.join();
    ::close(fd_);
}

uint8_t *CameraOutput::acquire(int width, int height)
{
    // Empty sizes and pictures larger than a buffer are counted as dropped.
    if (width <= 0 || height <= 0 || static_cast<size_t>(width) * static_cast<size_t>(height) * 4 > pictures_[0].rgba.size()) {
        ++dropped_;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The first free buffer is handed out; when all are queued or converting, the picture is
    // dropped rather than waited for.
    for (int i = 0; i < kPictures; ++i) {
        if (!free_[i]) continue;
        free_[i] = false;
        acquired_ = i;
        pictures_[i].width = width;
        pictures_[i].height = height;
        return pictures_[i].rgba.data();
    }
    ++dropped_;
    return nullptr;
}

void CameraOutput::submit()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // submit without a successful acquire does nothing.
        if (acquired_ < 0) return;
        // The queue cannot overflow: an index is queued only after being taken from the free set,
        // and it returns there only after leaving the queue.
        queue_[(queueHead_ + queueCount_) % kPictures] = acquired_;
        ++queueCount_;
        acquired_ = -1;
    }
    queued_.notify_one();
}

void CameraOutput::writeAll()
{
    CameraPictureConverter converter(width_, height_);
    std::vector<uint8_t> yuyv(converter.outputBytes());
    for (;;) {
        int index;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            queued_.wait(lock, [this] { return queueCount_ > 0 || stopping_; });
            // Stopping wins over queued pictures: any not yet converted are discarded.
            if (stopping_) return;
            index = queue_[queueHead_];
            queueHead_ = (queueHead_ + 1) % kPictures;
            --queueCount_;
        }
        const Picture &picture = pictures_[index];
        const bool converted = converter.convert(picture.rgba.data(), picture.width, picture.height, yuyv.data());
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The buffer is freed right after conversion, before the write, so a new picture can
            // fill it meanwhile.
            free_[index] = true;
        }
        if (!converted) {
            ++writeErrors_;
            continue;
        }
        // v4l2loopback takes a whole picture per write().
        size_t done = 0;
        // Partial writes continue where they stopped and EINTR retries; an error or a zero-length
        // write abandons the picture.
        while (done < yuyv.size()) {
            const ssize_t n = ::write(fd_, yuyv.data() + done, yuyv.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // Only a fully written picture counts as written.
        if (done == yuyv.size()) ++written_;
        else ++writeErrors_;
    }
}

}  // namespace morux

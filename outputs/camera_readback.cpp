#include "camera_readback.h"

#include <cstring>

namespace morux {

void CameraReadback::toCamera(void *self, const uint8_t *rgbaBottomUp, int64_t)
{
    auto *feed = static_cast<CameraReadback *>(self);
    if (uint8_t *picture = feed->camera_.acquire(feed->width_, feed->height_)) {
        std::memcpy(picture, rgbaBottomUp, static_cast<size_t>(feed->width_) * static_cast<size_t>(feed->height_) * 4);
        feed->camera_.submit();
    }
}

void CameraReadback::read(int x, int y, int width, int height)
{
    // The pictures in flight go out at their own size before a new size
    // is read (PboReadback would drain them too, but without their size).
    if (width != width_ || height != height_) readback_.drain(toCamera, this);
    width_ = width;
    height_ = height;
    readback_.read(x, y, width, height, 0, toCamera, this);
}

}  // namespace morux

// The frame-buffer source: a frame opened with it becomes a moving picture of
// the lower-left 512 x 512 pixels of the current GL read buffer, grabbed by each
// UpdateFrame. It keeps no state: everything lives in the frame.
#include <GL/gl.h>

#include "moruPixelFrame.h"
#include "picture_buffer.h"

namespace {

constexpr int kGrabSide = 512;

}  // namespace

int Initialize(int)
{
    return 0;
}

int OpenPixelFile(PixelFrame *frame)
{
    uint8_t *pixels = morux::newOpaqueBlackPicture(kGrabSide, kGrabSide);
    if (!pixels) return 1;
    morux::handOverPicture(*frame, pixels, true, {kGrabSide, kGrabSide, kGrabSide, kGrabSide, 0.0f, 0.0f, 1.0f, 1.0f});
    return 0;
}

void Play(PixelFrame *) {}

void Pause(PixelFrame *) {}

void Rewind(PixelFrame *) {}

void UpdateFrame(PixelFrame *frame)
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frame->imageWidth, frame->imageHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame->pixels);
}

int ClosePixelFile(PixelFrame *)
{
    return 0;
}

void Finalize(PixelFrame *) {}

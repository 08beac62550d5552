// A test pixel source with the eight exports. It reads no file: a name
// containing "bad" is rejected; any other gets a 4 x 4 picture whose red
// channel is the slot number, or, for a name containing "odd", a 3 x 2
// picture that covers only part of its 4 x 2 texture. Built as a still
// source, as a movie source (dynamic pictures whose green channel counts the
// updates) and without Rewind.
#include <cstdlib>
#include <cstring>

#include "fake_pixel_source_log.h"
#include "moruPixelFrame.h"

namespace {

FakeSourceLog sourceLog;
// A movie's picture storage by slot (the frame keeps it); a still picture is
// allocated with malloc, as morux frees it once uploaded.
uint8_t pictures[128][4 * 4 * 4];

void paint(PixelFrame *frame, uint8_t green)
{
    const int count = frame->imageWidth * frame->imageHeight;
    for (int i = 0; i < count; ++i) {
        uint8_t *p = frame->pixels + 4 * i;
        p[0] = static_cast<uint8_t>(frame->slot);
        p[1] = green;
        p[2] = static_cast<uint8_t>(i);
        p[3] = 255;
    }
}

}  // namespace

MORU_EXPORT int Initialize(int position)
{
    ++sourceLog.initializeCalls;
    sourceLog.initializeArgument = position;
    return 0;
}

MORU_EXPORT int OpenPixelFile(PixelFrame *frame)
{
    ++sourceLog.openCalls;
    if (std::strstr(frame->name, "bad")) return 1;
    const bool odd = std::strstr(frame->name, "odd") != nullptr;
    frame->dynamic = FAKE_SOURCE_DYNAMIC;
    frame->imageWidth = odd ? 3 : 4;
    frame->imageHeight = odd ? 2 : 4;
    frame->textureWidth = 4;
    frame->textureHeight = odd ? 2 : 4;
    frame->components = 4;
    frame->pixels = FAKE_SOURCE_DYNAMIC ? pictures[frame->slot] : static_cast<uint8_t *>(std::malloc(sizeof pictures[0]));
    frame->smin = frame->tmin = 0.0f;
    frame->smax = odd ? 0.75f : 1.0f;
    frame->tmax = 1.0f;
    paint(frame, 0);
    return 0;
}

MORU_EXPORT void Play(PixelFrame *) { ++sourceLog.playCalls; }
MORU_EXPORT void Pause(PixelFrame *) {}
#ifndef FAKE_SOURCE_WITHOUT_REWIND
MORU_EXPORT void Rewind(PixelFrame *) {}
#endif
MORU_EXPORT void UpdateFrame(PixelFrame *frame)
{
    ++sourceLog.updateCalls;
    sourceLog.lastFrameTime = frame->frameTime;
    paint(frame, static_cast<uint8_t>(sourceLog.updateCalls));
}
MORU_EXPORT int ClosePixelFile(PixelFrame *) { return 0; }
MORU_EXPORT void Finalize(PixelFrame *) {}

MORU_EXPORT const FakeSourceLog *fakeSourceLog(void) { return &sourceLog; }

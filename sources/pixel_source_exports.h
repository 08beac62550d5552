/* The eight exports of every pixel source (morulib/imagefeed.so,
 * moviefeed.so, screenfeed.so). Each source includes this header and defines
 * all eight; morux refuses a source that lacks any of them. */
#ifndef MORU_PIXEL_SOURCE_EXPORTS_H
#define MORU_PIXEL_SOURCE_EXPORTS_H

#include "moruExport.h"
#include "moruPixelFrame.h"

/* Prepares the library; called once before any other export. Answers 0. */
EXPORT int Initialize(int position);
/* Opens frame->path (name, title, path and slot are filled by morux). 0 accepts
 * the file and fills dynamic, pixels, the sizes, components and the rectangle;
 * 1 rejects it. */
EXPORT int OpenPixelFile(PixelFrame *frame);
EXPORT void Play(PixelFrame *frame);
EXPORT void Pause(PixelFrame *frame);
EXPORT void Rewind(PixelFrame *frame);
/* Brings pixels to the picture for the time advanced by frame->frameTime. */
EXPORT void UpdateFrame(PixelFrame *frame);
EXPORT int ClosePixelFile(PixelFrame *frame);
/* Releases what the library holds for the frame's slot. */
EXPORT void Finalize(PixelFrame *frame);
/* Optional (imagefeed has it): reads frame->path ahead of OpenPixelFile. */
EXPORT int DecodePixelFile(PixelFrame *frame);

#ifdef __cplusplus
#include <type_traits>
static_assert(std::is_same_v<decltype(&Initialize), MoruPixelInitialize> &&
                  std::is_same_v<decltype(&OpenPixelFile), MoruPixelOpenFile> &&
                  std::is_same_v<decltype(&Play), MoruPixelPlay> && std::is_same_v<decltype(&Pause), MoruPixelPause> &&
                  std::is_same_v<decltype(&Rewind), MoruPixelRewind> &&
                  std::is_same_v<decltype(&UpdateFrame), MoruPixelUpdateFrame> &&
                  std::is_same_v<decltype(&ClosePixelFile), MoruPixelCloseFile> &&
                  std::is_same_v<decltype(&Finalize), MoruPixelFinalize>,
              "the pixel-source exports must match the engine's binding types");
#endif

#endif

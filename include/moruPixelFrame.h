/* The pixel-source interface (morulib/imagefeed.so, moviefeed.so,
 * screenfeed.so, videofeed.so): one PixelFrame per texture slot describes one
 * file to its library, and the library delivers pixels through it. morux binds
 * the eight exports in the order listed; the first one missing makes the
 * binding fail and the source is not used. The ninth, last listed, is
 * optional.
 *
 * Changes (the record's layout and size never change):
 * 2: the read-ahead hand-over is the field readAhead (the four bytes at 324,
 *    reserved before), set by morux; OpenPixelFile no longer takes a non-null
 *    pixels field for a picture read ahead. */
#ifndef MORU_PIXEL_FRAME_H
#define MORU_PIXEL_FRAME_H

#include <stdint.h>

#include "moruChanData.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PixelFrame {
    char name[32];         /* morux: the file name */
    char title[32];        /* morux: the file name again */
    char path[256];        /* morux: folder + "/" + file name */
    int32_t slot;          /* morux: the texture slot; may index the library's own state */
    int32_t readAhead;     /* morux: MORU_PIXEL_READ_AHEAD when the library fields hold
                              DecodePixelFile's picture of this path, else 0 */
    uint8_t dynamic;       /* library: 1 when new pictures come over time (movies) */
    uint8_t reserved1[3];
    uint8_t *pixels;       /* library: imageWidth x imageHeight pixels of components
                              bytes, rows one after another; the library allocates it */
    int32_t textureWidth;  /* library: power of two >= imageWidth */
    int32_t textureHeight; /* library: power of two >= imageHeight */
    int32_t components;    /* library: bytes per pixel (4) */
    int32_t imageWidth;    /* library */
    int32_t imageHeight;   /* library */
    float smin;            /* library: the picture's rectangle in the texture */
    float tmin;
    float smax;
    float tmax;            /* tmax < tmin turns a top-down picture upright */
    int32_t reserved2;
    float frameTime;       /* morux: seconds since the previous frame, set before UpdateFrame */
} PixelFrame;

/* Once, when the library is bound; the argument is the source's position. */
typedef int (*MoruPixelInitialize)(int position);
/* Opens frame->path and fills the library fields; 0 accepts the file, any other
 * answer rejects it (the slot stays free for the next file). morux fills name,
 * title, path, slot and readAhead; the other fields may hold anything. */
typedef int (*MoruPixelOpenFile)(PixelFrame *frame);
typedef void (*MoruPixelPlay)(PixelFrame *frame);
typedef void (*MoruPixelPause)(PixelFrame *frame);
typedef void (*MoruPixelRewind)(PixelFrame *frame);
/* Advances by frame->frameTime; on return pixels hold the picture for the new time. */
typedef void (*MoruPixelUpdateFrame)(PixelFrame *frame);
typedef int (*MoruPixelCloseFile)(PixelFrame *frame);
typedef void (*MoruPixelFinalize)(PixelFrame *frame);
/* Optional ninth export, DecodePixelFile: OpenPixelFile's reading without its
 * messages (but for one line naming a damaged file that it still reads), safe
 * on several threads at once with different frames, so that morux can read a
 * bank's pictures ahead of its scan. 0 fills the frame's library fields
 * (pixels from malloc); any other answer leaves them. The hand-over is
 * explicit: morux copies the library fields of an accepted read into the
 * slot's frame and sets its readAhead to MORU_PIXEL_READ_AHEAD; OpenPixelFile
 * then accepts that frame without reading again and sets readAhead back to 0.
 * Without that value OpenPixelFile reads the file, whatever the library fields
 * hold, and says why it rejects it. */
typedef int (*MoruPixelDecodeFile)(PixelFrame *frame);
#define MORU_PIXEL_READ_AHEAD 0x52644168 /* "RdAh": no value a cleared or stray field holds by chance */

#ifdef __cplusplus
}
#endif

MORU_STATIC_ASSERT(offsetof(PixelFrame, slot) == 320 && offsetof(PixelFrame, dynamic) == 328,
                   "PixelFrame head offsets");
#if UINTPTR_MAX == 0xffffffffu
MORU_STATIC_ASSERT(offsetof(PixelFrame, pixels) == 332 && offsetof(PixelFrame, textureWidth) == 336 &&
                       offsetof(PixelFrame, smin) == 356 && offsetof(PixelFrame, frameTime) == 376 &&
                       sizeof(PixelFrame) == 380,
                   "PixelFrame 32-bit layout");
#else
MORU_STATIC_ASSERT(offsetof(PixelFrame, pixels) == 336 && offsetof(PixelFrame, textureWidth) == 344 &&
                       offsetof(PixelFrame, components) == 352 && offsetof(PixelFrame, imageWidth) == 356 &&
                       offsetof(PixelFrame, smin) == 364 && offsetof(PixelFrame, tmax) == 376 &&
                       offsetof(PixelFrame, frameTime) == 384 && sizeof(PixelFrame) == 392,
                   "PixelFrame x86_64 layout");
#endif

#endif

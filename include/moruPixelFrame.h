/* The pixel-source interface (morulib/imagefeed.so, moviefeed.so,
 * screenfeed.so, videofeed.so): one PixelFrame per texture slot describes one
 * file to its library, and the library delivers pixels through it.
 *
 * Version MORU_PIXEL_SOURCE_VERSION
 *   1  PixelFrame and the eight exports of the first release.
 *   2  DecodePixelFile, the optional ninth export (reading ahead).
 *   3  The exports declared here as prototypes (before in the sources' own
 *      header) and MORU_PIXEL_SOURCE_EXPORTS in the order morux really binds
 *      them; the contracts below written down. Nothing changed in the record
 *      or the calls.
 *   4  The read-ahead hand-over is the field readAhead (the four bytes at
 *      offset 324, reserved before), set by morux; OpenPixelFile no longer
 *      takes a non-null pixels field as a picture read ahead. The record's
 *      layout and size are unchanged.
 *   5  Three reserved fields named, the record's layout and size unchanged:
 *      pixelLayout (library) says how pixels are laid out, layoutsOffered
 *      (morux) which compressed layouts the GL driver takes, and pictureCount
 *      (library) counts the pictures written into pixels, so that morux
 *      uploads a moving picture only when it changed. A version-4 library
 *      leaves all three 0 (morux clears the record): RGBA, uploaded every
 *      frame, as before.
 *      And: a still picture's pixels (dynamic 0) are morux's once
 *      OpenPixelFile accepted the frame: morux uploads them and frees them
 *      with free(); pixels is null afterwards, and morux may open a frame of
 *      the same slot again (a reload). DecodePixelFile also runs while the
 *      show plays. The calls are unchanged.
 *   6  One more layout, MORU_PIXEL_LAYOUT_YCOCG_DXT5 (scaled YCoCg in DXT5
 *      blocks, HAP Q), which morux offers only when it can turn it into RGBA
 *      on the GPU; a library of version 5 is never offered it, and morux of
 *      version 5 never offers it to a library of version 6. A movie source
 *      may open movies ahead with DecodePixelFile, and morux frees a moving
 *      picture's buffer once a reload closed its movie (see Ownership). The
 *      record and the calls are unchanged.
 *
 * Loading. morux loads each library with dlopen and looks the eight exports
 * up in the order of MORU_PIXEL_SOURCE_EXPORTS; the first one missing makes
 * the binding fail and the source is not used. DecodePixelFile
 * (MORU_PIXEL_SOURCE_OPTIONAL_EXPORTS) is looked up afterwards and may be
 * absent.
 *
 * Threads. Every export but DecodePixelFile is called from morux's main
 * thread, with the window's GL context current (screenfeed reads the frame
 * buffer in UpdateFrame). DecodePixelFile runs on morux's reader threads, at
 * start-up and when the banks are reloaded while the show plays, several at
 * once, each with a frame of its own, and must touch no GL.
 *
 * Ownership. morux owns every PixelFrame (one per texture slot, for the
 * engine's life) and fills the fields marked "morux". The library allocates
 * pixels with malloc in OpenPixelFile (or DecodePixelFile).
 *   A moving picture (dynamic 1): the library keeps writing into that same
 *   buffer in UpdateFrame; morux only reads it, on the main thread, to upload
 *   it; it stays with the frame until a reload replaces or removes the
 *   slot's movie: once OpenPixelFile of the same slot again or Finalize has
 *   returned, the library writes no more into the old buffer, and morux
 *   frees it with free(). A movie source's DecodePixelFile opens the movie
 *   ahead (at a reload; its buffer is morux's as OpenPixelFile's is) and
 *   keeps it for the frame's slot until OpenPixelFile takes it with
 *   readAhead set; morux then does not call Play (the movie stands at its
 *   first picture, already in pixels).
 *   A still picture (dynamic 0): the buffer becomes morux's when OpenPixelFile
 *   accepts the frame. morux uploads it into the slot's texture and frees it
 *   with free() at once, and sets pixels to null: the texture holds the
 *   picture, and whoever needs its pixels again reads the texture back (the
 *   frei0r host does) or reads the file again. The library must keep no
 *   pointer to it. A picture morux read ahead but never used is freed by
 *   morux with free() as well.
 *
 * Forward compatibility. The reserved fields are neither written by morux nor
 * read by libraries; a library must accept frames whose slot it has not seen
 * and answer OpenPixelFile with non-zero for a file it cannot read (the slot
 * goes to the next file). Records only grow at their end. */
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
    uint8_t pixelLayout;   /* library: MORU_PIXEL_LAYOUT_* of pixels */
    uint8_t layoutsOffered; /* morux: bit (1 << layout) for each compressed layout the
                               GL driver takes; a library may only choose one of these */
    uint8_t reserved1;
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
    int32_t pictureCount;  /* library: pictures written into pixels so far (1, 2, ...);
                              0 when the library does not count them */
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

/* pixelLayout. RGBA: imageWidth x imageHeight pixels of components bytes, as
 * described at the record. DXT1 and DXT5: S3TC blocks (BC1, 8 bytes, RGB; BC3,
 * 16 bytes, RGBA) of the whole texture, textureWidth / 4 x textureHeight / 4
 * blocks, rows of blocks one after another, the padding outside the picture's
 * rectangle included (the library fills it); both texture sides are at least
 * 4. morux uploads them compressed, as they are. YCOCG_DXT5: DXT5 blocks laid
 * out so, whose texels hold scaled YCoCg (red Co, green Cg, blue the scale,
 * alpha Y; the HAP Q picture); morux uploads them compressed and converts
 * them to opaque RGBA on the GPU. */
#define MORU_PIXEL_LAYOUT_RGBA 0
#define MORU_PIXEL_LAYOUT_DXT1 1
#define MORU_PIXEL_LAYOUT_DXT5 2
#define MORU_PIXEL_LAYOUT_YCOCG_DXT5 3

#define MORU_PIXEL_SOURCE_VERSION 6

/* The required exports in the order morux looks them up:
 * X(export name, binding type). */
#define MORU_PIXEL_SOURCE_EXPORTS(X)          \
    X(Initialize, MoruPixelInitialize)        \
    X(OpenPixelFile, MoruPixelOpenFile)       \
    X(ClosePixelFile, MoruPixelCloseFile)     \
    X(Finalize, MoruPixelFinalize)            \
    X(Pause, MoruPixelPause)                  \
    X(Rewind, MoruPixelRewind)                \
    X(Play, MoruPixelPlay)                    \
    X(UpdateFrame, MoruPixelUpdateFrame)
/* Looked up after those; may be absent. */
#define MORU_PIXEL_SOURCE_OPTIONAL_EXPORTS(X) X(DecodePixelFile, MoruPixelDecodeFile)

/* The exports as a pixel source defines them (with MORU_EXPORT). */
/* Prepares the library; called once before any other export. Answers 0. */
MORU_EXPORT int Initialize(int position);
/* Opens frame->path (name, title, path and slot are filled by morux). 0 accepts
 * the file and fills dynamic, pixels, the sizes, components and the rectangle;
 * 1 rejects it. */
MORU_EXPORT int OpenPixelFile(PixelFrame *frame);
MORU_EXPORT int ClosePixelFile(PixelFrame *frame);
/* Releases what the library holds for the frame's slot. */
MORU_EXPORT void Finalize(PixelFrame *frame);
MORU_EXPORT void Pause(PixelFrame *frame);
MORU_EXPORT void Rewind(PixelFrame *frame);
MORU_EXPORT void Play(PixelFrame *frame);
/* Brings pixels to the picture for the time advanced by frame->frameTime. */
MORU_EXPORT void UpdateFrame(PixelFrame *frame);
/* Optional (imagefeed has it): reads frame->path ahead of OpenPixelFile. */
MORU_EXPORT int DecodePixelFile(PixelFrame *frame);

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

MORU_PIXEL_SOURCE_EXPORTS(MORU_CHECK_EXPORT)
MORU_PIXEL_SOURCE_OPTIONAL_EXPORTS(MORU_CHECK_EXPORT)

#endif

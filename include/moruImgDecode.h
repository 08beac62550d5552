/* The image reader library (morulib/imgdecode.so): one export that decodes an
 * SGI RGB file into a freshly allocated RGBA buffer (4 bytes per pixel, rows
 * bottom first). width, height and components receive the stored size and
 * channel count.
 *
 * Version MORU_IMG_DECODE_VERSION
 *   1  IMGDECODELoader.
 *   2  The export declared here as a prototype and MORU_IMG_DECODE_EXPORTS;
 *      the contracts below written down. Nothing changed in the call.
 *
 * Ownership. The buffer is allocated with malloc by the library and belongs
 * to the caller, who frees it with free() (morux keeps it with the texture
 * slot it was read for). A file that cannot be opened ends the process with
 * "perror(path)", one that cannot be held in memory with "Out of memory!":
 * callers give it only files that exist.
 *
 * Threads. Called from morux's main thread (texture slots, skins, the font).
 *
 * Forward compatibility. components tells the channels stored in the file;
 * the buffer is RGBA whatever it says. */
#ifndef MORU_IMG_DECODE_H
#define MORU_IMG_DECODE_H

#include "moruExport.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char *(*MoruImgDecodeLoader)(const char *path, int *width, int *height, int *components);

#define MORU_IMG_DECODE_VERSION 2

/* The export: X(export name, binding type). */
#define MORU_IMG_DECODE_EXPORTS(X) X(IMGDECODELoader, MoruImgDecodeLoader)

MORU_EXPORT unsigned char *IMGDECODELoader(const char *path, int *width, int *height, int *components);

#ifdef __cplusplus
}
#endif

MORU_IMG_DECODE_EXPORTS(MORU_CHECK_EXPORT)

#endif

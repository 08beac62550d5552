/* The image reader library (morulib/imgdecode.so): one export that decodes an
 * SGI RGB file into a freshly allocated RGBA buffer (4 bytes per pixel, rows
 * bottom first). width, height and components receive the stored size and
 * channel count. The caller keeps the buffer. */
#ifndef MORU_IMG_DECODE_H
#define MORU_IMG_DECODE_H

#include "moruExport.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char *(*MoruImgDecodeLoader)(const char *path, int *width, int *height, int *components);

#ifdef __cplusplus
}
#endif

#endif

// A test image reader: the file name "WxHxC.rgb" stands for a W x H picture of
// C channels whose pixel (x, y) is (x, y, 200, 255); the file itself is not
// read. Any other name gives no picture.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "moruImgDecode.h"

MORU_EXPORT unsigned char *IMGDECODELoader(const char *path, int *width, int *height, int *components)
{
    const char *slash = std::strrchr(path, '/');
    const char *name = slash ? slash + 1 : path;
    *width = *height = *components = 0;
    if (std::sscanf(name, "%dx%dx%d", width, height, components) != 3) return nullptr;
    const size_t count = static_cast<size_t>(*width) * static_cast<size_t>(*height);
    auto *pixels = static_cast<unsigned char *>(std::malloc(count * 4));
    for (int y = 0; y < *height; ++y)
        for (int x = 0; x < *width; ++x) {
            unsigned char *p = pixels + 4 * (static_cast<size_t>(y) * static_cast<size_t>(*width) + x);
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = 200;
            p[3] = 255;
        }
    return pixels;
}

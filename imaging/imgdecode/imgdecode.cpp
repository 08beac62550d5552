// The image reader library: the reader's load contract behind one C export.
#include "moruImgDecode.h"
#include "sgi_load.h"

MORU_EXPORT unsigned char *IMGDECODELoader(const char *path, int *width, int *height, int *components)
{
    return morux::loadSgiOrExit(path, width, height, components);
}

// The image reader library: the reader's load contract behind one C export.
#include <type_traits>

#include "moruExport.h"
#include "moruImgDecode.h"
#include "sgi_load.h"

EXPORT unsigned char *IMGDECODELoader(const char *path, int *width, int *height, int *components)
{
    return morux::loadSgiOrExit(path, width, height, components);
}

static_assert(std::is_same_v<decltype(&IMGDECODELoader), MoruImgDecodeLoader>,
              "IMGDECODELoader must match the engine's loader type");

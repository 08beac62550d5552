/*
 * Wraps decodeSgiFile in the process-ending contract. The size out-parameters are set whenever the
 * header was read, even if decoding then fails. Open or read failures and a file too large to hold
 * exit with status 1, while pictures too large or malformed print their message and answer null.
 */
#include "sgi_load.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sgi_image.h"

namespace morux {

unsigned char *loadSgiOrExit(const char *path, int *width, int *height, int *components)
{
    SgiDecodeResult result = decodeSgiFile(path);
    if (result.headerRead) {
        *width = result.image.width;
        *height = result.image.height;
        *components = result.image.components;
    }
    switch (result.error) {
    case SgiError::None:
        if (const std::string warning = sgiMissingRowsWarning(result); !warning.empty())
            std::fprintf(stderr, "%s: %s\n", path, warning.c_str());
        // release() hands the malloc'd pixels to the caller, who frees them with free().
        return result.image.pixels.release();
    case SgiError::CannotOpen:
        std::fprintf(stderr, "%s: %s\n", path, std::strerror(result.systemError));
        std::exit(1);
    case SgiError::OutOfMemory:
        std::fprintf(stderr, "Out of memory!\n");
        std::exit(1);
    case SgiError::PixelsTooLarge:
    case SgiError::Malformed:
        break;
    }
    std::fprintf(stderr, "%s: %s\n", path, result.message.c_str());
    return nullptr;
}

}  // namespace morux

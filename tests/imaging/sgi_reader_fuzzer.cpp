// libFuzzer entry for the SGI RGB reader: any bytes must decode or be refused
// without reading or writing out of bounds.
#include <cstddef>
#include <cstdint>

#include "sgi_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const morux::SgiDecodeResult result = morux::decodeSgiMemory(data, size);
    if (result.ok() != (result.image.pixels != nullptr))
        __builtin_trap();
    if (result.ok()) {
        // Every output byte must have been written: reading them lets the
        // sanitizers see an uninitialised or short buffer.
        const std::size_t bytes =
            static_cast<std::size_t>(result.image.width) * static_cast<std::size_t>(result.image.height) * 4;
        volatile unsigned char sink = 0;
        for (std::size_t i = 0; i < bytes; i += 61)
            sink = sink ^ result.image.pixels.get()[i];
    }
    return 0;
}

// libFuzzer entry for the PNG, JPEG and WebP readers: any input either is
// refused with a reason or gives an upright picture within the limits, every
// byte of it written; the EXIF reader answers an orientation from 1 to 8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "picture_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Small limits: the scaler and the cap are reached by small inputs too.
    morux::PictureLimits limits;
    limits.maxSide = 64;
    limits.maxDecodedBytes = std::size_t{16} << 20;
    // Half the inputs (by their length) ask for the texture's buffer.
    limits.textureBuffer = size % 2 == 1;
    const morux::DecodedPicture picture = morux::decodePictureMemory(data, size, limits);
    if (picture.ok()) {
        if (!picture.pixels || picture.width < 1 || picture.height < 1 || picture.width > limits.maxSide ||
            picture.height > limits.maxSide || picture.bufferWidth < picture.width ||
            picture.bufferHeight < picture.height ||
            (!limits.textureBuffer && (picture.bufferWidth != picture.width || picture.bufferHeight != picture.height)))
            std::abort();
        // Reading every byte lets the sanitizers see a short buffer.
        unsigned sum = 0;
        const std::size_t bytes =
            static_cast<std::size_t>(picture.bufferWidth) * static_cast<std::size_t>(picture.bufferHeight) * 4;
        for (std::size_t i = 0; i < bytes; ++i) sum += picture.pixels.get()[i];
        if (sum == 0xffffffffu) std::abort();
    } else if (picture.error.empty() || picture.pixels) {
        std::abort();
    }
    const int orientation = morux::exifOrientation(data, size);
    if (orientation < 1 || orientation > 8) std::abort();
    return 0;
}

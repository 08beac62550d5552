// libswscale, loaded on its first use instead of linked: a still picture
// larger than the texture limit (picture_decode) and the camera's YUYV
// conversion are the only users, and linking it maps libavutil's tree (VA-API,
// VDPAU, OpenCL, ...) into every process that loads the still-image source.
#pragma once

extern "C" {
#include <libswscale/swscale.h>
}

namespace morux {

struct SwscaleLibrary {
    decltype(&sws_getContext) getContext;
    decltype(&sws_getCachedContext) getCachedContext;
    decltype(&sws_scale) scale;
    decltype(&sws_freeContext) freeContext;
};

// The library of the major version the program was built against, loaded on
// the first call (any thread, once); null, with one line on standard error
// naming the library and the reason, when it cannot be loaded.
const SwscaleLibrary *swscaleLibrary();

}  // namespace morux

// The screen resolutions the bundled resource folder serves: single screens,
// and desktops of two equal heads side by side (the control surface on the
// left head, the output filling the right one). morux derives a layout for
// any other size from the one of the nearest aspect.
#pragma once

#include <array>

namespace morux_assets {

struct ScreenSize {
    int width, height;
};

inline constexpr std::array<ScreenSize, 8> kScreenSizes{{
    {1024, 768}, {1280, 720}, {1280, 1024}, {1366, 768}, {1600, 900}, {1920, 1080}, {1920, 1200}, {2560, 1440},
}};

// The whole desktop of two heads of one of the sizes above.
inline constexpr std::array<ScreenSize, 6> kDualHeadSizes{{
    {2048, 768}, {2560, 1024}, {2732, 768}, {3200, 900}, {3840, 1080}, {3840, 1200},
}};

}  // namespace morux_assets

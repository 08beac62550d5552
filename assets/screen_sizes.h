// The screen resolutions the bundled resource folder serves.
#pragma once

#include <array>

namespace morux_assets {

struct ScreenSize {
    int width, height;
};

inline constexpr std::array<ScreenSize, 8> kScreenSizes{{
    {1024, 768}, {1280, 720}, {1280, 1024}, {1366, 768}, {1600, 900}, {1920, 1080}, {1920, 1200}, {2560, 1440},
}};

}  // namespace morux_assets

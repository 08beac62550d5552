// Where the output region lies on each screen: the upper right, 16:9 or the
// screen's own aspect, leaving the left column and the bottom band to the
// control surface.
#pragma once

#include "screen_sizes.h"

namespace morux_assets {

struct Rect {
    int x, y, width, height;
};

inline Rect outputRegion(ScreenSize size)
{
    const int width = size.width * 3 / 5;
    const int height = width * size.height / size.width;
    return {size.width - width, size.height - height, width, height};
}

}  // namespace morux_assets

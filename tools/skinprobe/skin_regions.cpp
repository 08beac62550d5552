/*
 * Buckets every pixel by its alpha marker in one pass, widening that marker's Region as rows are
 * scanned. count_ rises once per marker, when its first row is set.
 */
#include "skin_regions.h"

#include <cstddef>

namespace morux {

SkinRegions::SkinRegions(const unsigned char *rgba, int width, int height)
{
    const unsigned char *alpha = rgba + 3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, alpha += 4) {
            if (*alpha >= kMaxMarkers)
                continue;
            Region &r = regions_[*alpha];
            r.lastX = x;
            r.lastY = y;
            if (r.firstX == kUnset)
                r.firstX = x;
            if (r.firstY == kUnset) {
                r.firstY = y;
                ++count_;
            }
        }
    }
}

}  // namespace morux

// The marked areas of a skin: the alpha byte of each pixel below 100 is the
// marker of the control it belongs to.
#pragma once

#include <array>

namespace morux {

class SkinRegions {
public:
    static constexpr int kMaxMarkers = 100;
    static constexpr int kUnset = -999;

    struct Region {
        int firstX = kUnset;
        int firstY = kUnset;
        int lastX = 0;
        int lastY = 0;
        bool found() const { return firstY != kUnset; }
    };

    // Scans rows bottom to top, each left to right: firstY is the lowest row
    // of a marker and firstX its first column there; lastX, lastY the last
    // marked pixel in scan order. rgba: width * height * 4 bytes.
    SkinRegions(const unsigned char *rgba, int width, int height);

    // The number of distinct markers found.
    int count() const { return count_; }
    const Region &region(int marker) const { return regions_[static_cast<unsigned>(marker)]; }

private:
    std::array<Region, kMaxMarkers> regions_{};
    int count_ = 0;
};

}  // namespace morux

// Procedural pictures for the demo texture banks. A pattern gives the colour
// at (u, v), both 0 to 1 from the lower left; patterns made of whole periods
// of u and v tile seamlessly. Everything is computed from fixed seeds, so the
// same pictures come out on every build.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace morux_assets {

struct Rgb {
    float r, g, b;
};

using Pattern = std::function<Rgb(float u, float v)>;

struct DemoPicture {
    std::string subbank;  // "subbank00" ...
    std::string name;     // file name, .rgb
    int width, height;
    Pattern pattern;
};

// The demo set: at most 7 pictures in subbank00 (slot 0 is the feedback
// slot), a few in subbank01 (beside the demo movies), 8 in subbank02 and 03.
std::vector<DemoPicture> demoPictures();

// Tileable fractal noise, 0 to 1: `period` lattice cells across the unit
// square, `octaves` layers of doubling frequency.
float fractalNoise(float u, float v, int period, int octaves, unsigned seed);

// The RGB bytes of a picture, rows bottom to top.
std::vector<unsigned char> renderPicture(const DemoPicture &picture);

}  // namespace morux_assets

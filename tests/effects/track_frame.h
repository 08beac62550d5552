// One track's frame of an effect on read-back pixels: the engine's cleared
// frame with the test texture bound, then the effect's sim (optional) and draw.
#pragma once

#include <vector>

#include "effect_gl.h"
#include "effect_library.h"

namespace morux_test {

constexpr int kFrameWidth = 256;
constexpr int kFrameHeight = 256;

enum class Texture { White, Quadrants };
enum class Step { SimThenDraw, DrawOnly };

inline std::vector<Rgba> trackFrame(EffectLibrary &effect, TrackContext &track, Texture texture,
                                    Step step = Step::SimThenDraw)
{
    startFrame(kFrameWidth, kFrameHeight);
    bindTestTexture(texture == Texture::Quadrants);
    if (step == Step::SimThenDraw)
        effect.sim(&track.cd);
    effect.draw(&track.cd);
    return readBackBuffer(kFrameWidth, kFrameHeight);
}

// The quadrant colours of the test texture, as bindTestTexture paints them.
inline Rgba quadrantColour(bool right, bool top)
{
    const uint8_t r = right ? 40 : 255;
    const uint8_t g = top ? 40 : 255;
    const uint8_t b = right == top ? 255 : 40;
    return Rgba{r, g, b, 255};
}

inline bool sameColour(const Rgba &a, const Rgba &b, int tolerance = 2)
{
    auto near = [tolerance](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
    return near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b);
}

// How many pixels of the frame do not have the colour the view quadrant they
// lie in should show.
inline int quadrantMismatches(const std::vector<Rgba> &pixels)
{
    int mismatches = 0;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            if (!sameColour(pixelAt(pixels, kFrameWidth, x, y),
                            quadrantColour(x >= kFrameWidth / 2, y >= kFrameHeight / 2)))
                ++mismatches;
    return mismatches;
}

}  // namespace morux_test

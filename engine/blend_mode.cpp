/*
 * Turns a controller value into a blend mode by equal bands of 26, names each mode, and marks the
 * modes that need coverage.
 */
#include "blend_mode.h"

#include <algorithm>

namespace morux {

namespace {
constexpr int kValuesPerMode = 26;
}

BlendMode blendModeFromValue(int value)
{
    // Example: 127 / 26 = 4, which is difference; values outside the bands clamp to the first or
    // last mode.
    const int index = std::clamp(value / kValuesPerMode, 0, kBlendModeCount - 1);
    return static_cast<BlendMode>(index);
}

const char *blendModeName(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Add: return "add";
    case BlendMode::Screen: return "screen";
    case BlendMode::Multiply: return "multiply";
    case BlendMode::Difference: return "difference";
    case BlendMode::AlphaOver: break;
    }
    return "over";
}

bool blendModeNeedsCoverage(BlendMode mode) { return mode == BlendMode::Multiply || mode == BlendMode::Difference; }

}  // namespace morux

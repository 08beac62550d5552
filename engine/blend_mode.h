// A track's blend mode: how its effect's drawing is laid over the tracks
// drawn before it. GL-free, so the value convention is tested without a
// context; engine/blend_layer.h does the drawing.
#pragma once

namespace morux {

enum class BlendMode { AlphaOver = 0, Add = 1, Screen = 2, Multiply = 3, Difference = 4 };

constexpr int kBlendModeCount = 5;

// Controller MORU_CC_BLEND_MODE's value (0..127) as a mode: five equal
// ranges, so a knob sweeps the modes in order: 0-25 alpha over, 26-51 add,
// 52-77 screen, 78-103 multiply, 104-127 difference (0, 32, 64, 96 and 127
// are one value inside each).
BlendMode blendModeFromValue(int value);

// "over", "add", "screen", "multiply", "difference".
const char *blendModeName(BlendMode mode);

// Whether the mode needs how much of the frame the effect's drawing leaves
// showing through (multiply, difference), which takes a second draw of the
// effect; add and screen need only the drawing's premultiplied colour.
bool blendModeNeedsCoverage(BlendMode mode);

}  // namespace morux

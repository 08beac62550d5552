// A horizontal slider holding a value 0..127 that grows from left to right.
#pragma once

#include <optional>

#include "layout_file.h"

namespace morux {

class TextureSlot;

// The knob's horizontal extent as fractions of the slider's length: a quarter
// of the length wide, centred on value / 127.
struct KnobExtent {
    float left, right;
};
KnobExtent knobExtent(int value);

class Slider {
public:
    // rect empty: the slider is absent (never hit, never drawn). image may be
    // null (nothing is bound when drawing).
    Slider(std::optional<PixelRect> rect, const TextureSlot *image);

    bool present() const { return present_; }
    bool contains(int px, int py) const;
    // Presses, releases and drags alike: a point inside sets the value from
    // its x; a slider of zero width ignores the pointer.
    void mouse(int button, int state, int px, int py);
    void motion(int px, int py);
    int value() const { return value_; }
    void setValue(int value) { value_ = value; }
    const PixelRect &rect() const { return rect_; }

    // The track (upper half of the image, turned a quarter) and the knob (lower half).
    void draw() const;

private:
    void follow(int px, int py);

    bool present_;
    PixelRect rect_;
    int value_ = 0;
    float colour_[3] = {1.0f, 1.0f, 1.0f};
    const TextureSlot *image_;
};

}  // namespace morux

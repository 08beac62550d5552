// A horizontal slider holding a value 0..127 that grows from left to right.
#pragma once

#include <optional>

#include "layout_file.h"

namespace morux {

class ImageTexture;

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
    Slider(std::optional<PixelRect> rect, const ImageTexture *image);

    bool present() const { return present_; }
    bool contains(int px, int py) const;
    // A press inside takes hold of the slider and sets the value from its x;
    // until the release the drag belongs to it: motions and the release set
    // the value wherever the pointer is, held at 0 and 127 beyond the ends.
    // A press elsewhere, and anything while not held, changes nothing. A
    // slider of zero width ignores the pointer. Both answer whether the
    // value was set.
    bool mouse(int button, int state, int px, int py);
    bool motion(int px, int py);
    bool held() const { return held_; }
    // Ends a hold without setting the value.
    void letGo() { held_ = false; }
    int value() const { return value_; }
    void setValue(int value) { value_ = value; }
    const PixelRect &rect() const { return rect_; }

    // The track (upper half of the image, turned a quarter) and the knob (lower half).
    void draw() const;
    // A thin amber bar across the slider at value (0..127), over what draw
    // left: where a beat-locked fade is heading.
    void drawMarker(int value) const;

private:
    void follow(int px);

    bool present_;
    bool held_ = false;
    PixelRect rect_;
    int value_ = 0;
    float colour_[3] = {1.0f, 1.0f, 1.0f};
    const ImageTexture *image_;
};

}  // namespace morux

// A button: a rectangle showing the on or off half of its face, which also
// remembers where the pointer last touched it (so it can serve as a pad).
#pragma once

#include <optional>

#include "layout_file.h"

namespace morux {

class ImageTexture;
class TextureSlot;
struct TextureWindow;

class Button {
public:
    // rect empty: the button is absent (never hit, never drawn). face may be
    // null (nothing is bound when drawing).
    Button(std::optional<PixelRect> rect, bool momentary, const ImageTexture *face);

    bool present() const { return present_; }
    // Hit test on the fixed rectangle, edges included.
    bool contains(int px, int py) const;
    // state 0 pressed, 1 released; which mouse button does not matter.
    void mouse(int button, int state, int px, int py);
    // Pointer moved with a mouse button held.
    void motion(int px, int py);

    bool isOn() const { return on_; }
    void setOn(bool on) { on_ = on; }
    // Last pointer position as fractions of the width and height (0 on a
    // side of zero length).
    struct Fraction {
        float x, y;
    };
    Fraction pointerFraction() const;
    void moveTo(int px, int py);
    // Back to its place, and off.
    void snapBack();
    PixelRect drawRect() const { return {drawX_, drawY_, rect_.width, rect_.height}; }
    const PixelRect &rect() const { return rect_; }
    void setColours(const float on[3], const float off[3]);

    // The face's on half (upper) or off half (lower), modulated by the state's colour.
    void draw() const;
    // Another texture (a bank's picture or a skin) over its whole window instead of the face.
    void drawWithTexture(const TextureSlot *texture) const;
    void drawWithTexture(const ImageTexture *texture) const;

private:
    // The overlay, the button's viewport and its state's colour; the caller binds.
    void beginDraw() const;
    // The window's quad, then the overlay left.
    void drawWindow(const TextureWindow &window) const;
    // Both drawWithTexture: the texture bound, its window drawn.
    template <typename Texture>
    void drawTextured(const Texture *texture) const;

    bool present_;
    PixelRect rect_;
    int drawX_, drawY_;
    bool on_ = false;
    int pointerX_ = 0, pointerY_ = 0;
    bool momentary_;
    float onColour_[3] = {1.0f, 1.0f, 1.0f};
    float offColour_[3] = {1.0f, 1.0f, 1.0f};
    const ImageTexture *face_;
};

}  // namespace morux

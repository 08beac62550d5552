/*
 * A button keeps a fixed hit rectangle and a separate draw position that moveTo shifts and
 * snapBack restores. mouse and motion update its state and the pointer's offset inside the
 * rectangle, and the drawing calls set up the overlay, the viewport at the draw position and the
 * state's colour, then draw a texture window.
 */
#include "button.h"

#include <GL/gl.h>

#include <algorithm>

#include "overlay.h"
#include "skins.h"

namespace morux {

Button::Button(std::optional<PixelRect> rect, bool momentary, const ImageTexture *face)
    : present_(rect.has_value()), rect_(rect.value_or(PixelRect{})), drawX_(rect_.x), drawY_(rect_.y),
      momentary_(momentary), face_(face)
{
}

bool Button::contains(int px, int py) const { return present_ && rect_.contains(px, py); }

void Button::mouse(int button, int state, int px, int py)
{
    if (!contains(px, py)) return;
    // A momentary button is on from press to release; a toggle flips on each press and ignores
    // releases.
    if (momentary_)
        on_ = state == 0;
    else if (state == 0)
        on_ = !on_;
    // Offsets are from the rectangle's corner: a press at (110, 220) on a rectangle at (100, 200)
    // stores (10, 20).
    pointerX_ = px - rect_.x;
    pointerY_ = py - rect_.y;
}

void Button::motion(int px, int py)
{
    // The pointer is followed only while a momentary button is held.
    if (!on_ || !momentary_ || !contains(px, py)) return;
    pointerX_ = px - rect_.x;
    pointerY_ = py - rect_.y;
}

static float fractionOf(int offset, int length)
{
    return length == 0 ? 0.0f : static_cast<float>(offset) / static_cast<float>(length);
}

Button::Fraction Button::pointerFraction() const
{
    return {fractionOf(pointerX_, rect_.width), fractionOf(pointerY_, rect_.height)};
}

void Button::moveTo(int px, int py)
{
    drawX_ = px;
    drawY_ = py;
}

void Button::snapBack()
{
    drawX_ = rect_.x;
    drawY_ = rect_.y;
    on_ = false;
}

void Button::setColours(const float on[3], const float off[3])
{
    std::copy(on, on + 3, onColour_);
    std::copy(off, off + 3, offColour_);
}

void Button::beginDraw() const
{
    enterOverlay();
    glEnable(GL_TEXTURE_2D);
    // The size is the fixed rectangle's, the place the draw position, so a moved button draws
    // elsewhere but is hit where it was.
    glViewport(drawX_, drawY_, rect_.width, rect_.height);
    glColor3fv(on_ ? onColour_ : offColour_);
}

void Button::drawWindow(const TextureWindow &window) const
{
    drawTexturedQuad(window.s0, window.s1, window.t0, window.t1);
    leaveOverlay();
}

void Button::draw() const
{
    if (!present_) return;
    glEnable(GL_BLEND);
    beginDraw();
    bindIfLoaded(face_);
    TextureWindow window = windowOf(face_);
    // The on state keeps the window from 0.5 to its top, the off state from its bottom to 0.5.
    if (on_)
        window.t0 = 0.5f;
    else
        window.t1 = 0.5f;
    drawWindow(window);
}

template <typename Texture>
void Button::drawTextured(const Texture *texture) const
{
    if (!present_) return;
    beginDraw();
    bindIfLoaded(texture);
    drawWindow(windowOf(texture));
}

void Button::drawWithTexture(const TextureSlot *texture) const { drawTextured(texture); }

void Button::drawWithTexture(const ImageTexture *texture) const { drawTextured(texture); }

}  // namespace morux

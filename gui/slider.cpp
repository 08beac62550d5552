/*
 * Implements pointer tracking and drawing for the slider. mouse and motion both go through follow,
 * which maps the pointer's x across the rectangle onto 0..127; draw lays the track and knob quads
 * in 0..1 coordinates with the viewport set to the rectangle.
 */
#include "slider.h"

#include <GL/gl.h>

#include "overlay.h"
#include "skins.h"

namespace morux {

KnobExtent knobExtent(int value)
{
    // Value 0 gives -0.125..0.125 and value 127 gives 0.875..1.125, so the knob overhangs each end
    // by half its width.
    const float left = static_cast<float>(value) * (1.0f / 127.0f) - 0.125f;
    return {left, left + 0.25f};
}

Slider::Slider(std::optional<PixelRect> rect, const ImageTexture *image)
    : present_(rect.has_value()), rect_(rect.value_or(PixelRect{})), image_(image)
{
}

bool Slider::contains(int px, int py) const { return present_ && rect_.contains(px, py); }

// Example: rect x 100, width 200, px 200 gives (100 * 127) / 200 = 63 by integer division; holding
// requires a nonzero width, so a held slider never divides by zero here.
void Slider::follow(int px) { value_ = ((rect_.nearestX(px) - rect_.x) * 127) / rect_.width; }

bool Slider::mouse(int, int state, int px, int py)
{
    const bool wasHeld = held_;
    if (state == 0) held_ = contains(px, py) && rect_.width != 0;
    else held_ = false;
    // A release drives only if the press had taken hold, so the value ends where the pointer was
    // let go.
    const bool drives = state == 0 ? held_ : wasHeld;
    if (drives) follow(px);
    return drives;
}

bool Slider::motion(int px, int)
{
    if (held_) follow(px);
    return held_;
}

void Slider::draw() const
{
    if (!present_) return;
    enterOverlay();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    bindIfLoaded(image_);
    glViewport(rect_.x, rect_.y, rect_.width, rect_.height);

    glColor3fv(colour_);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glTexCoord2f(0.0f, 0.5f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.5f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glEnd();

    const KnobExtent knob = knobExtent(value_);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.5f);
    glVertex3f(knob.left, 0.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(knob.right, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(knob.right, 1.0f, 0.0f);
    glTexCoord2f(1.0f, 0.5f);
    glVertex3f(knob.left, 1.0f, 0.0f);
    glEnd();
    leaveOverlay();
}

void Slider::drawMarker(int value) const
{
    if (!present_) return;
    constexpr float kHalfWidth = 0.02f;
    const float centre = static_cast<float>(value) * (1.0f / 127.0f);
    enterOverlay();
    glDisable(GL_TEXTURE_2D);
    glViewport(rect_.x, rect_.y, rect_.width, rect_.height);
    glColor3f(1.0f, 0.7f, 0.1f);
    glRectf(centre - kHalfWidth, 0.0f, centre + kHalfWidth, 1.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    leaveOverlay();
}

}  // namespace morux

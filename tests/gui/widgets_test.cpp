/*
 * Tests `Button` and `Slider` against raw pointer events. For buttons, it covers toggle and
 * momentary behaviour, inclusive hit rectangles, the pointer fraction while held, a drawn position
 * that can move away from the hit rectangle, and buttons with no rectangle. For sliders, it covers
 * the mapping of x across the width to 0..127, a drag that stays with the pressed slider and is
 * clamped at the ends, zero-width and absent sliders, and the knob extent.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "button.h"
#include "slider.h"

namespace morux {
namespace {

// These are the pointer state values passed to `mouse()`: 0 for a press, 1 for a release.
constexpr int kPressed = 0;
constexpr int kReleased = 1;
const PixelRect kButtonRect{100, 100, 40, 40};

struct Gesture {
    int state, x, y;
    bool onAfter;
};

// Feeds the gestures to a fresh button and checks `isOn()` after each one, reporting the step that
// failed.
void play(bool momentary, std::initializer_list<Gesture> gestures)
{
    Button button(kButtonRect, momentary, nullptr);
    int step = 0;
    for (const Gesture &g : gestures) {
        button.mouse(0, g.state, g.x, g.y);
        EXPECT_EQ(button.isOn(), g.onAfter) << (momentary ? "momentary" : "toggle") << " step " << step++;
    }
}

TEST(Button, ToggleChangesOnEveryPressInsideOnly)
{
    // A toggle flips only on presses inside it; releases and the press at (300, 300) leave it as
    // it was.
    play(false, {{kPressed, 110, 110, true},
                 {kReleased, 110, 110, true},
                 {kPressed, 300, 300, true},
                 {kPressed, 110, 110, false},
                 {kReleased, 110, 110, false}});
}

TEST(Button, MomentaryReleasedOutsideStaysOnUntilAReleaseInside)
{
    // A momentary button is on from the press, stays on after a release outside, and goes off only
    // after a release inside.
    play(true, {{kPressed, 120, 120, true},
                {kReleased, 300, 300, true},
                {kPressed, 120, 120, true},
                {kReleased, 120, 120, false}});
}

TEST(Button, EdgesHitAndOnePixelBeyondMisses)
{
    const Button button(kButtonRect, true, nullptr);
    const struct {
        int x, y;
        bool hit;
    } cases[] = {{100, 100, true}, {140, 140, true}, {140, 120, true}, {120, 140, true},
                 {141, 120, false}, {120, 141, false}, {99, 120, false}, {120, 99, false}};
    for (const auto &c : cases) EXPECT_EQ(button.contains(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(Button, PointerFractionAtTheCentreIsHalfAndHalf)
{
    Button pad(kButtonRect, true, nullptr);
    pad.mouse(0, kPressed, 120, 120);
    // (120 - 100) / 40 = 0.5 on each axis.
    EXPECT_FLOAT_EQ(pad.pointerFraction().x, 0.5f);
    EXPECT_FLOAT_EQ(pad.pointerFraction().y, 0.5f);
}

TEST(Button, MotionMovesThePointerOnlyWhileAMomentaryButtonIsHeld)
{
    Button pad(kButtonRect, true, nullptr);
    // The button is not held, so the fraction stays 0.
    pad.motion(130, 130);
    EXPECT_FLOAT_EQ(pad.pointerFraction().x, 0.0f);
    pad.mouse(0, kPressed, 100, 100);
    pad.motion(140, 110);
    // Here x is (140 - 100) / 40 = 1 and y is (110 - 100) / 40 = 0.25; the move to 200 is held at
    // 1.
    EXPECT_FLOAT_EQ(pad.pointerFraction().x, 1.0f);
    EXPECT_FLOAT_EQ(pad.pointerFraction().y, 0.25f);
    pad.motion(200, 200);
    EXPECT_FLOAT_EQ(pad.pointerFraction().x, 1.0f);

    Button toggle(kButtonRect, false, nullptr);
    toggle.mouse(0, kPressed, 100, 100);
    toggle.motion(140, 140);
    // A toggle does not track motion after its press.
    EXPECT_FLOAT_EQ(toggle.pointerFraction().x, 0.0f);
}

TEST(Button, MoveToShiftsTheDrawingButNotTheHitRectangleAndSnapBackReturns)
{
    Button button(kButtonRect, true, nullptr);
    button.mouse(0, kPressed, 110, 110);
    button.moveTo(400, 300);
    EXPECT_EQ(button.drawRect(), (PixelRect{400, 300, 40, 40}));
    // (410, 310) lies inside the drawn rectangle but outside the original hit rectangle, 100..140.
    EXPECT_FALSE(button.contains(410, 310));
    button.snapBack();
    EXPECT_EQ(button.drawRect(), kButtonRect);
    // Besides restoring the drawn rectangle, `snapBack` leaves the button off.
    EXPECT_FALSE(button.isOn());
}

TEST(Button, AbsentButtonIsNeverHit)
{
    Button absent(std::nullopt, false, nullptr);
    EXPECT_FALSE(absent.present());
    EXPECT_FALSE(absent.contains(0, 0));
    absent.mouse(0, kPressed, 0, 0);
    EXPECT_FALSE(absent.isOn());
    EXPECT_FLOAT_EQ(absent.pointerFraction().x, 0.0f);
}

TEST(Slider, ValueFollowsThePressAcrossItsWidth)
{
    Slider slider(PixelRect{100, 10, 200, 20}, nullptr);
    const struct {
        int x;
        int value;
    } presses[] = {{100, 0}, {300, 127}, {200, 63}, {99, 63}, {301, 63}};
    for (const auto &p : presses) {
        EXPECT_EQ(slider.mouse(0, kPressed, p.x, 20), p.x >= 100 && p.x <= 300) << p.x;
        EXPECT_EQ(slider.value(), p.value) << p.x;
    }
    // The last press missed: dragging over the slider and releasing on it do nothing.
    EXPECT_FALSE(slider.motion(250, 20));
    EXPECT_FALSE(slider.mouse(0, kReleased, 250, 20));
    EXPECT_EQ(slider.value(), 63);
}

TEST(Slider, DragBelongsToThePressedSliderAndIsHeldAtItsEnds)
{
    Slider slider(PixelRect{100, 10, 200, 20}, nullptr);
    ASSERT_TRUE(slider.mouse(0, kPressed, 200, 20));
    const struct {
        int x, y, value;
    } drags[] = {{250, 31, 95}, {250, 500, 95}, {299, 20, 126}, {420, 20, 127}, {99, 20, 0}, {-50, -9, 0}, {150, 0, 31}};
    for (const auto &d : drags) {
        EXPECT_TRUE(slider.motion(d.x, d.y));
        EXPECT_EQ(slider.value(), d.value) << d.x << "," << d.y;
    }
    // The release ends the drag wherever it is, with the value there.
    EXPECT_TRUE(slider.mouse(0, kReleased, 900, 900));
    // The release at 900 is past the right end, so the value is 127.
    EXPECT_EQ(slider.value(), 127);
    EXPECT_FALSE(slider.held());
    EXPECT_FALSE(slider.motion(200, 20));
    EXPECT_EQ(slider.value(), 127);
}

TEST(Slider, ZeroWidthIgnoresThePointer)
{
    // With a width of 0, the value set earlier is kept.
    Slider slider(PixelRect{100, 10, 0, 20}, nullptr);
    slider.setValue(40);
    slider.mouse(0, kPressed, 100, 20);
    slider.motion(100, 20);
    EXPECT_EQ(slider.value(), 40);
}

TEST(Slider, AbsentSliderIsNeverHit)
{
    Slider slider(std::nullopt, nullptr);
    slider.mouse(0, kPressed, 0, 0);
    EXPECT_FALSE(slider.contains(0, 0));
    EXPECT_EQ(slider.value(), 0);
}

TEST(Slider, KnobIsAQuarterCentredOnTheValue)
{
    const struct {
        int value;
        float left, right;
    } cases[] = {{0, -0.125f, 0.125f}, {127, 0.875f, 1.125f}};
    for (const auto &c : cases) {
        const KnobExtent knob = knobExtent(c.value);
        EXPECT_FLOAT_EQ(knob.left, c.left) << c.value;
        EXPECT_FLOAT_EQ(knob.right, c.right) << c.value;
    }
}

}  // namespace
}  // namespace morux

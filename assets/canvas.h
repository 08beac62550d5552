// An RGBA picture to paint skins on: rows bottom to top (the SGI order, and
// the y-up coordinates of the control surface), shapes anti-aliased and laid
// over what is there, text from the bitmap font.
#pragma once

#include <string>
#include <vector>

#include "screen_layout_geometry.h"

namespace morux_assets {

struct Colour {
    float r, g, b, a = 1.0f;
};

Colour mix(Colour a, Colour b, float t);
Colour withAlpha(Colour c, float a);

// The 16 x 8 glyph grid of ascii.rgb (codes 32 to 127), coverage in alpha.
class Font {
public:
    // Reads the font picture; throws std::runtime_error when it cannot.
    explicit Font(const std::string &path);
    // Coverage (0 to 1) of a character at (u, v) within its cell, both 0 to 1 from the lower left.
    float coverage(char c, float u, float v) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> alpha_;
};

class Canvas {
public:
    Canvas(int width, int height, Colour fill = {0, 0, 0, 0});

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<unsigned char> &rgba() const { return rgba_; }

    // The colour of a pixel laid over with the given coverage (0 to 1).
    void blend(int x, int y, Colour c, float coverage = 1.0f);
    // Sets the alpha byte of every pixel of the rectangle, edges x + width and
    // y + height included (how skinprobe measures a marked area).
    void markArea(Rect r, unsigned char marker);

    // Rounded rectangle filled with a vertical gradient (top, bottom), with an
    // optional border of the given width.
    void roundedRect(Rect r, float radius, Colour top, Colour bottom, Colour border = {0, 0, 0, 0},
                     float borderWidth = 0.0f);
    // A stroke of the given thickness from (x0, y0) to (x1, y1), round ends.
    void line(float x0, float y0, float x1, float y1, float thickness, Colour c);
    // A ring of the given thickness from angle a0 to a1 (radians, counter-clockwise).
    void arc(float cx, float cy, float radius, float a0, float a1, float thickness, Colour c);
    // A filled triangle.
    void triangle(const float (&xs)[3], const float (&ys)[3], Colour c);
    // Text with its lower-left corner at (x, y); cells are height x aspect wide
    // (the font's own cells are half as wide as they are high).
    void text(const Font &font, float x, float y, float height, const std::string &s, Colour c,
              float aspect = 0.5f);
    static float textWidth(float height, const std::string &s, float aspect = 0.5f)
    {
        return height * aspect * static_cast<float>(s.size());
    }

    void write(const std::string &path) const;

private:
    // Lays c over every pixel of the box, with the coverage the shape gives at
    // the pixel's centre (a signed distance, negative inside, in pixels).
    template <class Distance>
    void fillShape(float x0, float y0, float x1, float y1, Colour c, Distance distance);

    int width_, height_;
    std::vector<unsigned char> rgba_;
};

}  // namespace morux_assets

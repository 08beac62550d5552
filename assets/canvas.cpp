/*
 * Paints anti-aliased shapes and text into an RGBA byte buffer and saves it as a run-length SGI
 * file. Each shape is described by a signed distance in pixels, negative inside. fillShape or
 * roundedRect turn that distance at every pixel centre into a coverage of 0.5 minus the distance,
 * clamped to 0..1. That coverage goes to blend, which lays the colour over the stored pixel. Text
 * takes its coverage from Font, which keeps only the alpha byte of a 16 by 8 glyph picture and
 * samples it bilinearly.
 */
#include "canvas.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "sgi_image.h"
#include "sgi_writer.h"

namespace morux_assets {

namespace {

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
// Rounds rather than truncates, so 0.5 becomes 128 and 1.0 becomes 255; values outside 0..1 are
// clamped first.
unsigned char toByte(float v) { return static_cast<unsigned char>(std::lround(clamp01(v) * 255.0f)); }

// Signed distance of (px, py) from a box of half size (hw, hh) centred at the
// origin with corners rounded by radius.
float roundedBoxDistance(float px, float py, float hw, float hh, float radius)
{
    // Folds the point into the first quadrant and shrinks the box by the radius, so q is the
    // offset from the inner corner; with half sizes 10 by 5, radius 2 and point (9, 4), q is (1,
    // 1), outside is 1.414 and the distance is -0.586, just inside the rounded corner.
    const float qx = std::fabs(px) - hw + radius;
    const float qy = std::fabs(py) - hh + radius;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // Inside the shrunken box both q are negative, and the larger one minus the radius is the
    // distance to the nearest edge.
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float segmentDistance(float px, float py, float x0, float y0, float x1, float y1)
{
    const float dx = x1 - x0, dy = y1 - y0;
    const float lengthSquared = dx * dx + dy * dy;
    // t projects the point onto the segment, clamped so points beyond an end measure to that
    // endpoint; a zero-length segment measures to its single point.
    const float t = lengthSquared > 0 ? clamp01(((px - x0) * dx + (py - y0) * dy) / lengthSquared) : 0.0f;
    return std::hypot(px - x0 - t * dx, py - y0 - t * dy);
}

}  // namespace

// Straight linear blend of every channel including alpha: t = 0 gives a and t = 1 gives b, with t
// not clamped.
Colour mix(Colour a, Colour b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour withAlpha(Colour c, float a) { return {c.r, c.g, c.b, a}; }

Font::Font(const std::string &path)
{
    morux::SgiDecodeResult decoded = morux::decodeSgiFile(path);
    if (!decoded.ok()) throw std::runtime_error("cannot read the font " + path + ": " + decoded.message);
    width_ = decoded.image.width;
    height_ = decoded.image.height;
    alpha_.resize(static_cast<size_t>(width_) * height_);
    // Keeps only the fourth byte of each four-byte decoded pixel; the colour channels are dropped.
    for (size_t i = 0; i < alpha_.size(); ++i) alpha_[i] = decoded.image.pixels.get()[i * 4 + 3];
}

float Font::coverage(char c, float u, float v) const
{
    const int code = static_cast<unsigned char>(c);
    // Codes outside the grid's 96 cells give no coverage, so control characters and bytes above
    // 127 draw nothing.
    if (code < 32 || code > 127) return 0.0f;
    const int cellWidth = width_ / 16, cellHeight = height_ / 8;
    const int k = code - 32;
    const float x = (k % 16) * cellWidth + clamp01(u) * (cellWidth - 1);
    // Cell k lies at column k % 16 and row k / 16 counted from the top, and rows are stored bottom
    // up; for 'A' in a 256 by 128 picture, k = 33 and the cell starts at x 16, y 128 - 48 = 80.
    const float y = height_ - (k / 16 + 1) * cellHeight + clamp01(v) * (cellHeight - 1);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    // Neighbours are clamped to the picture so the bilinear step never reads past the last column
    // or row.
    const int x1 = std::min(x0 + 1, width_ - 1), y1 = std::min(y0 + 1, height_ - 1);
    const float fx = x - x0, fy = y - y0;
    const auto at = [&](int px, int py) { return alpha_[static_cast<size_t>(py) * width_ + px] / 255.0f; };
    return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
}

Canvas::Canvas(int width, int height, Colour fill)
    : width_(width), height_(height), rgba_(static_cast<size_t>(width) * height * 4)
{
    // Every pixel starts as the fill converted to bytes; the default fill is fully transparent.
    for (size_t i = 0; i < rgba_.size(); i += 4) {
        rgba_[i] = toByte(fill.r);
        rgba_[i + 1] = toByte(fill.g);
        rgba_[i + 2] = toByte(fill.b);
        rgba_[i + 3] = toByte(fill.a);
    }
}

void Canvas::blend(int x, int y, Colour c, float coverage)
{
    // Off-canvas pixels are skipped, which lets shapes run past the edges.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const float sa = clamp01(c.a * coverage);
    // Returning here also keeps outA above zero for the divisions below.
    if (sa <= 0.0f) return;
    unsigned char *p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
    const float da = p[3] / 255.0f;
    // Porter-Duff over with straight alpha: half-alpha white over opaque black gives outA 1 and
    // channels 0.5, stored as 128.
    const float outA = sa + da * (1.0f - sa);
    const auto channel = [&](float s, unsigned char d) { return (s * sa + d / 255.0f * da * (1.0f - sa)) / outA; };
    p[0] = toByte(channel(c.r, p[0]));
    p[1] = toByte(channel(c.g, p[1]));
    p[2] = toByte(channel(c.b, p[2]));
    p[3] = toByte(outA);
}

void Canvas::markArea(Rect r, unsigned char marker)
{
    // Bounds are clipped to the canvas, so a rectangle partly outside marks only its visible part.
    for (int y = std::max(r.y, 0); y <= std::min(r.y + r.height, height_ - 1); ++y)
        for (int x = std::max(r.x, 0); x <= std::min(r.x + r.width, width_ - 1); ++x)
            rgba_[(static_cast<size_t>(y) * width_ + x) * 4 + 3] = marker;
}

template <class Distance>
void Canvas::fillShape(float x0, float y0, float x1, float y1, Colour c, Distance distance)
{
    // The box is widened by one pixel each side so the anti-aliased fringe is drawn; a centre
    // exactly on the edge gets coverage 0.5.
    for (int y = std::max(0, static_cast<int>(y0) - 1); y <= std::min(height_ - 1, static_cast<int>(y1) + 1); ++y)
        for (int x = std::max(0, static_cast<int>(x0) - 1); x <= std::min(width_ - 1, static_cast<int>(x1) + 1); ++x)
            blend(x, y, c, clamp01(0.5f - distance(x + 0.5f, y + 0.5f)));
}

void Canvas::roundedRect(Rect r, float radius, Colour top, Colour bottom, Colour border, float borderWidth)
{
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    const float cx = r.x + hw, cy = r.y + hh;
    for (int y = std::max(0, r.y - 1); y <= std::min(height_ - 1, r.y + r.height + 1); ++y) {
        // Gradient from bottom at row r.y to top at r.y + r.height; with r.y 10 and height 20, row
        // 20 gets t 0.525, and max(1, ...) keeps a zero height from dividing by zero.
        const Colour fill = mix(bottom, top, clamp01((y + 0.5f - r.y) / std::max(1, r.height)));
        for (int x = std::max(0, r.x - 1); x <= std::min(width_ - 1, r.x + r.width + 1); ++x) {
            const float d = roundedBoxDistance(x + 0.5f - cx, y + 0.5f - cy, hw, hh, radius);
            const float inside = clamp01(0.5f - d);
            blend(x, y, fill, inside);
            // The border covers pixels within borderWidth of the outer edge: width 2 gives factor
            // 1 at d = -1 and 0 at d = -3, and inside fades it beyond the edge.
            if (borderWidth > 0.0f) blend(x, y, border, inside * clamp01(0.5f + d + borderWidth));
        }
    }
}

void Canvas::line(float x0, float y0, float x1, float y1, float thickness, Colour c)
{
    // Distance to the segment minus half the thickness gives round caps; the box is the segment's
    // bounds grown by that half.
    const float h = thickness * 0.5f;
    fillShape(std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h, c,
              [&](float px, float py) { return segmentDistance(px, py, x0, y0, x1, y1) - h; });
}

void Canvas::arc(float cx, float cy, float radius, float a0, float a1, float thickness, Colour c)
{
    const float h = thickness * 0.5f;
    const float extent = radius + h;
    const float span = a1 - a0;
    fillShape(cx - extent, cy - extent, cx + extent, cy + extent, c, [&](float px, float py) {
        float a = std::atan2(py - cy, px - cx) - a0;
        const float turn = 2.0f * static_cast<float>(M_PI);
        // Wraps the angle measured from a0 into 0..2π; a point outside the span measures to the
        // nearer endpoint, rounding the ends.
        a -= std::floor(a / turn) * turn;
        if (a <= span) return std::fabs(std::hypot(px - cx, py - cy) - radius) - h;
        const auto endDistance = [&](float angle) {
            return std::hypot(px - cx - radius * std::cos(angle), py - cy - radius * std::sin(angle));
        };
        return std::min(endDistance(a0), endDistance(a1)) - h;
    });
}

void Canvas::triangle(const float (&xs)[3], const float (&ys)[3], Colour c)
{
    // Inside when on the inner side of all three edges; the distance is the
    // largest signed distance to an edge line.
    const float area = (xs[1] - xs[0]) * (ys[2] - ys[0]) - (ys[1] - ys[0]) * (xs[2] - xs[0]);
    // The sign of the doubled area gives the winding, so either vertex order fills the same
    // triangle.
    const float orientation = area > 0 ? 1.0f : -1.0f;
    fillShape(*std::min_element(xs, xs + 3), *std::min_element(ys, ys + 3), *std::max_element(xs, xs + 3),
              *std::max_element(ys, ys + 3), c, [&](float px, float py) {
                  float d = -1e9f;
                  for (int i = 0; i < 3; ++i) {
                      const int j = (i + 1) % 3;
                      const float ex = xs[j] - xs[i], ey = ys[j] - ys[i];
                      const float cross = ex * (py - ys[i]) - ey * (px - xs[i]);
                      // Cross product over edge length is the signed distance to that edge's line;
                      // flipped by orientation, the largest of the three is negative only inside.
                      d = std::max(d, -orientation * cross / std::hypot(ex, ey));
                  }
                  return d;
              });
}

void Canvas::text(const Font &font, float x, float y, float height, const std::string &s, Colour c, float aspect)
{
    const float cellWidth = height * aspect;
    for (size_t i = 0; i < s.size(); ++i) {
        // Cells sit side by side from x with no spacing, matching textWidth.
        const float left = x + i * cellWidth;
        // The glyph is sampled at each pixel centre's place in the cell, 0 to 1 from the lower
        // left.
        for (int py = static_cast<int>(y); py < static_cast<int>(std::ceil(y + height)); ++py)
            for (int px = static_cast<int>(left); px < static_cast<int>(std::ceil(left + cellWidth)); ++px)
                blend(px, py, c, font.coverage(s[i], (px + 0.5f - left) / cellWidth, (py + 0.5f - y) / height));
    }
}

void Canvas::write(const std::string &path) const
{
    // On failure the message carries the text of errno as it stands after the write.
    if (!morux::writeSgi(path, width_, height_, 4, rgba_.data(), morux::PixelLayout::Rgba,
                         morux::SgiStorage::RunLength))
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace morux_assets

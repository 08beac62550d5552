/*
 * Defines procedural demo pictures. Each Pattern maps u and v in 0..1 to an Rgb, built from an
 * integer hash, tiling value noise, fractal noise summed from it, and cosine palettes.
 * demoPictures lists each picture's folder, file name, size and pattern. renderPicture samples one
 * at pixel centres and quantises it to 8-bit RGB. Every pattern depends only on u, v and fixed
 * seeds, so each run gives the same bytes.
 */
#include "picture_patterns.h"

#include <algorithm>
#include <cmath>

namespace morux_assets {

namespace {

// Two pi.
constexpr float kTau = 6.28318530718f;

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
float fract(float v) { return v - std::floor(v); }
// Hermite smoothstep. e0 may exceed e1, which inverts the ramp, as in smooth(0.11, 0.09, d) for
// "inside". e0 and e1 must differ.
float smooth(float e0, float e1, float x)
{
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
Rgb lerp(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }

// Integer hash to 0..1.
float hash(int x, int y, unsigned seed)
{
    // Mixes the coordinates and seed using wrapping unsigned multiplies and xor-shifts. It keeps
    // the low 24 bits and divides by 2^24, so the result lies in [0, 1) and is exact as a float.
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

// Blends the four hashed lattice values around (x, y) bilinearly with smoothstep weights. Lattice
// indices are wrapped modulo period, so the noise repeats every period units. The double modulo
// maps negatives too: -1 with period 4 gives 3. Because the weights lie in 0..1, the result stays
// in [0, 1).
float valueNoise(float x, float y, int period, unsigned seed)
{
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    const auto at = [&](int ix, int iy) { return hash(((ix % period) + period) % period, ((iy % period) + period) % period, seed); };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    const float bottom = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    return bottom + (top - bottom) * sy;
}

// A cosine palette: saturated colour cycles from four coefficient triples.
struct Palette {
    Rgb a, b, c, d;
    // Each channel is a + b·cos(2π(c·t + d)), so values can leave 0..1 and are clamped only in
    // renderPicture. For example, kRainbow at t = 0 gives red 1 and green and blue each about
    // 0.26.
    Rgb operator()(float t) const
    {
        return {a.r + b.r * std::cos(kTau * (c.r * t + d.r)), a.g + b.g * std::cos(kTau * (c.g * t + d.g)),
                a.b + b.b * std::cos(kTau * (c.b * t + d.b))};
    }
};

const Palette kRainbow{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, {0.0f, 0.33f, 0.67f}};
const Palette kNeon{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, {0.3f, 0.2f, 0.2f}};
const Palette kCandy{{0.8f, 0.5f, 0.4f}, {0.2f, 0.4f, 0.2f}, {2, 1, 1}, {0.0f, 0.25f, 0.25f}};
const Palette kOcean{{0.2f, 0.5f, 0.6f}, {0.3f, 0.4f, 0.4f}, {1, 1, 1}, {0.5f, 0.6f, 0.7f}};
const Palette kFire{{0.6f, 0.3f, 0.1f}, {0.5f, 0.4f, 0.2f}, {1, 1, 0.5f}, {0.0f, 0.1f, 0.2f}};
const Palette kAcid{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1, 0.7f, 0.4f}, {0.0f, 0.15f, 0.2f}};

Pattern plasma(Palette palette, float shift)
{
    // The four sines sum to -4..4 and the noise term adds 0..1.5. Scaling by 0.18 moves t across
    // about 1.7 palette cycles.
    return [=](float u, float v) {
        const float t = std::sin(kTau * 3 * u) + std::sin(kTau * 2 * v + 1.3f) + std::sin(kTau * (2 * u + 2 * v)) +
                        std::sin(kTau * (3 * u - v) + 0.7f) + 1.5f * fractalNoise(u, v, 4, 3, 7);
        return palette(t * 0.18f + shift);
    };
}

Pattern rings(Palette palette, float count, bool moire)
{
    // t grows with distance from the centre, and moire adds a second, off-centre distance field
    // whose sum makes the interference. Brightness runs from 0.35 in the troughs to 1 in the
    // bands, while the colour drifts slowly with t.
    return [=](float u, float v) {
        const float d = std::hypot(u - 0.5f, v - 0.5f);
        float t = d * count;
        if (moire) t += std::hypot(u - 0.3f, v - 0.62f) * count * 0.9f;
        const float band = 0.5f + 0.5f * std::cos(kTau * t);
        return scale(palette(t * 0.08f), 0.35f + 0.65f * smooth(0.1f, 0.9f, band));
    };
}

Pattern stripes(Palette palette, int across, int up, int colours)
{
    return [=](float u, float v) {
        // Bands run along across·u + up·v. The double modulo keeps negative band indices (chevron
        // uses up = -6) in 0..colours-1. bevel is 0.5 at band edges and 1 mid-band, and edge
        // darkens the outer 0.04 of each band to 0.25.
        const float s = fract(across * u + up * v);
        const int band = static_cast<int>(std::floor(across * u + up * v));
        const Rgb base = palette(static_cast<float>(((band % colours) + colours) % colours) / colours);
        const float bevel = 0.75f + 0.25f * std::cos(kTau * s) * -1.0f;
        const float edge = smooth(0.0f, 0.04f, s) * smooth(1.0f, 0.96f, s);
        return scale(base, bevel * (0.25f + 0.75f * edge));
    };
}

Pattern sky(Rgb zenith, Rgb horizon, Rgb cloud, float cover)
{
    // Cloud cover starts where the noise passes cover and is full by cover + 0.25, so a lower
    // cover means more cloud. Shading samples the same noise slightly offset, so cloud edges catch
    // light on one side.
    return [=](float u, float v) {
        const Rgb air = lerp(horizon, zenith, v);
        const float n = fractalNoise(u, v, 4, 6, 11);
        const float c = smooth(cover, cover + 0.25f, n);
        const Rgb lit = lerp(scale(cloud, 0.7f), cloud, smooth(0.4f, 0.8f, fractalNoise(u + 0.03f, v + 0.05f, 4, 6, 11)));
        return lerp(air, lit, c);
    };
}

Pattern marble(Rgb stone, Rgb vein, float frequency)
{
    return [=](float u, float v) {
        const float turbulence = fractalNoise(u, v, 4, 6, 23);
        // pow(t, 0.25) lifts most values toward 1, so the stone dominates and veins appear only
        // where t is near 0. For example, t = 0.1 becomes ≈ 0.56. The turbulence term bends the
        // veins.
        const float t = 0.5f + 0.5f * std::sin(kTau * (frequency * u + v + 3.0f * turbulence));
        const float veins = std::pow(t, 0.25f);
        const float speckle = 0.9f + 0.1f * fractalNoise(u, v, 32, 2, 5);
        return scale(lerp(vein, stone, veins), speckle);
    };
}

Pattern wood()
{
    // Rings circle (0.5, 0.2), squeezed by 0.35 in u so they are wide ellipses, and are perturbed
    // by noise. Cubing the sine narrows the dark rings. Grain noise stretched by v × 0.1 runs
    // along v.
    return [](float u, float v) {
        const float n = fractalNoise(u, v, 4, 5, 31);
        const float r = std::hypot((u - 0.5f) * 0.35f, v - 0.2f) * 22.0f + 3.0f * n;
        const float ring = std::pow(0.5f + 0.5f * std::sin(kTau * r), 3.0f);
        const float grain = fractalNoise(u, v * 0.1f, 64, 2, 9);
        const Rgb light{0.78f, 0.52f, 0.28f}, dark{0.42f, 0.22f, 0.09f};
        return scale(lerp(light, dark, ring * 0.8f), 0.85f + 0.15f * grain);
    };
}

Pattern tiles(Palette palette, int count)
{
    return [=](float u, float v) {
        // Even checker squares take palette 0..0.3 and odd squares 0.5..0.8, each jittered by a
        // per-tile hash. Within the 0.08 border, the two diagonals split the tile into four
        // triangles, shaded 0.75, 1.0, 1.15 or 0.9 to fake a bevel. A thin dark groove is then
        // added at the very edge.
        const int cx = static_cast<int>(u * count), cy = static_cast<int>(v * count);
        const float fx = fract(u * count), fy = fract(v * count);
        const Rgb base = ((cx + cy) % 2 == 0) ? palette(hash(cx, cy, 3) * 0.3f) : palette(0.5f + hash(cx, cy, 4) * 0.3f);
        const float edge = std::min(std::min(fx, 1 - fx), std::min(fy, 1 - fy));
        const float bevel = fx > fy ? (fx + fy > 1 ? 0.75f : 1.0f) : (fx + fy > 1 ? 1.15f : 0.9f);
        return scale(base, (edge < 0.08f ? bevel : 1.0f) * (0.35f + 0.65f * smooth(0.0f, 0.03f, edge)));
    };
}

Pattern sunset()
{
    return [](float u, float v) {
        // Three layers are chosen by v: sky above the noisy ridge, a hill band between near and
        // ridge, and water below near. near wanders up to 0.03 above the horizon.
        const float horizon = 0.38f;
        const float ridge = horizon + 0.06f + 0.14f * fractalNoise(u, 0.5f, 4, 5, 41);
        const float near = horizon + 0.03f * fractalNoise(u, 0.2f, 8, 4, 43);
        const Rgb skyLow{1.0f, 0.55f, 0.2f}, skyMid{0.85f, 0.25f, 0.4f}, skyHigh{0.18f, 0.1f, 0.35f};
        const float h = (v - horizon) / (1 - horizon);
        Rgb sky = h < 0.4f ? lerp(skyLow, skyMid, h / 0.4f) : lerp(skyMid, skyHigh, (h - 0.4f) / 0.6f);
        const float sun = std::hypot((u - 0.62f) * 1.6f, v - 0.5f);
        sky = lerp(sky, {1.0f, 0.92f, 0.6f}, smooth(0.11f, 0.09f, sun) + 0.35f * smooth(0.4f, 0.0f, sun));
        if (v > ridge) return sky;
        if (v > near) return lerp(Rgb{0.25f, 0.08f, 0.2f}, Rgb{0.12f, 0.04f, 0.12f}, (ridge - v) * 6);
        // Water: the sky mirrored, rippled and darkened.
        const float ripple = 0.012f * std::sin(kTau * (v * 60 + 3 * fractalNoise(u, v, 8, 3, 47)));
        // mv reflects v about the horizon, 2·0.38 - v, so the water shows the lower sky gradient.
        // The sun's reflection is a column near u = 0.62, striped by sin(v × 300), and the whole
        // is darkened to 55%.
        const float mv = 2 * horizon - v + ripple;
        Rgb m = lerp(skyLow, skyMid, clamp01((mv - horizon) / (1 - horizon) / 0.4f));
        m = lerp(m, {1.0f, 0.85f, 0.5f}, 0.6f * smooth(0.15f, 0.0f, std::fabs(u - 0.62f) * 1.6f) * (0.5f + 0.5f * std::sin(v * 300)));
        return scale(m, 0.55f);
    };
}

Pattern typeBars(Rgb paper, Palette palette)
{
    return [=](float u, float v) {
        // Each of 14 rows hashes its own text start, end and heading flag, and about a fifth of
        // rows are headings (hash > 0.8). Headings have 3 words per unit width instead of 9, start
        // their ink at fy 0.15 instead of 0.35, and take a palette colour. The fixed block in the
        // upper right overrides text.
        const int rows = 14;
        const int row = static_cast<int>(v * rows);
        const float fy = fract(v * rows);
        const float start = 0.06f + 0.1f * hash(row, 0, 51);
        const float end = 0.55f + 0.4f * hash(row, 1, 52);
        const bool heading = hash(row, 2, 53) > 0.8f;
        const float word = fract(u * (heading ? 3.0f : 9.0f) + hash(row, 3, 54));
        const bool gap = word > (heading ? 0.9f : 0.8f);
        const bool ink = u > start && u < end && !gap && fy > (heading ? 0.15f : 0.35f) && fy < 0.8f;
        const Rgb colour = heading ? palette(hash(row, 4, 55)) : Rgb{0.1f, 0.1f, 0.12f};
        const bool block = u > 0.72f && u < 0.94f && v > 0.58f && v < 0.9f;
        if (block) return palette(0.6f + v);
        return ink ? colour : paper;
    };
}

// Cells around one jittered point per cell of a periodic grid.
Pattern cells(Palette palette, int count, float edgeWidth)
{
    // Checks the 3 × 3 neighbourhood for the nearest and second-nearest jittered points. Jitter
    // stays within 0.15–0.85 of a cell, and the start value 9 exceeds any distance found. Hashing
    // wrapped indices makes the picture tile, while unwrapped gx and gy keep the distances
    // continuous. Cells darken near borders where second - best < edgeWidth and toward their
    // edges.
    return [=](float u, float v) {
        const float x = u * count, y = v * count;
        const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
        float best = 9, second = 9;
        int bestX = 0, bestY = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int gx = cx + dx, gy = cy + dy;
                const int wx = ((gx % count) + count) % count, wy = ((gy % count) + count) % count;
                const float px = gx + 0.15f + 0.7f * hash(wx, wy, 61), py = gy + 0.15f + 0.7f * hash(wx, wy, 62);
                const float d = std::hypot(x - px, y - py);
                if (d < best) {
                    second = best;
                    best = d;
                    bestX = wx;
                    bestY = wy;
                } else if (d < second) {
                    second = d;
                }
            }
        const Rgb colour = palette(hash(bestX, bestY, 63));
        const float edge = smooth(0.0f, edgeWidth, second - best);
        return scale(colour, (0.15f + 0.85f * edge) * (1.05f - 0.5f * best));
    };
}

Pattern lava()
{
    // Domain warp: two noise fields shift the sample point by up to 0.25 before the main noise is
    // read. The smoothstep then maps it onto the first 90% of kFire.
    return [](float u, float v) {
        const float wx = fractalNoise(u, v, 3, 5, 71), wy = fractalNoise(u + 0.37f, v + 0.11f, 3, 5, 72);
        const float n = fractalNoise(u + 0.25f * wx, v + 0.25f * wy, 5, 6, 73);
        const float t = smooth(0.3f, 0.75f, n);
        return kFire(t * 0.9f);
    };
}

Pattern nebula()
{
    return [](float u, float v) {
        const float n = fractalNoise(u, v, 3, 7, 81);
        const float m = fractalNoise(u + 0.5f, v, 5, 6, 82);
        Rgb c = lerp(Rgb{0.02f, 0.01f, 0.06f}, Rgb{0.45f, 0.1f, 0.55f}, smooth(0.35f, 0.8f, n));
        c = lerp(c, Rgb{0.1f, 0.5f, 0.9f}, 0.7f * smooth(0.5f, 0.85f, m) * smooth(0.4f, 0.7f, n));
        // Stars use a 256 × 256 grid, and a cell is a white star when its hash exceeds 0.992,
        // about 0.8% of cells.
        const int sx = static_cast<int>(u * 256), sy = static_cast<int>(v * 256);
        const float star = hash(sx, sy, 83);
        if (star > 0.992f) return Rgb{1, 1, 1};
        return c;
    };
}

Pattern truchet(Palette palette, int count)
{
    // Each tile draws quarter-circle arcs of radius 0.5 around two opposite corners. A tile whose
    // hash exceeds 0.5 flips fx to use the other corner pair. The line is full within 0.07 of an
    // arc and fades by 0.12.
    return [=](float u, float v) {
        const int cx = static_cast<int>(u * count), cy = static_cast<int>(v * count);
        float fx = fract(u * count), fy = fract(v * count);
        if (hash(cx, cy, 91) > 0.5f) fx = 1 - fx;
        const float d = std::min(std::fabs(std::hypot(fx, fy) - 0.5f), std::fabs(std::hypot(1 - fx, 1 - fy) - 0.5f));
        const float line = smooth(0.12f, 0.07f, d);
        const Rgb ground{0.04f, 0.04f, 0.08f};
        return lerp(ground, palette(u * 0.5f + v * 0.5f), line);
    };
}

Pattern halftone(int count)
{
    // Three dot screens at different angles start from white and multiply each channel by the ink
    // colour where the ink covers, as with subtractive inks. The dot radius follows the square
    // root of a slowly varying level, so the covered area tracks the level.
    return [=](float u, float v) {
        Rgb out{1, 1, 1};
        const float angles[3] = {0.26f, 1.31f, 0.78f};
        for (int k = 0; k < 3; ++k) {
            const float ca = std::cos(angles[k]), sa = std::sin(angles[k]);
            const float x = (u * ca - v * sa) * count, y = (u * sa + v * ca) * count;
            const float level = 0.5f + 0.5f * std::sin(kTau * (u * (k + 1) + v * (2 - k % 2)) + k);
            const float radius = 0.55f * std::sqrt(level);
            const float ink = smooth(radius + 0.05f, radius - 0.05f, std::hypot(fract(x) - 0.5f, fract(y) - 0.5f));
            const Rgb inkColour = k == 0 ? Rgb{0, 0.68f, 0.94f} : k == 1 ? Rgb{0.93f, 0, 0.55f} : Rgb{1, 0.9f, 0};
            out = {out.r * (1 - ink * (1 - inkColour.r)), out.g * (1 - ink * (1 - inkColour.g)),
                   out.b * (1 - ink * (1 - inkColour.b))};
        }
        return out;
    };
}

Pattern interference(Palette palette)
{
    // The three cosines sum to -3..3, and t / 6 + 0.5 maps that to 0..1 for the palette.
    return [=](float u, float v) {
        float t = 0;
        const float sources[3][2] = {{0.2f, 0.3f}, {0.8f, 0.25f}, {0.5f, 0.85f}};
        for (const auto &s : sources) t += std::cos(kTau * 14 * std::hypot(u - s[0], v - s[1]));
        return palette(t / 6 + 0.5f);
    };
}

Pattern kaleidoscope(Palette palette, int folds)
{
    return [=](float u, float v) {
        const float x = u - 0.5f, y = v - 0.5f;
        const float r = std::hypot(x, y);
        float a = std::atan2(y, x);
        const float sector = kTau / folds;
        // Folds the angle into [0, sector/2] as a distance from the sector's middle, so each
        // sector is mirrored. With 8 folds the sector is π/4. Noise is then read at the folded
        // polar point.
        a = std::fabs(a - sector * std::floor(a / sector) - sector / 2);
        const float n = fractalNoise(0.5f + r * std::cos(a), 0.5f + r * std::sin(a), 4, 5, 101);
        return scale(palette(n * 1.6f + r), 0.3f + 0.7f * smooth(0.2f, 0.7f, n));
    };
}

Pattern aurora()
{
    // Checks run in order: a star wins only away from bright aurora (band < 0.3), then the dark
    // ground below v ≈ 0.12–0.17 covers everything else. The band peaks where v equals the wavy
    // line and fades 0.25 away.
    return [](float u, float v) {
        Rgb c = lerp(Rgb{0.01f, 0.03f, 0.08f}, Rgb{0.02f, 0.08f, 0.16f}, v);
        const float curtain = fractalNoise(u, v * 0.15f, 6, 4, 111);
        const float wave = 0.55f + 0.18f * std::sin(kTau * (u * 2 + curtain));
        const float band = smooth(0.25f, 0.0f, std::fabs(v - wave)) * smooth(0.0f, 0.2f, wave - v + 0.2f);
        const float streak = 0.6f + 0.4f * fractalNoise(u, 0.5f, 64, 2, 112);
        c = lerp(c, Rgb{0.2f, 1.0f, 0.55f}, band * streak);
        c = lerp(c, Rgb{0.65f, 0.2f, 0.8f}, smooth(0.15f, 0.0f, std::fabs(v - wave - 0.18f)) * 0.6f * streak);
        const float star = hash(static_cast<int>(u * 300), static_cast<int>(v * 300), 113);
        if (star > 0.995f && band < 0.3f) return Rgb{0.9f, 0.95f, 1.0f};
        if (v < 0.12f + 0.05f * fractalNoise(u, 0.1f, 8, 3, 114)) return Rgb{0.01f, 0.015f, 0.02f};
        return c;
    };
}

Pattern caustics(Rgb deep, Rgb light)
{
    return [=](float u, float v) {
        // Three warped products of |sin| form c. The net is bright only where c is small, and
        // pow(…, 4) thins its lines. The water's base colour brightens toward higher v.
        float c = 0;
        for (int k = 0; k < 3; ++k) {
            const float wu = u + 0.08f * std::sin(kTau * (2 * v + k * 0.3f)), wv = v + 0.08f * std::sin(kTau * (3 * u + k * 0.5f));
            c += std::fabs(std::sin(kTau * (4 * wu + 2 * k * wv))) * std::fabs(std::sin(kTau * (3 * wv - k * wu)));
        }
        const float net = std::pow(clamp01(1.0f - c / 1.6f), 4.0f);
        return lerp(lerp(deep, scale(deep, 1.4f), v), light, net);
    };
}

Pattern granite(Rgb base, Rgb fleck)
{
    return [=](float u, float v) {
        // The fine noise n sets pale flecks above 0.62–0.7 and dark grains below 0.32–0.25. The
        // coarse noise m varies the base colour from 70% to 120%.
        const float n = fractalNoise(u, v, 64, 3, 121);
        const float m = fractalNoise(u, v, 8, 4, 122);
        Rgb c = scale(base, 0.7f + 0.5f * m);
        c = lerp(c, fleck, smooth(0.62f, 0.7f, n));
        return lerp(c, Rgb{0.05f, 0.05f, 0.06f}, smooth(0.32f, 0.25f, n));
    };
}

Pattern cornerGradient(Rgb a, Rgb b, Rgb c, Rgb d)
{
    // With no wobble, a is the colour at u = 0, v = 0, b at u = 1, v = 0, c at u = 0, v = 1 and d
    // at u = 1, v = 1. The noise wobble shifts u and v by up to ±0.04 in opposite directions
    // before clamping.
    return [=](float u, float v) {
        const float wobble = 0.08f * (fractalNoise(u, v, 3, 3, 131) - 0.5f);
        const float x = clamp01(u + wobble), y = clamp01(v - wobble);
        return lerp(lerp(a, b, x), lerp(c, d, x), y);
    };
}

Pattern mosaic(Palette palette, int count)
{
    return [=](float u, float v) {
        // Odd rows are shifted half a tile, like brickwork, so cx can reach count and is wrapped
        // with % count before hashing. The colour follows position, mostly v, plus a small
        // per-tile hash, and the tile edges darken to 20%.
        const float x = u * count, y = v * count;
        const int cy = static_cast<int>(y);
        const float offset = (cy % 2) * 0.5f;
        const int cx = static_cast<int>(std::floor(x + offset));
        const float fx = fract(x + offset), fy = fract(y);
        const float edge = std::min(std::min(fx, 1 - fx), std::min(fy, 1 - fy));
        const float shade = 0.8f + 0.2f * fractalNoise(u, v, 32, 2, 141);
        const Rgb tile = palette(0.15f * hash(cx % count, cy, 142) + 0.6f * v + 0.2f * u);
        return scale(tile, shade * (0.2f + 0.8f * smooth(0.03f, 0.08f, edge)));
    };
}

}  // namespace

// Each octave doubles the lattice period and halves the amplitude, using seed + o, so every octave
// still tiles over 0..1. Dividing by the summed amplitudes (0.875 for 3 octaves) keeps the result
// in [0, 1). octaves must be at least 1.
float fractalNoise(float u, float v, int period, int octaves, unsigned seed)
{
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        const int p = period << o;
        sum += amplitude * valueNoise(u * p, v * p, p, seed + o);
        total += amplitude;
        amplitude *= 0.5f;
    }
    return sum / total;
}

std::vector<DemoPicture> demoPictures()
{
    // Each entry gives a folder, file name, width, height and pattern. Several patterns appear
    // twice with different arguments, for example stripes as stripes.rgb and chevron.rgb.
    return {
        {"subbank00", "plasma.rgb", 512, 512, plasma(kRainbow, 0.0f)},
        {"subbank00", "rings.rgb", 512, 512, rings(kNeon, 14, false)},
        {"subbank00", "sky.rgb", 1024, 512, sky({0.12f, 0.33f, 0.75f}, {0.55f, 0.75f, 0.95f}, {1, 1, 1}, 0.45f)},
        {"subbank00", "marble.rgb", 512, 512, marble({0.92f, 0.9f, 0.86f}, {0.25f, 0.22f, 0.25f}, 2)},
        {"subbank00", "stripes.rgb", 512, 512, stripes(kCandy, 5, 3, 5)},
        {"subbank00", "tiles.rgb", 512, 512, tiles(kOcean, 8)},
        {"subbank00", "sunset.rgb", 640, 360, sunset()},

        {"subbank01", "lava.rgb", 512, 512, lava()},
        {"subbank01", "wood.rgb", 512, 512, wood()},
        {"subbank01", "cells.rgb", 512, 512, cells(kAcid, 7, 0.12f)},
        {"subbank01", "type.rgb", 800, 600, typeBars({0.95f, 0.93f, 0.86f}, kRainbow)},

        {"subbank02", "nebula.rgb", 1024, 512, nebula()},
        {"subbank02", "truchet.rgb", 512, 512, truchet(kNeon, 12)},
        {"subbank02", "halftone.rgb", 512, 512, halftone(40)},
        {"subbank02", "waves.rgb", 512, 512, interference(kOcean)},
        {"subbank02", "kaleido.rgb", 512, 512, kaleidoscope(kRainbow, 8)},
        {"subbank02", "aurora.rgb", 1024, 512, aurora()},
        {"subbank02", "mosaic.rgb", 512, 512, mosaic(kCandy, 16)},
        {"subbank02", "caustics.rgb", 512, 512, caustics({0.0f, 0.25f, 0.45f}, {0.75f, 1.0f, 1.0f})},

        {"subbank03", "acid.rgb", 512, 512, plasma(kAcid, 0.4f)},
        {"subbank03", "moire.rgb", 512, 512, rings(kRainbow, 24, true)},
        {"subbank03", "jade.rgb", 512, 512, marble({0.35f, 0.7f, 0.5f}, {0.02f, 0.15f, 0.1f}, 3)},
        {"subbank03", "dusk.rgb", 640, 360, cornerGradient({0.1f, 0.0f, 0.3f}, {0.9f, 0.2f, 0.4f}, {0.0f, 0.6f, 0.8f}, {1.0f, 0.8f, 0.2f})},
        {"subbank03", "chevron.rgb", 512, 512, stripes(kFire, 6, -6, 4)},
        {"subbank03", "storm.rgb", 1024, 512, sky({0.1f, 0.12f, 0.2f}, {0.45f, 0.4f, 0.5f}, {0.8f, 0.78f, 0.85f}, 0.35f)},
        {"subbank03", "granite.rgb", 256, 256, granite({0.6f, 0.45f, 0.45f}, {0.95f, 0.9f, 0.85f})},
        {"subbank03", "glass.rgb", 512, 512, cells(kRainbow, 10, 0.06f)},
    };
}

std::vector<unsigned char> renderPicture(const DemoPicture &picture)
{
    // Row-major, 3 bytes per pixel, with x varying fastest.
    std::vector<unsigned char> rgb(static_cast<size_t>(picture.width) * picture.height * 3);
    size_t i = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Samples at pixel centres: x 0 of 512 gives u = 0.5 / 512, so u and v never reach 0
            // or 1. Each channel is clamped, then rounded: 0.5 gives 127.5, which rounds to 128.
            const Rgb c = picture.pattern((x + 0.5f) / picture.width, (y + 0.5f) / picture.height);
            for (float channel : {c.r, c.g, c.b}) rgb[i++] = static_cast<unsigned char>(std::lround(clamp01(channel) * 255.0f));
        }
    return rgb;
}

}  // namespace morux_assets

/*
 * Builds and steps drift's flow field. The constructor fills a pole table, twice the grid's size
 * each way, with one radial field, then calls init to lay out the grid. Each sim advances the
 * orbit phase and uses drop to place two windows into the table. It then sets every vertex's
 * displacement to pole 1's entry minus pole 0's, so the two poles push in opposite senses. setSeed
 * only stores the size and step; they take effect at the next sim.
 */
#include "moru_flo.h"

#include <algorithm>
#include <cmath>

#include "plane_grid.h"

moruFlo::moruFlo(int columns, int rows)
    : flw_(columns), flh_(rows), wn_(columns * rows), gradw_(2 * columns), gradh_(2 * rows),
      grad_(static_cast<size_t>(2 * gradw_ * gradh_)), flofld_(static_cast<size_t>(2 * wn_)),
      T_(static_cast<size_t>(2 * wn_)), V_(static_cast<size_t>(3 * wn_))
{
    // The field of one pole at the table's centre: pointing away from it,
    // rising to about 0.55 near r = 0.25, then falling off like 0.1 / r^2.
    for (int i = 0; i < gradh_; ++i) {
        for (int j = 0; j < gradw_; ++j) {
            // Across the table, x and y run from -2 up to just under 2, and the centre entry (j =
            // gradw/2, i = gradh/2) is 0.
            const float x = static_cast<float>(j - gradw_ / 2) * 4.0f / static_cast<float>(gradw_);
            const float y = static_cast<float>(i - gradh_ / 2) * 4.0f / static_cast<float>(gradh_);
            const float r = std::sqrt(x * x + y * y);
            // The 0.03 keeps d above zero, so the centre entry, where x = y = 0, comes out 0
            // instead of dividing by zero.
            const float d = r * r * r + 0.03f;
            float *entry = &grad_[static_cast<size_t>(2 * (i * gradw_ + j))];
            entry[0] = x * 0.1f / d;
            entry[1] = y * 0.1f / d;
        }
    }
    init();
}

void moruFlo::init()
{
    std::fill(std::begin(sx_), std::end(sx_), 0);
    std::fill(std::begin(sy_), std::end(sy_), 0);
    dra_ = 0.0f;

    // The origin (-2.6, -2) and the steps 5.2 / columns and 4 / rows match the x and y ranges that
    // drift's planes map onto the texture.
    const float halfWidth = 1.3f * 2.0f;
    const morux_effect::PlaneGridSteps steps = {
        -halfWidth,
        -2.0f,
        2.0f * halfWidth / static_cast<float>(flw_),
        4.0f / static_cast<float>(flh_),
        1.0f / static_cast<float>(flw_),
        1.0f / static_cast<float>(flh_),
    };
    morux_effect::fillPlaneGrid(flw_, flh_, steps, T_.data(), V_.data());
}

void moruFlo::setSeed(float size, float step)
{
    R_ = size;
    angl_ = step * 0.01f;
}

void moruFlo::drop(int column, int row, int pole)
{
    const int halfColumns = flw_ / 2;
    const int halfRows = flh_ / 2;
    // A column at or below 0 moves to the centre. One at or past gradw - halfColumns moves to the
    // last allowed column. With 96 columns (a 192-column table), column 150 becomes 143, giving sx
    // = 95.
    if (column <= 0) column = halfColumns;
    if (column >= gradw_ - halfColumns) column = gradw_ - halfColumns - 1;
    if (row <= 0) row = halfRows;
    if (row >= gradh_ - halfRows) row = gradh_ - halfRows - 1;
    // The window reads table columns sx - 1 .. sx + flw - 2 and rows
    // sy - 1 .. sy + flh - 2: held inside the table at any orbit size.
    sx_[pole] = std::clamp(column - halfColumns, 1, flw_);
    sy_[pole] = std::clamp(row - halfRows, 1, flh_);
}

void moruFlo::sim()
{
    dra_ += angl_;
    // Past 6.283 the phase restarts at 0 instead of having 2π subtracted, so the leftover part of
    // the step is dropped.
    if (dra_ > 6.283f) dra_ = 0.0f;

    for (int k = 0; k < kPoles; ++k) {
        // The orbit radius is a fraction of the table: (R + 1) / 8 for pole 0 and (R + 1) / 10 for
        // pole 1. With R = 1 these are 0.25 and 0.2. The k × 3.14 offset puts pole 1 almost
        // opposite pole 0.
        const float h = (R_ + 1.0f) * 0.5f / static_cast<float>(k + 4);
        const float angle = static_cast<float>(k) * 3.14f + dra_;
        const float fx = static_cast<float>(std::cos(angle) * h + 0.5f);
        const float fy = static_cast<float>(std::sin(angle) * h + 0.5f);
        drop(static_cast<int>(static_cast<float>(gradw_) * fx), static_cast<int>(static_cast<float>(gradh_) * fy), k);
    }

    for (int i = 0; i < flh_; ++i) {
        // Each row pointer starts at column sx - 1. Its 2 × flw floats are flw (x, y) entries,
        // which line up with one grid row of flofld_.
        const float *pole0 = tableEntry(sy_[0] + i - 1, sx_[0] - 1);
        const float *pole1 = tableEntry(sy_[1] + i - 1, sx_[1] - 1);
        float *field = &flofld_[static_cast<size_t>(2 * i * flw_)];
        for (int j = 0; j < 2 * flw_; ++j) {
            float sum = -pole0[j];
            sum += pole1[j];
            field[j] = sum;
        }
    }
}

/*
 * Simulates a damped wave on a columns x rows height field and copies each new height into its
 * vertex's z. The two height buffers are reached through `buffer()` on memory given by
 * `setHeights`; `dropAt` or `setDrop` queues one stamp, which the next `step` adds before
 * advancing; each step writes into the older buffer and then makes it current.
 */
#include "wave_grid.h"

#include <cstddef>

#include "plane_grid.h"

WaveGrid::WaveGrid(int columns, int rows)
    : baseCoords_(2 * static_cast<std::size_t>(columns) * rows),
      vertices_(3 * static_cast<std::size_t>(columns) * rows),
      columns_(columns),
      rows_(rows),
      vertexCount_(columns * rows)
{
    rebuild();
}

void WaveGrid::rebuild()
{
    dropColumn_ = 10;
    dropRow_ = 10;
    currentBuffer_ = 0;
    // Positions span -1 to 1 and base coordinates 0 to 1; 96 columns give steps of 2/95 and 1/95.
    const morux_effect::PlaneGridSteps steps = {
        -1.0f,
        -1.0f,
        2.0f / static_cast<float>(columns_ - 1),
        2.0f / static_cast<float>(rows_ - 1),
        1.0f / static_cast<float>(columns_ - 1),
        1.0f / static_cast<float>(rows_ - 1),
    };
    morux_effect::fillPlaneGrid(columns_, rows_, steps, baseCoords_.data(), vertices_.data());
}

void WaveGrid::setHeights(float *heights)
{
    heights_ = heights;
}

void WaveGrid::dropAt(float fx, float fy)
{
    // Fractions scale by the grid size and truncate: 0.5 across 96 columns is column 48, before
    // clamping.
    setDrop(static_cast<int>(static_cast<float>(columns_) * fx),
            static_cast<int>(static_cast<float>(rows_) * fy));
}

void WaveGrid::setDrop(int column, int row)
{
    dropColumn_ = column;
    dropRow_ = row;
    // Clamping keeps the whole stamp clear of the rim. A column of 0 becomes 2, and one whose
    // stamp would reach `columns - 2` is pulled back to `columns - kStampWidth - 3`. Rows follow
    // the same rule.
    if (dropColumn_ <= 1)
        dropColumn_ = 2;
    if (dropColumn_ + kStampWidth >= columns_ - 2)
        dropColumn_ = columns_ - kStampWidth - 3;
    if (dropRow_ <= 1)
        dropRow_ = 2;
    if (dropRow_ >= rows_ - kStampHeight - 2)
        dropRow_ = rows_ - kStampHeight - 3;
    dropPending_ = true;
}

void WaveGrid::step()
{
    // Flips between buffers 0 and 1.
    const int next = currentBuffer_ + 1 > 1 ? 0 : currentBuffer_ + 1;
    float *current = buffer(currentBuffer_);
    float *previous = buffer(next);
    if (dropPending_) {
        for (int i = 0; i < kStampHeight; ++i)
            for (int j = 0; j < kStampWidth; ++j)
                current[(dropRow_ + i) * columns_ + dropColumn_ + j] +=
                    kDropStrength * kStampWeights[i * kStampWidth + j];
        dropPending_ = false;
    }
    // The outermost rows and columns are never written: a fixed rim at 0.
    for (int i = 1; i < rows_ - 1; ++i) {
        for (int j = 1; j < columns_ - 1; ++j) {
            const int index = i * columns_ + j;
            float sum = current[index - columns_] + current[index + columns_];
            sum = sum + current[index - 1];
            sum = sum + current[index + 1];
            // The next buffer still holds the heights of two steps ago.
            float height = (sum * 0.5f - 2.0f * previous[index]) + previous[index];
            height = height * kDamping;
            // Overwrites the older buffer in place; it becomes current once the loop ends.
            previous[index] = height;
            vertices_[3 * index + 2] = height;
        }
    }
    // Becomes the current buffer for the next step and for any drop stamped then.
    currentBuffer_ = next;
}

// The water surface of one ripple channel: a columns x rows height field that
// follows a damped wave equation, with the grid's base texture coordinates and
// vertex positions. GL-free; the drawing reads baseCoord() and vertex().
#pragma once

#include <vector>

class WaveGrid {
public:
    static constexpr int kStampWidth = 3;
    static constexpr int kStampHeight = 3;
    static constexpr float kDropStrength = 0.3f;
    static constexpr float kDamping = 0.97f;
    static constexpr float kStampWeights[kStampWidth * kStampHeight] = {0.3f, 0.5f, 0.3f,
                                                                      0.5f, 1.0f, 0.5f,
                                                                      0.3f, 0.5f, 0.3f};

    WaveGrid(int columns, int rows);

    // Back to the flat grid: drop at (10, 10), buffer 0 current, every vertex
    // at its base position with height 0.
    void rebuild();
    // Points the grid at the channel's two height buffers, each columns x rows
    // floats, buffer 1 directly after buffer 0.
    void setHeights(float *heights);
    // Places the next stamp at the fraction (fx, fy) of the grid's width and height.
    void dropAt(float fx, float fy);
    // Places the next stamp with its top-left cell at (column, row), held
    // inside the rim.
    void setDrop(int column, int row);
    // One step of the wave equation on the buffers of setHeights: adds a
    // pending stamp to the current heights, then computes the next heights
    // into the other buffer.
    void step();

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int vertexCount() const { return vertexCount_; }
    int dropColumn() const { return dropColumn_; }
    int dropRow() const { return dropRow_; }
    bool dropPending() const { return dropPending_; }
    int currentBuffer() const { return currentBuffer_; }
    // (u, v) of vertex index row * columns + column.
    const float *baseCoord(int index) const { return &baseCoords_[2 * index]; }
    // (x, y, height) of vertex index row * columns + column.
    const float *vertex(int index) const { return &vertices_[3 * index]; }

private:
    float *buffer(int which) const { return heights_ + which * vertexCount_; }

    int currentBuffer_ = 0;
    int dropColumn_ = 0;
    int dropRow_ = 0;
    bool dropPending_ = false;
    std::vector<float> baseCoords_;
    std::vector<float> vertices_;
    float *heights_ = nullptr;
    int columns_;
    int rows_;
    int vertexCount_;
};

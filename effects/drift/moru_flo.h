// The flow field of drift: a grid of columns x rows vertices whose depth is
// pushed by two poles that circle the middle of a pre-computed pole table.
//
// The arithmetic is GL-free (moru_flo.cpp); draw is the only GL call
// (moru_flo_draw.cpp).
#pragma once

#include <cstddef>
#include <vector>

class moruFlo {
public:
    static constexpr int kPoles = 2;

    // Allocates the grid, fills the pole table (twice the grid's size each
    // way) and lays out the grid. The orbit starts with size 1 and step 0.
    moruFlo(int columns, int rows);

    // Lays out the grid again and puts the poles and the orbit phase at 0.
    void init();
    // Orbit size and step (radians per sim = step x 0.01).
    void setSeed(float size, float step);
    // Places pole k's window so that it is centred on table column c, row r.
    void drop(int column, int row, int pole);
    // One step: advances the orbit, drops both poles, recomputes every
    // vertex's displacement.
    void sim();
    // Row strips of the grid's inner vertices: texture coordinate (u + dx,
    // v + dy), position (x, y, dx).
    void draw() const;

    int columns() const { return flw_; }
    int rows() const { return flh_; }
    int tableColumns() const { return gradw_; }
    int tableRows() const { return gradh_; }
    // Top-left corner of pole k's window in the table.
    int windowColumn(int pole) const { return sx_[pole]; }
    int windowRow(int pole) const { return sy_[pole]; }
    float orbitSize() const { return R_; }
    float orbitStep() const { return angl_; }
    float orbitPhase() const { return dra_; }
    // Two floats each: the pole table entry, a vertex's displacement (dx, dy),
    // base texture coordinate (u, v); three for the vertex (x, y, 0).
    const float *tableEntry(int row, int column) const { return &grad_[2 * (row * gradw_ + column)]; }
    const float *displacement(int row, int column) const { return &flofld_[2 * (row * flw_ + column)]; }
    const float *texCoord(int row, int column) const { return &T_[2 * (row * flw_ + column)]; }
    const float *vertex(int row, int column) const { return &V_[3 * (row * flw_ + column)]; }

private:
    int flw_, flh_, wn_;
    int gradw_, gradh_;
    std::vector<float> grad_;
    std::vector<float> flofld_;
    int sx_[kPoles] = {};
    int sy_[kPoles] = {};
    float dra_ = 0.0f;
    float R_ = 1.0f;
    float angl_ = 0.0f;
    std::vector<float> T_;
    std::vector<float> V_;
};

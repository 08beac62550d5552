#include "ring_tables.h"

#include <cmath>

namespace morux_effect {

namespace {

RingTables tables;

// The angle between two table entries: 2 pi / 1024 as the single-precision
// 0.0061359233 (bits 0x3BC90FDA), computed from a float pi of 3.1415925.
constexpr float kTableStep = 0x1.921fb4p-8f;

}  // namespace

void buildRingTables()
{
    for (int i = 0; i < kTableSize; ++i) {
        const double angle = i * static_cast<double>(kTableStep);
        tables.sineTable[i] = static_cast<float>(std::sin(angle));
        tables.cosineTable[i] = static_cast<float>(std::cos(angle));
    }
    const int segments = kRingPoints - 1;
    for (int k = 0; k < segments; ++k) {
        const int m = kTableSize * k / segments;
        tables.ringTable[k][0] = tables.cosineTable[m];
        tables.ringTable[k][1] = tables.sineTable[m];
        tables.ringTable[k][2] = 0.0f;
    }
    tables.ringTable[segments][0] = 1.0f;
    tables.ringTable[segments][1] = 0.0f;
    tables.ringTable[segments][2] = 0.0f;
}

const RingTables &ringTables()
{
    return tables;
}

}  // namespace morux_effect

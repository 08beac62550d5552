// The sine, cosine and ring tables shared by the ring-grid effects.
#pragma once

namespace morux_effect {

inline constexpr int kTableSize = 1024;
inline constexpr int kRingPoints = 37;

struct RingTables {
    float sineTable[kTableSize];
    float cosineTable[kTableSize];
    // Point k of the unit circle at table entry 1024 k / 36; point 36 closes the ring.
    float ringTable[kRingPoints][3];
};

// Fills the library's tables; init does it for effects whose row asks for them.
void buildRingTables();
const RingTables &ringTables();

}  // namespace morux_effect

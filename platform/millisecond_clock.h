// The system's millisecond timer: a monotonic count kept as an unsigned 32-bit
// number, so that differences wrap like the original timer's.
#pragma once

#include <cstdint>

namespace morux {

uint32_t millisecondsNow();

// MORUX_FRAME_MS: a fixed show time per frame (1 to 1000 ms) that the
// engine's clock and the MIDI library's script and record count instead of the
// timer; 0 when unset, empty, or not such a number.
uint32_t frameMillisecondsFromEnvironment();

}  // namespace morux

// The system's millisecond timer: a monotonic count kept as an unsigned 32-bit
// number, so that differences wrap like the original timer's.
#pragma once

#include <cstdint>

namespace morux {

uint32_t millisecondsNow();

}  // namespace morux

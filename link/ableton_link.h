// Ableton Link, included one way everywhere. Its asio picks aligned_alloc or
// operator new by a libstdc++ macro that exists only once a standard header
// has been read; files that disagree free memory the other way it was taken
// (AddressSanitizer: alloc-dealloc-mismatch). A standard header goes first.
#pragma once

#include <cstdlib>

#include <ableton/Link.hpp>

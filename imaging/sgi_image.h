// The SGI RGB reader: decodes a file (one or two bytes per channel, verbatim
// or run-length) into RGBA pixels, 4 bytes a pixel, rows bottom to top. Of two
// bytes a channel the high byte is kept.
// It never ends the process; sgi_load.h adds the process-ending contract for
// the callers that need it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

namespace morux {

struct FreeDeleter {
    void operator()(unsigned char *p) const { std::free(p); }
};
// Allocated with malloc, so that it can be handed to a caller that frees it
// with the standard allocator (release()).
using MallocPixels = std::unique_ptr<unsigned char, FreeDeleter>;

struct SgiImage {
    int width = 0;       // xsize
    int height = 0;      // ysize
    int components = 0;  // zsize as stored, whatever the 4 bytes a pixel hold
    MallocPixels pixels; // width * height * 4 bytes
};

enum class SgiError {
    None,
    CannotOpen,       // the file cannot be opened or read; systemError holds errno
    OutOfMemory,      // the file itself cannot be held in memory
    PixelsTooLarge,   // the picture's pixels cannot or may not be allocated
    Malformed,        // not a picture this reader decodes
};

struct SgiDecodeResult {
    SgiImage image;          // width, height and components are set once headerRead
    bool headerRead = false;
    SgiError error = SgiError::None;
    int systemError = 0;
    std::string message;     // why, when error is not None
    // Rows of a decoded picture that the file does not hold whole, because it
    // ends early (what it lacks reads as 0).
    std::size_t missingRows = 0;

    bool ok() const { return error == SgiError::None; }
};

// Largest picture the reader allocates, whatever the file declares: 16384 x
// 16384 pixels (the largest texture side of the GL implementations in use).
constexpr std::size_t kSgiMaxPixelCount = std::size_t{16384} * 16384;
// A picture may be at most this many times larger (in RGBA bytes) than its
// file, or kSgiSmallPictureBytes (a 1024 x 1024 RGBA picture), whichever is
// more; beyond that the header is taken as corrupt rather than as a well
// compressed picture (a run-length file's tables alone keep any picture up to
// 2048 x zsize pixels wide within the bound).
constexpr std::size_t kSgiMaxExpansion = 1024;
constexpr std::size_t kSgiSmallPictureBytes = std::size_t{4} << 20;

SgiDecodeResult decodeSgiFile(const std::string &path);
SgiDecodeResult decodeSgiMemory(const unsigned char *data, std::size_t size);

// The one line to print (after the file's name) for a picture decoded from a
// file that ends early; empty when the file was whole.
std::string sgiMissingRowsWarning(const SgiDecodeResult &result);

}  // namespace morux

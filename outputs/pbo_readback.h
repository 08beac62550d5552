// PboReadback: reads a block of the back buffer without waiting for it. Each
// frame glReadPixels goes into the next of kInFlight pixel buffer objects,
// and the buffer filled kInFlight frames earlier is mapped and handed
// to the caller, by then long done on the GPU.
//
// Threads: main thread only (the GL context). Allocates its buffer objects
// at the first read of a size; reading and mapping allocate nothing of ours.
#pragma once

#include <cstdint>

namespace morux {

class PboReadback {
public:
    static constexpr int kInFlight = 3;
    // Receives one finished picture: the block's width x height texels as
    // read (RGBA rows bottom-up; for the planes target, the planes' bytes,
    // four codes a texel), valid only during the call, and the time given
    // when it was read.
    using Sink = void (*)(void *context, const uint8_t *pixels, int64_t timeMicros);

    PboReadback() = default;
    ~PboReadback();
    PboReadback(const PboReadback &) = delete;
    PboReadback &operator=(const PboReadback &) = delete;

    // Starts reading the width x height block at (x, y) (lower-left origin)
    // of the read buffer of the bound read framebuffer, stamped timeMicros; hands the oldest pending
    // picture to sink when kInFlight are in flight. A new size drains the
    // pending pictures first.
    void read(int x, int y, int width, int height, int64_t timeMicros, Sink sink, void *context);
    // Hands every pending picture to sink, oldest first (the end of an output).
    void drain(Sink sink, void *context);
    // Forgets pending pictures without mapping them.
    void discard() { pending_ = 0; }

private:
    void deliver(int index, Sink sink, void *context);

    unsigned buffers_[kInFlight] = {};
    int64_t times_[kInFlight] = {};
    int width_ = 0, height_ = 0;
    int next_ = 0;     // the buffer the next read fills
    int pending_ = 0;  // reads not yet handed out, the oldest at next_ - pending_
};

}  // namespace morux

// Keeps a ring of kInFlight pixel pack buffers. read starts an asynchronous glReadPixels into the
// buffer at next_, first handing over the oldest buffer when the ring is full. drain hands over
// every pending buffer, oldest first. deliver maps one buffer for the sink. width_ and height_
// decide when the buffers must be reallocated.
#define GL_GLEXT_PROTOTYPES 1
#include "pbo_readback.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace morux {

PboReadback::~PboReadback()
{
    if (buffers_[0] != 0) glDeleteBuffers(kInFlight, buffers_);
}

void PboReadback::deliver(int index, Sink sink, void *context)
{
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[index]);
    // A buffer that fails to map is not handed to sink, but drain still counts it as handed out.
    if (const void *mapped = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY)) {
        sink(context, static_cast<const uint8_t *>(mapped), times_[index]);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void PboReadback::drain(Sink sink, void *context)
{
    // With next_ 1 and pending_ 3 the indices are (1-3+3)%3 = 1, then 2, then 0.
    for (; pending_ > 0; --pending_) deliver((next_ - pending_ + kInFlight) % kInFlight, sink, context);
}

void PboReadback::read(int x, int y, int width, int height, int64_t timeMicros, Sink sink, void *context)
{
    if (width != width_ || height != height_) {
        drain(sink, context);
        // Buffer names are generated only at the first read; later size changes only reallocate
        // their storage.
        if (buffers_[0] == 0) glGenBuffers(kInFlight, buffers_);
        const GLsizeiptr bytes = static_cast<GLsizeiptr>(width) * height * 4;
        for (unsigned buffer : buffers_) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
        }
        width_ = width;
        height_ = height;
        next_ = 0;
    }
    // A full ring's oldest picture sits in the slot next_ is about to overwrite, so it is handed
    // over first.
    if (pending_ == kInFlight) {
        deliver(next_, sink, context);
        --pending_;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[next_]);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    times_[next_] = timeMicros;
    next_ = (next_ + 1) % kInFlight;
    ++pending_;
}

}  // namespace morux

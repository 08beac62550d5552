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
    if (const void *mapped = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY)) {
        sink(context, static_cast<const uint8_t *>(mapped), times_[index]);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void PboReadback::drain(Sink sink, void *context)
{
    for (; pending_ > 0; --pending_) deliver((next_ - pending_ + kInFlight) % kInFlight, sink, context);
}

void PboReadback::read(int x, int y, int width, int height, Format format, int64_t timeMicros, Sink sink,
                       void *context)
{
    const int bytesPerPixel = format == Format::Rgba ? 4 : 1;
    if (width != width_ || height != height_ || format != format_) {
        drain(sink, context);
        if (buffers_[0] == 0) glGenBuffers(kInFlight, buffers_);
        const GLsizeiptr bytes = static_cast<GLsizeiptr>(width) * height * bytesPerPixel;
        for (unsigned buffer : buffers_) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
        }
        width_ = width;
        height_ = height;
        format_ = format;
        next_ = 0;
    }
    if (pending_ == kInFlight) {
        deliver(next_, sink, context);
        --pending_;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[next_]);
    // Packed rows: a row of single bytes need not be a multiple of four.
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, format == Format::Rgba ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    times_[next_] = timeMicros;
    next_ = (next_ + 1) % kInFlight;
    ++pending_;
}

}  // namespace morux

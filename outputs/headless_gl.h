// A GL context without a window or an X server: EGL on Mesa's surfaceless
// platform, drawing into a framebuffer object of a fixed size, for the
// offline render.
//
// Threads: create, use and destroy it on one thread; the context is current
// on that thread from create() on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace morux {

class HeadlessGl {
public:
    // The context made current with a width x height RGBA framebuffer (and a
    // depth buffer) bound for drawing and reading. nullptr with *error set to
    // one line when EGL or the framebuffer cannot be had.
    static std::unique_ptr<HeadlessGl> create(int width, int height, std::string *error);
    ~HeadlessGl();
    HeadlessGl(const HeadlessGl &) = delete;
    HeadlessGl &operator=(const HeadlessGl &) = delete;

    // The framebuffer's pixels, RGBA, rows bottom-up, into width * height * 4 bytes.
    void readPixels(uint8_t *rgba) const;
    // GL_RENDERER, for the console.
    std::string renderer() const;

private:
    HeadlessGl(int width, int height) : width_(width), height_(height) {}
    bool open(std::string *error);

    int width_, height_;
    void *display_ = nullptr;  // EGLDisplay
    void *context_ = nullptr;  // EGLContext
    unsigned framebuffer_ = 0, colour_ = 0, depth_ = 0;
};

}  // namespace morux

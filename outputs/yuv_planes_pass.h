// YuvPlanesPass: converts a block of the read buffer to the H.264 encoder's
// 4:2:0 planes on the GPU, so the read-back carries 1.5 bytes a pixel
// instead of 4 and the encoder's thread converts nothing.
//
// The block is copied into a texture and drawn by a shader into a one-byte
// (GL_R8) target of width x height * 3 / 2 pixels laid out as
// PictureLayout::Yuv420pPlanes (video_writer.h): read from its row 0 up,
// the luma rows top-down, then per chroma row the Cb row and the Cr row side
// by side. The picture is turned upright in the same pass. The colours are
// swscale's default for RGBA to yuv420p, which the writer used before: BT.601
// at limited range (Y 16-235, Cb and Cr 16-240), chroma the mean of two
// pixels across and rows weighted 1, 3, 3, 1 down (edge rows repeated).
// Read-back values stay within one code of swscale's (its 15-bit fixed-point
// coefficients and intermediate rounding against the shader's floats).
//
// Threads: main thread only (the GL context). Its texture, target and
// program are made at the first draw of a size; drawing allocates nothing
// of ours.
#pragma once

namespace morux {

class YuvPlanesPass {
public:
    YuvPlanesPass() = default;
    ~YuvPlanesPass();
    YuvPlanesPass(const YuvPlanesPass &) = delete;
    YuvPlanesPass &operator=(const YuvPlanesPass &) = delete;

    // Whether this GL compiles the conversion (tried once; a failure is
    // said once on stderr). Needs the context current.
    bool usable();
    // Converts the width x height block at (x, y) (lower-left origin) of the
    // read buffer of the bound read framebuffer; width and height even.
    // Leaves every binding and state as it found them. false (after one
    // line on stderr) when this GL cannot: then the caller reads RGBA.
    bool draw(int x, int y, int width, int height);
    // The framebuffer holding the planes of the last draw, to bind for
    // reading: width x height * 3 / 2 pixels of the red channel.
    unsigned framebuffer() const { return framebuffer_; }

private:
    bool ensureProgram();
    bool ensureTarget(int width, int height);

    unsigned program_ = 0;
    int sizeUniform_ = -1, originUniform_ = -1, planeUniform_ = -1;
    unsigned picture_ = 0;      // the block, RGBA
    unsigned planes_ = 0;       // the target, R8
    unsigned framebuffer_ = 0;
    int width_ = 0, height_ = 0;
    bool failed_ = false;       // said once; no more tries
};

}  // namespace morux

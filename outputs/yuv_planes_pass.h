// YuvPlanesPass: converts a block of the read buffer to the H.264 encoder's
// 4:2:0 planes on the GPU, so the read-back carries 1.5 bytes a pixel
// instead of 4 and the encoder's thread converts nothing.
//
// The block is copied into a texture and drawn by two shaders (luma,
// chroma) into an RGBA target of width / 4 x height * 3 / 2 texels, four
// codes a texel, so its bytes read back in order are
// PictureLayout::Yuv420pPlanes (video_writer.h): the luma rows top-down,
// then per chroma row the Cb row and the Cr row side by side. The picture
// is turned upright in the same pass. The colours are swscale's default for
// RGBA to yuv420p, which the writer used before: BT.601 at limited range
// (Y 16-235, Cb and Cr 16-240), chroma the mean of two pixels across and
// rows weighted 1, 3, 3, 1 down (edge rows repeated), taken as two bilinear
// samples. Codes stay within one of swscale's (its 15-bit fixed-point
// coefficients and rounding against the shader's floats and the 8-bit
// filtering of the samples).
//
// Threads: main thread only (the GL context). Its programs are compiled by
// the first usable(), its texture and target made at the first draw of a
// size; drawing allocates nothing of ours.
#pragma once

namespace morux {

class YuvPlanesPass {
public:
    YuvPlanesPass() = default;
    ~YuvPlanesPass();
    YuvPlanesPass(const YuvPlanesPass &) = delete;
    YuvPlanesPass &operator=(const YuvPlanesPass &) = delete;

    // Whether the conversion is worth drawing here: this GL compiles it
    // (tried once; a failure is said once on stderr) and the renderer is a
    // GPU. A software renderer (llvmpipe, softpipe) draws on the CPUs the
    // encoder needs, and there the pass costs several times the CPU's
    // conversion (bench/README.md, row 14).
    // MORUX_YUV_ON_GPU=1 (or 0) decides instead. Needs the context current.
    bool usable();
    // Converts the width x height block at (x, y) (lower-left origin) of the
    // read buffer of the bound read framebuffer; width a multiple of 8,
    // height even.
    // Leaves every binding and state as it found them. false (after one
    // line on stderr) when this GL cannot: then the caller reads RGBA.
    bool draw(int x, int y, int width, int height);
    // The framebuffer holding the planes of the last draw, to bind for
    // reading: width / 4 x height * 3 / 2 RGBA texels.
    unsigned framebuffer() const { return framebuffer_; }

private:
    bool ensurePrograms();
    bool ensureTarget(int width, int height);

    struct Program {
        unsigned id = 0;
        int size = -1, origin = -1, matrixRow = -1, offset = -1;
    };
    static constexpr int kLuma = 0, kChroma = 1;
    Program programs_[2];
    unsigned picture_ = 0;      // the block, RGBA
    unsigned planes_ = 0;       // the target, RGBA
    unsigned framebuffer_ = 0;
    int width_ = 0, height_ = 0;
    bool failed_ = false;       // said once; no more tries
    int chosen_ = -1;           // usable(): not decided yet, 0 or 1
};

}  // namespace morux

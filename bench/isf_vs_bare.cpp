// The shader row: a one-pass ISF filter drawn by the ISF effect kind (sim and
// draw, as a track runs it) against a bare GL program drawing the same
// fragment work on one full-view quad, both at 1024 x 768 on a 1024 x 768
// picture with the same blending, glFinish after every frame. Runs alternate
// between the two sides; the medians are printed.
//   isf_vs_bare FILE.fs [--frames N] [--runs R]
#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "isf_effect.h"

namespace {

// One size serves the window, the viewport and the picture texture, so each frame's fragment work
// covers the 1024 x 768 picture exactly once.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Red ramps with x, green with y, and blue alternates 220 and 30 in 32-pixel squares; for example,
// pixel (512, 384) gets red 127, green 127, and blue 30, since (16 ^ 12) & 1 is 0. Alpha is 255,
// so blending leaves the inverted colour whole.
GLuint makePicture()
{
    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            unsigned char *p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
            p[0] = static_cast<unsigned char>(x * 255 / kWidth);
            p[1] = static_cast<unsigned char>(y * 255 / kHeight);
            p[2] = static_cast<unsigned char>(((x / 32) ^ (y / 32)) & 1 ? 220 : 30);
            p[3] = 255;
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // No mipmaps are made, and GL's default minification filter uses mipmaps, so without this line
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return texture;
}

// The same colour invert as the ISF file, written straight for GL.
GLuint makeBareProgram()
{
    // The quad's clip-space corners -1 to 1 become uv 0 to 1, so corner (-1, -1) samples texel (0,
    // 0) and corner (1, 1) samples (1, 1).
    const char *vertex = "#version 120\nvarying vec2 uv;\n"
                         "void main() { gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0); uv = gl_Vertex.xy * 0.5 + 0.5; }\n";
    const char *fragment = "#version 120\nvarying vec2 uv; uniform sampler2D picture; uniform float alpha;\n"
                           "void main() { vec4 c = texture2D(picture, uv); gl_FragColor = vec4(1.0 - c.rgb, c.a * alpha); }\n";
    const GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(vs, 1, &vertex, nullptr);
    glShaderSource(fs, 1, &fragment, nullptr);
    glCompileShader(vs);
    glCompileShader(fs);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    return program;
}

// The glFinish after each frame makes the wall time include the GPU's work, not just command
// submission; the result is the mean per frame.
double msPerFrame(int frames, const std::function<void()> &frame)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        frame();
        glFinish();
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / frames;
}

// The vector is taken by value and sorted; an even count averages the two middle values, so {3, 1,
// 4, 2} gives 2.5.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: isf_vs_bare FILE.fs [--frames N] [--runs R]\n");
        return 2;
    }
    int frames = 60, runs = 3;
    // Options are read in name-value pairs from argv[2], and an unknown name skips its value. A
    // lone trailing name is ignored because it has no value after it. For example, "x.fs --runs 5"
    // gives 5 runs and 60 frames.
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
    }
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(kWidth, kHeight);
    glutCreateWindow("isf_vs_bare");
    glViewport(0, 0, kWidth, kHeight);
    const GLuint picture = makePicture();
    std::string error;
    std::unique_ptr<morux_isf::IsfEffect> effect = morux_isf::IsfEffect::load(argv[1], {}, error);
    if (!effect) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // With cd.texid set to 1, entry 1 carries the picture's texture coordinates over the whole 0
    // to 1 range; all other entries stay zero.
    std::array<MoruTexRect, MORU_TDATA_ENTRIES> rects{};
    rects[1] = MoruTexRect{0, 0.0f, 0.0f, 1.0f, 1.0f};
    ChanData cd{};
    cd.mixVolume = 1.0f;
    cd.bpm = 120.0f;
    cd.beatPeriod = 4.0f;
    cd.frameTime = 1.0f / 60.0f;
    cd.texid = 1;
    cd.tdata = rects.data();
    const GLuint bare = makeBareProgram();
    const GLint bareAlpha = glGetUniformLocation(bare, "alpha");
    // These are four clip-space corners in triangle-strip order, so two triangles cover the whole
    // viewport.
    static const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};

    // The picture is bound before sim and draw so the effect samples it. Time advances by one 1/60
    // s frame per call, so inputs that depend on time change as they would on a track.
    auto isfFrame = [&] {
        glClear(GL_COLOR_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, picture);
        effect->sim(&cd);
        effect->draw(&cd);
        cd.time += cd.frameTime;
    };
    // Program and blending are reset at the end, so the ISF side never starts a frame with the
    // bare program's state.
    auto bareFrame = [&] {
        glClear(GL_COLOR_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, picture);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(bare);
        glUniform1f(bareAlpha, 1.0f);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, quad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableClientState(GL_VERTEX_ARRAY);
        glUseProgram(0);
        glDisable(GL_BLEND);
    };
    msPerFrame(5, isfFrame);  // warm-up: first-use work of the driver
    msPerFrame(5, bareFrame);
    std::vector<double> isfMs, bareMs;
    // Even runs start with ISF and odd runs with bare, so neither side always goes first; with 3
    // runs, ISF leads runs 1 and 3.
    for (int r = 0; r < runs; ++r) {
        if (r % 2 == 0) {
            isfMs.push_back(msPerFrame(frames, isfFrame));
            bareMs.push_back(msPerFrame(frames, bareFrame));
        } else {
            bareMs.push_back(msPerFrame(frames, bareFrame));
            isfMs.push_back(msPerFrame(frames, isfFrame));
        }
        std::printf("run %d: isf %.3f ms/frame, bare %.3f ms/frame\n", r + 1, isfMs.back(), bareMs.back());
    }
    std::printf("median of %d runs: isf %.3f ms/frame, bare %.3f ms/frame\n", runs, median(isfMs), median(bareMs));
    return 0;
}

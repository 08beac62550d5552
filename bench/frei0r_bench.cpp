// The cost of a frei0r filter layer against its parts, each measured alone,
// at 1024 x 768 (run by run-all.sh under Xvfb):
//   layer     the frei0r effect's sim and draw on a track whose texture slot
//             holds a 1024 x 768 picture in memory (a still or a movie frame)
//   update    f0r_update alone on its own instance with the same picture
//   upload    glTexSubImage2D of a 1024 x 768 RGBA picture into a texture of
//             that size alone
//   quad      drawing that texture as one full-view blended quad alone (what
//             every layer, of any effect, costs)
// Each is timed over FRAMES frames with glFinish after each frame, in RUNS
// rounds taking turns; medians of the rounds, milliseconds per frame.
//   frei0r_bench PLUGIN [FRAMES] [RUNS]
#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "frei0r_effect.h"
#include "frei0r_kind.h"
#include "texture_slot.h"
#include "top_down_frame.h"

using namespace morux::frei0r;

namespace {

constexpr int kW = 1024, kH = 768;

double msPerFrame(int frames, const std::function<void()> &frame)
{
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        frame();
        glFinish();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void fullViewQuad(GLuint texture)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4f(1, 1, 1, 1);
    drawTopRowFirstQuad();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: frei0r_bench PLUGIN [FRAMES] [RUNS]\n");
        return 2;
    }
    const std::string name = argv[1];
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowSize(kW, kH);
    glutCreateWindow("frei0r_bench");
    glViewport(0, 0, kW, kH);

    // The picture as a pixel source delivers it: rows top down, in a 1024 x 1024 texture.
    std::vector<uint32_t> picture(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            picture[static_cast<size_t>(y) * kW + x] =
                0xFF000000u | static_cast<uint32_t>(x & 255) | static_cast<uint32_t>(y & 255) << 8 |
                static_cast<uint32_t>(((x / 64 + y / 64) % 2) * 200) << 16;
    PixelFrame frame = topDownFrame(reinterpret_cast<uint8_t *>(picture.data()), kW, kH, 1024, 1024);
    morux::TextureSlot slots[1];
    slots[0].attachFrame(&frame);
    MoruTexRect rects[1] = {{0, slots[0].smin(), slots[0].tmin(), slots[0].smax(), slots[0].tmax()}};

    Frei0rKind kind(morux::EffectHostView{slots, 1});
    std::unique_ptr<morux::Effect> effect = kind.load({name, "/usr/lib/frei0r-1/" + name + ".so"}, nullptr);
    if (!effect) return 1;
    const Plugin &plugin = static_cast<Frei0rEffect &>(*effect).plugin();
    ChanData context{};
    context.mixVolume = 1.0f;
    context.tdata = rects;
    int32_t none = 0;
    context.msg = &none;

    f0r_instance_t alone = plugin.construct(kW, kH);
    std::vector<uint32_t> out(picture.size());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

    double t = 0.0;
    const std::function<void()> parts[] = {
        [&] {  // the layer
            context.time = static_cast<float>(t += 0.04);
            glClear(GL_COLOR_BUFFER_BIT);
            slots[0].bind();
            effect->sim(&context);
            effect->draw(&context);
        },
        [&] { plugin.update(alone, t += 0.04, picture.data(), out.data()); },
        [&] {
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        },
        [&] {
            glClear(GL_COLOR_BUFFER_BIT);
            fullViewQuad(texture);
        },
    };
    std::vector<double> times[4];
    for (auto &part : parts) msPerFrame(5, part);  // warm-up: instances, textures, caches
    for (int r = 0; r < runs; ++r)
        for (int i = 0; i < 4; ++i) {
            const int p = r % 2 ? 3 - i : i;  // taking turns going first
            times[p].push_back(msPerFrame(frames, parts[p]));
        }
    const double layer = median(times[0]), update = median(times[1]), upload = median(times[2]), quad = median(times[3]);
    std::printf("frei0r_bench %s %dx%d: layer %.3f ms, update %.3f ms, upload %.3f ms, quad %.3f ms per frame\n",
                name.c_str(), kW, kH, layer, update, upload, quad);
    plugin.destruct(alone);
    return 0;
}

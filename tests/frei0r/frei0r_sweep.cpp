// Every installed frei0r filter and generator (/usr/lib/frei0r-1) played as a
// morux effect: loads, runs 10 frames at 640 x 480 with its defaults, then 10
// with every controller at 0 and 10 with every controller at 127, drawn each
// frame; a generator's picture must not be uniform (its defaults). Mixers are
// skipped (not played yet). Each plug-in runs in its own child process with
// its own GL window, so that a plug-in that crashes or hangs by itself is
// reported by name without taking the others down.
//   frei0r_sweep SHARD SHARDS   (plug-ins whose index mod SHARDS is SHARD)
// Plug-ins in kOwnFaults fail on their own (outside morux's code, see the
// reason); their failure is reported and tolerated, a pass is reported too.
#include <GL/gl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files_in_path.h"
#include "frei0r_effect.h"
#include "frei0r_kind.h"
#include "gl_context.h"
#include "texture_slot.h"
#include "top_down_frame.h"

using namespace morux::frei0r;

namespace {

constexpr int kW = 640, kH = 480, kFrames = 10, kTimeLimitSeconds = 50;
const char *const kFolder = "/usr/lib/frei0r-1";

struct OwnFault {
    const char *plugin;
    const char *reason;
};
// Found on Debian 12's frei0r-plugins 1.8.0.
const OwnFault kOwnFaults[] = {
    {"curves", "reads past the end of a buffer it allocated itself (updateCsplineMap, called from its "
               "f0r_set_param_value); AddressSanitizer stops it, the plain build plays it"},
};
// Generators whose picture is one colour by design.
bool uniformByDesign(const std::string &name) { return name == "onecol0r"; }

enum Outcome { kPassed = 0, kFailed = 1, kMixer = 3, kNotLoaded = 4 };

std::vector<uint8_t> knownPicture()
{
    std::vector<uint8_t> p(static_cast<size_t>(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t *q = &p[(static_cast<size_t>(y) * kW + x) * 4];
            q[0] = static_cast<uint8_t>(x * 255 / (kW - 1));
            q[1] = static_cast<uint8_t>(y * 255 / (kH - 1));
            q[2] = static_cast<uint8_t>(((x / 40) + (y / 40)) % 2 ? 220 : 30);
            q[3] = 255;
        }
    return p;
}

bool uniform(const std::vector<morux_test::Rgba> &pixels)
{
    for (const auto &p : pixels)
        if (p.r != pixels[0].r || p.g != pixels[0].g || p.b != pixels[0].b) return false;
    return true;
}

// The child: everything about one plug-in. Answers an Outcome.
int playOne(const std::string &file)
{
    alarm(kTimeLimitSeconds);
    morux_test::ensureGlWindow(kW, kH);
    std::vector<uint8_t> picture = knownPicture();
    PixelFrame frame = topDownFrame(picture.data(), kW, kH, 1024, 512);
    morux::TextureSlot slots[1];
    slots[0].attachFrame(&frame);
    MoruTexRect rects[1] = {{0, slots[0].smin(), slots[0].tmin(), slots[0].smax(), slots[0].tmax()}};

    Frei0rKind kind(morux::EffectHostView{slots, 1});
    std::string said;
    const std::string name = file.substr(0, file.size() - 3);
    std::unique_ptr<morux::Effect> effect =
        kind.load({name, std::string(kFolder) + "/" + file}, [&](const char *line) { said = line; });
    if (!effect) return said.find("is a mixer") != std::string::npos ? kMixer : kNotLoaded;
    const bool generator = static_cast<Frei0rEffect &>(*effect).plugin().type() == F0R_PLUGIN_TYPE_SOURCE;

    int32_t messages[MORU_PARAM_COUNT];
    ChanData context{};
    context.ChanId = 0;
    context.mixVolume = 1.0f;
    context.texid = 0;
    context.tdata = rects;
    context.msg = messages;
    glViewport(0, 0, kW, kH);
    const int settings[] = {-1, 0, 127};  // -1: the defaults
    float time = 0.0f;
    for (int setting : settings) {
        for (int f = 0; f < kFrames; ++f) {
            context.msglen = 0;
            if (f == 0 && setting >= 0)
                for (int k = 0; k < effect->getNumParams(); ++k)
                    messages[context.msglen++] = 0xB0 | (MORU_CC_PARAM_FIRST + k) << 8 | setting << 16;
            context.time = time += 0.04f;
            glClear(GL_COLOR_BUFFER_BIT);
            slots[0].bind();
            effect->sim(&context);
            effect->draw(&context);
        }
        if (setting < 0 && generator && !uniformByDesign(name) && uniform(morux_test::readBackBuffer(kW, kH))) {
            std::printf("  %s: a generator whose picture is uniform\n", name.c_str());
            return kFailed;
        }
        if (glGetError() != GL_NO_ERROR) {
            std::printf("  %s: GL error\n", name.c_str());
            return kFailed;
        }
    }
    effect.reset();
    return kPassed;
}

const OwnFault *ownFault(const std::string &name)
{
    for (const OwnFault &f : kOwnFaults)
        if (name == f.plugin) return &f;
    return nullptr;
}

}  // namespace

int main(int argc, char **argv)
{
    const int shard = argc > 2 ? std::atoi(argv[1]) : 0;
    const int shards = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const morux::FilesInPath listing(std::string(kFolder) + "/*.so");
    if (listing.numFiles() == 0) {
        std::printf("SKIP: no frei0r plug-ins in %s (install frei0r-plugins)\n", kFolder);
        return 0;
    }
    int played = 0, failures = 0;
    for (int i = shard; i < listing.numFiles(); i += shards) {
        const std::string &file = listing.name(i);
        const std::string name = file.substr(0, file.size() - 3);
        std::fflush(stdout);
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) _exit(playOne(file));
        int status = 0;
        waitpid(child, &status, 0);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::string outcome;
        bool failed = false;
        if (WIFEXITED(status) && WEXITSTATUS(status) == kPassed) {
            outcome = "played";
            ++played;
        } else if (WIFEXITED(status) && WEXITSTATUS(status) == kMixer) {
            outcome = "mixer, skipped";
        } else {
            outcome = WIFSIGNALED(status) ? std::string("killed by ") + strsignal(WTERMSIG(status))
                                          : "failed (status " + std::to_string(WEXITSTATUS(status)) + ")";
            failed = true;
        }
        const OwnFault *fault = ownFault(name);
        if (fault) outcome += std::string(" [the plug-in's own fault: ") + fault->reason + "]";
        else if (failed) ++failures;
        std::printf("%-24s %-40s %8.0f ms\n", name.c_str(), outcome.c_str(), ms);
    }
    std::printf("%d played, %d failed\n", played, failures);
    return failures == 0 ? 0 : 1;
}

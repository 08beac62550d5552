// ISF files drawn on read-back pixels: published files and the bank written
// here load and draw a picture, a few keep a pixel property on a known
// picture, the GL state is left as found, and every refused file says why.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <set>

#include "../effects/effect_gl.h"
#include "isf_effect.h"
#include "isf_kind.h"

using namespace morux_isf;
using morux_test::Rgba;

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;

std::string filesFolder() { return MORUX_ISF_TEST_FILES; }
std::string bankFolder() { return MORUX_ISF_BANK; }

// The per-frame channel data the effect reads: every tdata rect covers the whole texture from 0 to
// 1, the channel is 3, and time starts at 0.5 s, moving at 60 frames a second with tempo 120.
struct Frame {
    std::array<int32_t, MORU_MAX_EVENTS> events{};
    std::array<MoruTexRect, MORU_TDATA_ENTRIES> rects{};
    ChanData cd{};
    Frame()
    {
        for (MoruTexRect &r : rects) r = MoruTexRect{0, 0.0f, 0.0f, 1.0f, 1.0f};
        cd.ChanId = 3;
        cd.frameTime = 1.0f / 60.0f;
        cd.mixVolume = 1.0f;
        cd.time = 0.5f;
        cd.bpm = 120.0f;
        cd.beatPeriod = 4.0f;
        cd.msg = events.data();
        cd.texid = 1;
        cd.tdata = rects.data();
    }
    void controller(int number, int value)
    {
        // Queues one MIDI control-change message: status byte 0xB3, the control number in the
        // second byte and the value in the third. msglen counts the queued messages, at most
        // MORU_MAX_EVENTS before runFrame resets it.
        events[static_cast<size_t>(cd.msglen++)] = 0xB3 | (number << 8) | (value << 16);
    }
};

std::unique_ptr<IsfEffect> load(const std::string &path, std::string &error)
{
    // The GL window must exist before loading, since load compiles and links the shaders; a
    // refused file can fail at the link step.
    morux_test::ensureGlWindow(kWidth, kHeight);
    return IsfEffect::load(path, {}, error);
}

// One frame of the engine: cleared view, the quadrant picture bound, sim
// and draw; then the frame's pixels.
std::vector<Rgba> runFrame(IsfEffect &effect, Frame &frame)
{
    morux_test::startFrame(kWidth, kHeight);
    morux_test::bindTestTexture(true);
    effect.sim(&frame.cd);
    effect.draw(&frame.cd);
    // Events are dropped after one frame and the clock moves one frameTime ahead, so the next
    // frame sees only new messages and a later time.
    frame.cd.msglen = 0;
    frame.cd.time += frame.cd.frameTime;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return morux_test::readBackBuffer(kWidth, kHeight);
}

int distinctColours(const std::vector<Rgba> &pixels)
{
    std::set<uint32_t> colours;
    // Alpha is left out; red, green and blue are packed into 24 bits.
    for (const Rgba &p : pixels) colours.insert(static_cast<uint32_t>(p.r) << 16 | p.g << 8 | p.b);
    return static_cast<int>(colours.size());
}

// The test texture's colour at a view position (four quadrants).
Rgba quadrant(int x, int y)
{
    // The quadrant edges are at x 48 and y 32, with y counting from the bottom. Red is 255 on the
    // left and green at the bottom; blue is 255 where both or neither hold. So bottom-left is
    // white and top-right is (40, 40, 255).
    const bool left = x < kWidth / 2, bottom = y < kHeight / 2;
    return Rgba{static_cast<uint8_t>(left ? 255 : 40), static_cast<uint8_t>(bottom ? 255 : 40),
                static_cast<uint8_t>(left == bottom ? 255 : 40), 255};
}

TEST(IsfGl, PublishedAndBankFilesLoadAndDrawAPicture)
{
    std::vector<std::string> paths;
    for (const char *name : {"color_invert", "mirror", "cubic_warp", "shockwave", "checkerboard", "fade",
                             "directional_wipe", "rgb_trails", "fast_blur", "legacy_v1_trail", "imported_grain",
                             "modern_out"})
        paths.push_back(filesFolder() + "/" + name + ".fs");
    std::ifstream list(bankFolder() + "/BANK");
    for (std::string name; std::getline(list, name);)
        if (!name.empty()) paths.push_back(bankFolder() + "/" + name);
    // Twelve files are named above, so the BANK list must add at least eight.
    EXPECT_GE(paths.size(), 20u);
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        std::string error;
        std::unique_ptr<IsfEffect> effect = load(path, error);
        ASSERT_TRUE(effect) << error;
        Frame frame;
        std::vector<Rgba> pixels;
        // The check is made on the second frame's pixels.
        for (int i = 0; i < 2; ++i) pixels = runFrame(*effect, frame);
        // More than one colour means a picture, not a flat fill.
        EXPECT_GT(distinctColours(pixels), 1);
    }
}

TEST(IsfGl, ColourInvertInvertsTheTracksPicture)
{
    std::string error;
    auto effect = load(filesFolder() + "/color_invert.fs", error);
    ASSERT_TRUE(effect) << error;
    Frame frame;
    const std::vector<Rgba> pixels = runFrame(*effect, frame);
    // Samples every 16 pixels starting from 4, which keeps each sample at least 4 pixels from the
    // quadrant edges at 48 and 32; the tolerance of 2 allows for rounding.
    for (int y = 4; y < kHeight; y += 16) {
        for (int x = 4; x < kWidth; x += 16) {
            const Rgba p = morux_test::pixelAt(pixels, kWidth, x, y);
            const Rgba q = quadrant(x, y);
            EXPECT_NEAR(p.r, 255 - q.r, 2) << x << "," << y;
            EXPECT_NEAR(p.g, 255 - q.g, 2) << x << "," << y;
            EXPECT_NEAR(p.b, 255 - q.b, 2) << x << "," << y;
        }
    }
}

TEST(IsfGl, MirrorMirrorsAndItsBoolFollowsController102)
{
    std::string error;
    auto effect = load(filesFolder() + "/mirror.fs", error);
    ASSERT_TRUE(effect) << error;
    EXPECT_STREQ(effect->getParamName(0), "horizontal");
    // getParamVal takes the channel (3, as in Frame) and then the parameter index; 127 is the
    // bool's default of true.
    EXPECT_EQ(effect->getParamVal(3, 0), 127);
    Frame frame;
    std::vector<Rgba> pixels = runFrame(*effect, frame);
    for (int y = 2; y < kHeight; y += 12) {
        for (int x = 2; x < kWidth / 2; x += 12) {
            const Rgba a = morux_test::pixelAt(pixels, kWidth, x, y);
            // Column x is compared with its mirror, kWidth - 1 - x. Green depends only on the row,
            // so it is not compared.
            const Rgba b = morux_test::pixelAt(pixels, kWidth, kWidth - 1 - x, y);
            EXPECT_NEAR(a.r, b.r, 2);
            EXPECT_NEAR(a.b, b.b, 2);
        }
    }
    frame.controller(102, 0);  // horizontal off: the picture as it is
    pixels = runFrame(*effect, frame);
    EXPECT_EQ(effect->getParamVal(3, 0), 0);
    // Top-right keeps its own quadrant's red of 40, because the picture is no longer mirrored.
    EXPECT_NEAR(morux_test::pixelAt(pixels, kWidth, kWidth - 4, 4).r, quadrant(kWidth - 4, 4).r, 2);
    frame.cd.ChanId = 3;
    // reset on channel 3 puts the bool back to its default of 127.
    effect->reset(&frame.cd);
    EXPECT_EQ(effect->getParamVal(3, 0), 127);
}

TEST(IsfGl, TransitionShowsStartThenEndImage)
{
    std::string error;
    auto effect = load(filesFolder() + "/fade.fs", error);
    ASSERT_TRUE(effect) << error;
    ASSERT_TRUE(effect->document().isTransition());
    Frame frame;
    // Without the engine's feedback slot, endImage is the track's picture
    // too; at progress 0 and 1 the picture is the quadrants either way, and
    // the controller reaches progress.
    std::vector<Rgba> pixels = runFrame(*effect, frame);
    // (4, 4) is bottom-left, where green is 255.
    EXPECT_NEAR(morux_test::pixelAt(pixels, kWidth, 4, 4).g, 255, 2);
    frame.controller(102, 127);
    pixels = runFrame(*effect, frame);
    EXPECT_NEAR(morux_test::pixelAt(pixels, kWidth, 4, 4).g, 255, 2);
}

TEST(IsfGl, PersistentBufferAccumulatesAcrossFrames)
{
    std::string error;
    auto effect = load(filesFolder() + "/legacy_v1_trail.fs", error);
    ASSERT_TRUE(effect) << error;
    Frame frame;
    // First frame: half of the fresh picture over a clear buffer.
    std::vector<Rgba> pixels = runFrame(*effect, frame);
    const int first = morux_test::pixelAt(pixels, kWidth, 4, 4).r;
    EXPECT_NEAR(first, 64, 4);  // 128 at alpha 0.5: the buffer started clear
    // Draw again without a sim (a preview): the buffer does not advance.
    effect->draw(&frame.cd);
    pixels = morux_test::readBackBuffer(kWidth, kHeight);
    // The trail buffer exists for channel 3 after the frames drawn so far.
    EXPECT_NE(effect->bufferTexture(3, "trail"), 0u);
    // Next frames move towards the picture.
    pixels = runFrame(*effect, frame);
    EXPECT_NEAR(morux_test::pixelAt(pixels, kWidth, 4, 4).r, 143, 4);  // 191 at alpha 0.75
}

TEST(IsfGl, ImportedPictureIsUpright)
{
    std::string error;
    auto effect = load(filesFolder() + "/imported_grain.fs", error);
    ASSERT_TRUE(effect) << error;
    Frame frame;
    const std::vector<Rgba> pixels = runFrame(*effect, frame);
    // The file's top row (red, green, blue, white) is at the top of the view.
    const Rgba top = morux_test::pixelAt(pixels, kWidth, 2, kHeight - 2);
    // y counts from the bottom, so kHeight - 2 is near the top of the view. Red there and none at
    // row 1 shows the picture was not drawn upside down.
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.g, 60);
    const Rgba bottom = morux_test::pixelAt(pixels, kWidth, 2, 1);
    EXPECT_LT(bottom.r, 60);
}

TEST(IsfGl, ModernFileWithItsOwnOutputAndALong)
{
    std::string error;
    auto effect = load(filesFolder() + "/modern_out.fs", error);
    ASSERT_TRUE(effect) << error;
    Frame frame;
    std::vector<Rgba> pixels = runFrame(*effect, frame);  // green channel
    // The long starts on green, so top-right's green of 40 comes out in red. With controller 102
    // at 127 it shows blue: 40 at top-left and 255 at top-right.
    EXPECT_NEAR(morux_test::pixelAt(pixels, kWidth, kWidth - 4, kHeight - 4).r, 40, 2);
    frame.controller(102, 127);  // blue
    pixels = runFrame(*effect, frame);
    EXPECT_NEAR(morux_test::pixelAt(pixels, kWidth, 4, kHeight - 4).r, 40, 2);
    EXPECT_NEAR(morux_test::pixelAt(pixels, kWidth, kWidth - 4, kHeight - 4).r, 255, 2);
}

TEST(IsfGl, UnversionedFileWithNewerGlslCompilesOnTheSecondTry)
{
    // texture2D and gl_FragColor read as 1.20, but unsigned integers are 1.30+.
    const std::string path = "/tmp/isf_newer_" + std::to_string(getpid()) + ".fs";
    std::ofstream(path) << "/*{\"INPUTS\": [{\"NAME\": \"inputImage\", \"TYPE\": \"image\"}]}*/\n"
                           "void main() { uint bits = 5u & 3u;\n"
                           "  gl_FragColor = IMG_THIS_PIXEL(inputImage) * float(bits); }\n";
    std::string error;
    auto effect = load(path, error);
    unlink(path.c_str());
    ASSERT_TRUE(effect) << error;
    Frame frame;
    const std::vector<Rgba> pixels = runFrame(*effect, frame);
    // 5u & 3u = 1, so the picture passes unchanged and bottom-left red stays 255.
    EXPECT_NEAR(morux_test::pixelAt(pixels, kWidth, 4, 4).r, 255, 2);
}

TEST(IsfGl, MixLevelIsTheAlpha)
{
    std::string error;
    auto plain = load(filesFolder() + "/color_invert.fs", error);
    auto kept = load(filesFolder() + "/rgb_trails.fs", error);
    ASSERT_TRUE(plain && kept) << error;
    for (IsfEffect *effect : {plain.get(), kept.get()}) {
        Frame frame;
        frame.cd.mixVolume = 0.5f;
        const std::vector<Rgba> pixels = runFrame(*effect, frame);
        // At top-right red is 40. Inverted it becomes 215, which integer division halves to 107;
        // rgb_trails keeps red at 40, halved to 20.
        const int expected = effect == plain.get() ? (255 - 40) / 2 : 40 / 2;  // over black
        EXPECT_NEAR(morux_test::pixelAt(pixels, kWidth, kWidth - 4, kHeight - 4).r, expected, 3);
    }
}

TEST(IsfGl, LeavesTheGlStateAsFound)
{
    std::string error;
    auto plain = load(filesFolder() + "/fast_blur.fs", error);
    auto kept = load(filesFolder() + "/rgb_trails.fs", error);
    ASSERT_TRUE(plain && kept) << error;
    for (IsfEffect *effect : {plain.get(), kept.get()}) {
        Frame frame;
        morux_test::expectMatricesKept(kWidth, kHeight, [&] {
            morux_test::bindTestTexture(true);
            // Sets a state unlike the one the effects use: an odd viewport, depth test on,
            // blending ONE, ZERO and a bound texture. All of it must survive sim and draw.
            glViewport(3, 5, 60, 40);
            glEnable(GL_DEPTH_TEST);
            glBlendFunc(GL_ONE, GL_ZERO);
            GLint texture = 0, active = 0, program = 0, framebuffer = 0, viewport[4], blendSrc = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
            effect->sim(&frame.cd);
            effect->draw(&frame.cd);
            glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
            glGetIntegerv(GL_CURRENT_PROGRAM, &program);
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
            glGetIntegerv(GL_VIEWPORT, viewport);
            glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrc);
            GLint after = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &after);
            EXPECT_EQ(after, texture);
            EXPECT_EQ(active, GL_TEXTURE0);
            EXPECT_EQ(program, 0);
            EXPECT_EQ(framebuffer, 0);
            EXPECT_EQ(viewport[0], 3);
            EXPECT_EQ(viewport[3], 40);
            EXPECT_EQ(blendSrc, GL_ONE);
            EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
            // Restores depth test off and the usual alpha blending before the next effect's round.
            glDisable(GL_DEPTH_TEST);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        });
    }
}

// Every refused file: the kind says why, naming the file, and the next
// file of the folder still loads.
struct BadFile {
    // name is the file written, text is its content and message is a part that the load error must
    // contain.
    const char *name;
    const char *text;
    const char *message;
};

TEST(IsfGl, RefusedFilesSayWhyAndTheScanGoesOn)
{
    // mkdtemp replaces the XXXXXX in place and creates a new, empty folder.
    char folderTemplate[] = "/tmp/isf_bad_XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    const BadFile cases[] = {
        {"a_json.fs", "/*{\"INPUTS\": [ }*/\nvoid main() {}\n", "a_json.fs: the header is not valid JSON"},
        {"b_compile.fs", "/*{\n\"ISFVSN\": \"2\"\n}*/\nvoid main() {\n  gl_FragColor = vec4(1.0) + nothing;\n}\n",
         "b_compile.fs:5:"},
        {"c_link.fs", "/*{}*/\nvec4 helper();\nvoid main() { gl_FragColor = helper(); }\n", "c_link.fs: the shaders do not link"},
        {"d_import.fs", "/*{\"IMPORTED\": {\"pic\": {\"PATH\": \"missing.png\"}}}*/\nvoid main() { gl_FragColor = vec4(1.0); }\n",
         "IMPORTED image pic"},
        {"e_parse.fs", "/*{\"PASSES\": [{\"TARGET\": \"t\", \"WIDTH\": \"$WIDTH +* 2\"}, {}]}*/\nvoid main() {}\n",
         "does not parse"},
        {"f_zero.fs", "/*{\"PASSES\": [{\"TARGET\": \"t\", \"WIDTH\": \"$WIDTH - $WIDTH\"}, {}]}*/\nvoid main() {}\n",
         "below 1 or above 8192"},
        {"g_huge.fs", "/*{\"PASSES\": [{\"TARGET\": \"t\", \"HEIGHT\": \"$HEIGHT * 100\"}, {}]}*/\nvoid main() {}\n",
         "below 1 or above 8192"},
        {"h_nohead.fs", "void main() { gl_FragColor = vec4(1.0); }\n", "no header"},
    };
    for (const BadFile &c : cases) std::ofstream(folder + "/" + c.name) << c.text;
    // z_good.fs follows the bad files by name and must still load.
    std::ofstream(folder + "/z_good.fs") << "/*{\"ISFVSN\": \"2\"}*/\nvoid main() { gl_FragColor = vec4(1.0); }\n";
    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(load(folder + "/" + c.name, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
    }
    // Through the kind: refusal lines reach the console; the good file loads.
    IsfKind kind;
    std::vector<std::string> lines;
    const morux::ConsoleSink console = [&](const char *line) { lines.push_back(line); };
    std::vector<morux::EffectCandidate> candidates;
    // claim takes only .fs files. A .vs file and a png are not claimed, while b_compile.fs is
    // claimed even though it will not compile; its error only comes at load.
    EXPECT_FALSE(kind.claim(folder, "z_good.vs", candidates));
    EXPECT_FALSE(kind.claim(folder, "grain.png", candidates));
    EXPECT_TRUE(kind.claim(folder, "b_compile.fs", candidates));
    EXPECT_TRUE(kind.claim(folder, "z_good.fs", candidates));
    ASSERT_EQ(candidates.size(), 2u);
    // A candidate's name is the file name without .fs.
    EXPECT_EQ(candidates[1].name, "z_good");
    EXPECT_FALSE(kind.load(candidates[0], console));
    ASSERT_FALSE(lines.empty());
    // The refusal reaches the console with its file and line.
    EXPECT_NE(lines[0].find("b_compile.fs:5:"), std::string::npos) << lines[0];
    EXPECT_TRUE(kind.load(candidates[1], console));
    // Every file is removed before rmdir, which only removes an empty folder.
    for (const BadFile &c : cases) unlink((folder + "/" + c.name).c_str());
    unlink((folder + "/z_good.fs").c_str());
    rmdir(folder.c_str());
}

}  // namespace

/*
 * Loads an effect library, binds its exports and runs it the way a track would, recording one pass
 * or fail finding per rule in a CheckReport. checkEffectLibrary drives the whole run: open and
 * bind, init, parameter checks, then for each frame and channel it packs controller messages and
 * fills a ChanData. It snapshots GL state around sim and draw, then draws a second time to compare
 * pixels. Checker appends every expectation to the shared report, and CheckReport::passed folds
 * them. A GL context must be current before the call.
 */
#include "effect_check.h"

#include <GL/gl.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dynamic_library.h"
#include "export_table.h"
#include "moruChanData.h"
#include "moruControllers.h"
#include "moruMidiEvents.h"

namespace morux {

namespace {

constexpr int kChannels = 16;
// The viewport and the read-back square, so readBack returns 128 * 128 * 4 = 65536 bytes.
constexpr int kSide = 128;  // the read-back square

// Has one callable member per entry of MORU_EFFECT_EXPORTS. checkEffectLibrary binds each one by
// its export name.
struct Exports {
    MORU_EFFECT_EXPORTS(MORUX_EXPORT_POINTER)
};

// What draw must leave as it found: the three matrix stacks (depth and top),
// the matrix mode, the viewport.
struct GlSnapshot {
    GLint mode = 0;
    std::array<GLint, 3> depths{};
    std::array<std::array<GLfloat, 16>, 3> tops{};
    std::array<GLint, 4> viewport{};

    bool operator==(const GlSnapshot &o) const
    {
        // The matrices are compared float by float, so any change to a stack top counts as a
        // break, however small.
        return mode == o.mode && depths == o.depths && tops == o.tops && viewport == o.viewport;
    }
};

// Index 0, 1 and 2 stand for projection, model-view and texture, in that order; describe names the
// stacks in the same order.
GlSnapshot snapshot()
{
    GlSnapshot s;
    glGetIntegerv(GL_MATRIX_MODE, &s.mode);
    const GLenum depth[] = {GL_PROJECTION_STACK_DEPTH, GL_MODELVIEW_STACK_DEPTH, GL_TEXTURE_STACK_DEPTH};
    const GLenum top[] = {GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX, GL_TEXTURE_MATRIX};
    for (size_t i = 0; i < 3; ++i) {
        glGetIntegerv(depth[i], &s.depths[i]);
        glGetFloatv(top[i], s.tops[i].data());
    }
    glGetIntegerv(GL_VIEWPORT, s.viewport.data());
    return s;
}

// Only the first difference is reported, checked in this order: mode, then each stack's depth
// before its top, then the viewport. It is called only when the snapshots differ, so falling
// through means the viewport changed. A draw that pushes once on a base stack gives "the
// model-view stack depth went from 1 to 2".
std::string describe(const GlSnapshot &before, const GlSnapshot &after)
{
    static const char *const stacks[] = {"projection", "model-view", "texture"};
    // snprintf truncates a message that does not fit in 160 bytes.
    char text[160] = "";
    if (before.mode != after.mode) return "the matrix mode changed";
    for (size_t i = 0; i < 3; ++i) {
        if (before.depths[i] != after.depths[i]) {
            std::snprintf(text, sizeof text, "the %s stack depth went from %d to %d", stacks[i], before.depths[i],
                          after.depths[i]);
            return text;
        }
        if (before.tops[i] != after.tops[i]) {
            std::snprintf(text, sizeof text, "the %s matrix changed", stacks[i]);
            return text;
        }
    }
    return "the viewport changed";
}

// A white 64 x 64 picture in texture slot 0's rectangle, as the engine binds a track's texture.
GLuint makeTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // 64 * 64 * 4 = 16384 bytes, all 255, which is opaque white.
    std::vector<unsigned char> white(64 * 64 * 4, 255);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    return texture;
}

std::vector<unsigned char> readBack()
{
    std::vector<unsigned char> pixels(static_cast<size_t>(kSide) * kSide * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Both draws of the pixel check start from the same state: a black, opaque, depth-cleared 128 x
// 128 frame with 2D texturing on.
void clearFrame()
{
    glViewport(0, 0, kSide, kSide);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
}

// Empties every matrix stack to its base and loads identities, so that the
// frames after a broken one are judged on their own.
void restoreMatrices()
{
    const struct {
        GLenum stack, depth;
    } stacks[] = {{GL_PROJECTION, GL_PROJECTION_STACK_DEPTH},
                  {GL_MODELVIEW, GL_MODELVIEW_STACK_DEPTH},
                  {GL_TEXTURE, GL_TEXTURE_STACK_DEPTH}};
    for (const auto &s : stacks) {
        glMatrixMode(s.stack);
        // Starts at 1 so that nothing is popped if the query leaves it unwritten.
        GLint depth = 1;
        glGetIntegerv(s.depth, &depth);
        // Pops down to depth 1, because the base entry cannot be popped; that base is then reset
        // to identity.
        for (; depth > 1; --depth) glPopMatrix();
        glLoadIdentity();
    }
    // Leaves model-view as the current mode.
    glMatrixMode(GL_MODELVIEW);
}

class Checker {
public:
    explicit Checker(CheckReport &report) : report_(report) {}
    // Every result is recorded, failures included. The return value lets the caller stop early
    // when a prerequisite fails.
    bool expect(bool passed, const std::string &what)
    {
        report_.findings.push_back({passed, what});
        return passed;
    }

private:
    CheckReport &report_;
};

// The parameters the control panel reads: a count of 0 to 16, a name for
// each of the 16 slots (the panel may ask for any), values 0 to 127.
void checkParameters(Exports &fx, Checker &check)
{
    const int count = fx.getNumParams();
    check.expect(count >= 0 && count <= MORU_PARAM_COUNT,
                 "getNumParams answers " + std::to_string(count) + " (0 to 16 allowed)");
    int badNames = 0, badValues = 0;
    // All MORU_PARAM_COUNT slots are asked whatever count returned, and each value is read on all
    // 16 channels.
    for (int k = 0; k < MORU_PARAM_COUNT; ++k) {
        const char *name = fx.getParamName(k);
        // A null name counts as bad, and so does one of 100 or more characters; 99 characters is
        // the longest allowed.
        if (!name || std::strlen(name) >= 100) ++badNames;
        for (int chan = 0; chan < kChannels; ++chan)
            if (fx.getParamVal(chan, k) > 127) ++badValues;
    }
    check.expect(badNames == 0, "getParamName answers a string under 100 bytes for k = 0..15" +
                                    (badNames ? " (" + std::to_string(badNames) + " do not)" : std::string()));
    check.expect(badValues == 0, "getParamVal answers 0 to 127 on every channel" +
                                     (badValues ? " (" + std::to_string(badValues) + " values above)" : std::string()));
}

}  // namespace

// An empty report fails, so a run that recorded nothing cannot pass.
bool CheckReport::passed() const
{
    for (const CheckFinding &f : findings)
        if (!f.passed) return false;
    return !findings.empty();
}

CheckReport checkEffectLibrary(const std::string &path, int frames)
{
    CheckReport report;
    Checker check(report);
    DynamicLibrary library;
    // On failure only this finding is returned, with the loader's error text appended.
    if (!check.expect(library.open(path), "the library loads" + (library.isOpen() ? "" : ": " + library.error())))
        return report;
    Exports fx;
    std::string missing;
// Expands once per export: each name that fails to bind joins a comma-separated list such as "sim,
// draw".
#define MORUX_NOTE_MISSING(name, type) \
    if (!library.bind(#name, fx.name)) missing += (missing.empty() ? "" : ", ") + std::string(#name);
    MORU_EFFECT_EXPORTS(MORUX_NOTE_MISSING)
#undef MORUX_NOTE_MISSING
    if (!check.expect(missing.empty(), "the eight exports are there" +
                                           (missing.empty() ? std::string() : " (missing: " + missing + ")")))
        return report;
    library.keep();  // as morux keeps it: effects' static records stay valid

    std::printf("sizeof(ChanData) = %zu, sizeof(MoruTexRect) = %zu (this build's interface version %d)\n",
                sizeof(ChanData), sizeof(MoruTexRect), MORU_EFFECT_INTERFACE_VERSION);
    // The value init returns is printed but not judged.
    std::printf("init answers %d\n", fx.init(nullptr));
    checkParameters(fx, check);

    // One context per channel, as the tracks hold them, with room for a frame's messages.
    std::array<ChanData, kChannels> contexts{};
    // Each channel has its own MORU_MAX_EVENTS slice of one buffer; channel c starts at c *
    // MORU_MAX_EVENTS.
    std::vector<int32_t> messages(static_cast<size_t>(kChannels) * MORU_MAX_EVENTS);
    std::vector<MoruTexRect> rects(MORU_TDATA_ENTRIES, MoruTexRect{0, 0.0f, 0.0f, 1.0f, 1.0f});
    const GLuint texture = makeTexture();
    int stateBroken = 0, glErrors = 0, unsteadyDraws = 0;
    std::string firstBreak;
    for (int frame = 0; frame < frames; ++frame) {
        for (int chan = 0; chan < kChannels; ++chan) {
            ChanData &cd = contexts[static_cast<size_t>(chan)];
            // Controller values are (frame * 37 + k * 11 + chan) % 128. For example, frame 1, k 2
            // on channel 3 gives 62.
            int32_t *msg = &messages[static_cast<size_t>(chan) * MORU_MAX_EVENTS];
            // Every parameter controller on the channel, its value moving with the frame.
            for (int k = 0; k < MORU_PARAM_COUNT; ++k)
                msg[k] = moruPackMidi(0xB0 | chan, MORU_CC_PARAM_FIRST + k, (frame * 37 + k * 11 + chan) % 128);
            cd = ChanData{chan, 1.0f / 60.0f, 1.0f, frame / 60.0f, 120.0f, 1.0f, msg, MORU_PARAM_COUNT, 0,
                          rects.data()};
            // Clearing before every draw keeps one channel's picture out of the next one's.
            clearFrame();
            glBindTexture(GL_TEXTURE_2D, texture);
            // Drains errors left by earlier calls, so the later check sees only what sim and draw
            // left.
            while (glGetError() != GL_NO_ERROR) {
            }
            const GlSnapshot before = snapshot();
            fx.sim(&cd);
            fx.draw(&cd);
            const GlSnapshot after = snapshot();
            // Every break is counted, but only the first is described. The stacks are restored so
            // that later channels start from base depth and one leak is not counted again on every
            // call after it.
            if (!(before == after)) {
                if (stateBroken++ == 0)
                    firstBreak = describe(before, after) + " (channel " + std::to_string(chan) + ", frame " +
                                 std::to_string(frame) + ")";
                restoreMatrices();
            }
            if (glGetError() != GL_NO_ERROR) ++glErrors;
            // draw again without sim (a preview) must give the same picture.
            const std::vector<unsigned char> first = readBack();
            // Draws again with the same context and no sim on a fresh frame. Different pixels mean
            // draw's output depends on something the first draw changed.
            clearFrame();
            glBindTexture(GL_TEXTURE_2D, texture);
            fx.draw(&cd);
            if (readBack() != first) ++unsteadyDraws;
        }
    }
    glDeleteTextures(1, &texture);
    const std::string runs = std::to_string(frames) + " frames x 16 channels";
    // A failure names the first break with its channel and frame. A pass reports the size of the
    // run.
    check.expect(stateBroken == 0, "sim and draw leave the matrix stacks, the matrix mode and the viewport as found" +
                                       (stateBroken ? ": " + firstBreak : " (" + runs + ")"));
    check.expect(glErrors == 0, "no GL error after sim and draw" +
                                    (glErrors ? " (" + std::to_string(glErrors) + " calls left one)" : std::string()));
    check.expect(unsteadyDraws == 0, "draw does not advance state: a second draw gives the same pixels" +
                                         (unsteadyDraws ? " (" + std::to_string(unsteadyDraws) + " differed)"
                                                        : std::string()));
    return report;
}

}  // namespace morux

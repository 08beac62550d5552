/*
 * Loads one ISF file into a ready GL effect and renders it per channel. prepare reads and parses
 * the file, checks every pass size at 1920x1080 with the defaults, turns imported images into
 * textures, builds the program (retrying once as GLSL 3.30), then records which buffer each pass
 * draws into and where each image name gets its texture. channel() creates a channel's values and
 * buffer list on first use; sim applies controller messages and the clock and, for shaders with
 * persistent passes, renders; draw either renders or blends the last buffer onto the view. Each
 * Buffer holds two textures: a pass draws into the back one and then flips front, so readers see
 * the last finished result.
 */
#include "isf_effect.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>

#include "isf_image.h"
#include "texture_slot.h"

namespace morux_isf {

namespace {

// Clip-space corners in triangle-strip order (bottom left, bottom right, top left, top right), so
// four vertices cover the whole viewport; GlStateGuard points the vertex array at it and drawQuad
// draws it.
constexpr float kQuad[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
// Image width reported for an audio or audioFFT input whose audioSamples is 0.
constexpr int kDefaultAudioSamples = 256;

// Reads the whole file in binary mode, so the bytes, line endings included, reach the parser
// unchanged; false only when the file cannot be opened.
bool readText(const std::string &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// The text before the last '/', or "." when there is none: "fx/blur.fs" gives "fx", "blur.fs"
// gives ".".
std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// An RGBA8, linearly filtered, edge-clamped texture from tightly packed rows (unpack alignment 1),
// left bound on the active unit; used for imported images and the 1x1 silence textures.
GLuint makeTexture(int width, int height, const void *pixels)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return texture;
}

// Everything the effect changes, saved on entry and put back on exit.
// The texture bindings are saved unit by unit for the units the effect
// uses (GL_TEXTURE_BIT would save and restore all of them, every target, at
// a cost per frame the shader row of bench/ shows).
class GlStateGuard {
public:
    // The unit count is capped at kMaxUnits, the size of textures_. All queries come first, before
    // anything below changes the state they read.
    explicit GlStateGuard(int units) : units_(std::min(units, kMaxUnits))
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
        for (int u = 0; u < units_; ++u) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures_[static_cast<size_t>(u)]);
        }
        // The caller's active unit is selected again before the attribute push and the setup that
        // follows, so the binding read at the start of renderPasses sees the caller's unit.
        glActiveTexture(static_cast<GLenum>(activeTexture_));
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT |
                     GL_SCISSOR_BIT | GL_POLYGON_BIT);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT | GL_CLIENT_PIXEL_STORE_BIT);
        // A fixed state for a full-screen quad: no depth, alpha, scissor, stencil or culling
        // tests, filled polygons and every colour channel written; the attribute stacks pushed
        // above restore all of it.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // With no array buffer bound, glVertexPointer below takes kQuad as a client memory address
        // rather than an offset into a buffer object.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, kQuad);
    }
    // Pops in the reverse order of the pushes, then restores what the attribute stacks do not
    // hold: the 2D binding of each saved unit, the active unit, the program and both framebuffer
    // bindings.
    ~GlStateGuard()
    {
        glPopClientAttrib();
        glPopAttrib();
        for (int u = 0; u < units_; ++u) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textures_[static_cast<size_t>(u)]));
        }
        // The loop above leaves the last saved unit active, so the caller's unit is selected again
        // after it.
        glActiveTexture(static_cast<GLenum>(activeTexture_));
        glUseProgram(static_cast<GLuint>(program_));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer_));
    }
    GlStateGuard(const GlStateGuard &) = delete;
    GlStateGuard &operator=(const GlStateGuard &) = delete;

    // The draw framebuffer and viewport found on entry: where the host expects the effect's
    // picture, used by draw and by a pass that renders straight to the view.
    GLuint viewFramebuffer() const { return static_cast<GLuint>(drawFramebuffer_); }
    const GLint *viewport() const { return viewport_; }

private:
    // One unit per image, bound from unit 1 by bindImages, plus unit 0 for the track picture.
    static constexpr int kMaxUnits = kMaxImages + 1;
    int units_;
    std::array<GLint, kMaxUnits> textures_{};
    GLint activeTexture_ = GL_TEXTURE0;
    GLint program_ = 0;
    GLint drawFramebuffer_ = 0;
    GLint readFramebuffer_ = 0;
    GLint viewport_[4] = {0, 0, 0, 0};
};

// Draws kQuad; it relies on the vertex array that a GlStateGuard in scope has set up.
void drawQuad() { glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); }

// Clears the bound draw framebuffer to transparent black.
void clearBound()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

// Returns at once when both sides already have this size and format, so a steady frame does no GL
// allocation. Names are generated on first use only; a later change of size or format re-specifies
// the storage of the same two textures and clears both, so their content is lost, while front is
// kept. The last framebuffer stays bound to GL_FRAMEBUFFER and its texture on the active unit;
// renderPasses rebinds the draw framebuffer and the track picture right after.
void IsfEffect::Buffer::ensure(int w, int h, bool asFloat)
{
    // textures[0] is 0 only before the first ensure or after release, since glGenTextures gives
    // nonzero names.
    if (textures[0] != 0 && w == width && h == height && asFloat == floatFormat) return;
    if (textures[0] == 0) {
        glGenTextures(2, textures.data());
        glGenFramebuffers(2, framebuffers.data());
    }
    width = w;
    height = h;
    floatFormat = asFloat;
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[static_cast<size_t>(i)]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Float targets get 32-bit float storage described as GL_FLOAT data; passing nullptr
        // allocates without content, which the clear below then sets.
        glTexImage2D(GL_TEXTURE_2D, 0, asFloat ? GL_RGBA32F : GL_RGBA8, w, h, 0, GL_RGBA,
                     asFloat ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[static_cast<size_t>(i)]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[static_cast<size_t>(i)], 0);
        clearBound();
    }
}

// Deletes both textures and framebuffers and zeroes the names, so a second call does nothing and a
// later ensure generates new ones.
void IsfEffect::Buffer::release()
{
    if (textures[0] == 0) return;
    glDeleteFramebuffers(2, framebuffers.data());
    glDeleteTextures(2, textures.data());
    textures = {};
    framebuffers = {};
}

// The constructor is private, so load is the way to make one. host_ is kept for bindImages'
// feedback image. When prepare fails the unique_ptr destroys the partly built effect, whose
// destructor deletes any imported textures already made.
std::unique_ptr<IsfEffect> IsfEffect::load(const std::string &fsPath, const morux::EffectHostView &host,
                                           std::string &error)
{
    std::unique_ptr<IsfEffect> effect(new IsfEffect());
    effect->host_ = host;
    if (!effect->prepare(fsPath, error)) return nullptr;
    return effect;
}

// Channels never used have no buffers and an output whose textures are 0, so release skips them.
IsfEffect::~IsfEffect()
{
    for (Channel &ch : channels_) {
        for (Buffer &b : ch.buffers) b.release();
        ch.output.release();
    }
    if (!imported_.empty()) glDeleteTextures(static_cast<GLsizei>(imported_.size()), imported_.data());
    if (silence_ != 0) glDeleteTextures(1, &silence_);
    if (silenceFft_ != 0) glDeleteTextures(1, &silenceFft_);
}

// Steps run in order: read, parse, controls and defaults, size check with those defaults, imported
// images, program, pass and image mapping, silence textures. Each failure returns false with error
// starting with fsPath, and the later steps are not run.
bool IsfEffect::prepare(const std::string &fsPath, std::string &error)
{
    std::string text;
    if (!readText(fsPath, text)) {
        error = fsPath + ": cannot be read";
        return false;
    }
    std::string why;
    if (!parseIsfDocument(text, doc_, why)) {
        error = fsPath + ": " + why;
        return false;
    }
    // controls_ gives the parameter count and labels and is passed to applyController; defaults_
    // holds the values each channel starts from and reset returns to.
    controls_ = std::make_unique<ControlMap>(doc_);
    resetInputValues(doc_, *controls_, defaults_);

    // Sizes are checked once with the defaults at a common output size.
    std::vector<double> variables = {kCheckWidth, kCheckHeight};
    // The order matches expressionNames: WIDTH, HEIGHT, then one value per input, as
    // evaluatePassSize reads them.
    for (const InputValues::Value &v : defaults_.values) variables.push_back(expressionValue(v));
    // Idle buffers are checked too, since renderPasses sizes them from the same kind of
    // expression. A width of "$WIDTH*5" gives 9600 here, above 8192, and the file is refused.
    for (const std::vector<IsfPass> *list : {&doc_.passes, &doc_.idleBuffers}) {
        for (const IsfPass &pass : *list) {
            int w = 0, h = 0;
            if (!evaluatePassSize(pass, variables.data(), w, h)) {
                error = fsPath + ": pass size \"" + pass.widthText + "\" x \"" + pass.heightText +
                        "\" is below 1 or above 8192 (at " + std::to_string(kCheckWidth) + "x" +
                        std::to_string(kCheckHeight) + ")";
                return false;
            }
        }
    }

    // Imported images, relative to the file.
    for (const IsfImport &import : doc_.imports) {
        // An absolute path is used as written; anything else is joined to the file's folder, so
        // "noise.png" imported by "fx/a.fs" becomes "fx/noise.png".
        const std::string path = import.path.size() > 0 && import.path[0] == '/' ? import.path
                                                                                  : folderOf(fsPath) + "/" + import.path;
        DecodedImage image;
        if (!decodeImage(path, image, why)) {
            error = fsPath + ": IMPORTED image " + import.name + ": " + why;
            return false;
        }
        // imported_ and importedSizes_ grow together in doc_.imports order; an Imported source's
        // index addresses both.
        imported_.push_back(makeTexture(image.width, image.height, image.rgba.data()));
        importedSizes_.push_back({image.width, image.height});
    }

    // The vertex shader is looked for beside the fragment file: "fx/a.fs" gives "fx/a.vs". A
    // missing or unreadable file leaves vertexText empty, and that empty text is what
    // buildProgramSources receives.
    const std::string vsPath = fsPath.substr(0, fsPath.size() - 3) + ".vs";
    std::string vertexText;
    readText(vsPath, vertexText);
    ProgramSources sources;
    if (!buildProgramSources(doc_, vertexText, fsPath, vsPath, sources, error)) return false;
    if (!program_.build(doc_, sources, fsPath, vsPath, error)) {
        // A file without #version read as 1.20 may still be 1.30+ GLSL in
        // forms the guess missed (precision statements, in/out varyings):
        // one more try as 3.30; the first try's messages stand if it fails.
        if (sources.dialect.fromFile || sources.dialect.modern) return false;
        // The trailing true requests the 3.30 form; second only collects this try's messages.
        std::string second;
        if (!buildProgramSources(doc_, vertexText, fsPath, vsPath, sources, second, true) ||
            !program_.build(doc_, sources, fsPath, vsPath, second))
            return false;
        // The retry linked, so the first try's messages are dropped from error.
        error.clear();
    }
    // Called once at load with its result unused; draw calls it again for the program and uniform
    // locations it blits with.
    blitProgram();

    // Where each image comes from, and which buffer each pass renders to.
    std::vector<std::string> targets;
    // Passes naming the same target share one buffer index, numbered in order of first appearance;
    // an untargeted pass gets -1. Targets "A", "", "A", "B" give 0, -1, 0, 1.
    for (const IsfPass &pass : doc_.passes) {
        int index = -1;
        for (size_t t = 0; t < targets.size(); ++t)
            if (!pass.target.empty() && targets[t] == pass.target) index = static_cast<int>(t);
        if (!pass.target.empty() && index < 0) {
            index = static_cast<int>(targets.size());
            targets.push_back(pass.target);
        }
        passBuffer_.push_back(index);
        // One persistent pass makes the whole effect render in sim rather than in draw.
        stateful_ = stateful_ || pass.persistent;
    }
    // Idle buffer names follow the pass targets, so their positions in targets match the tail of
    // each channel's buffer list.
    for (const IsfPass &buffer : doc_.idleBuffers) targets.push_back(buffer.target);
    int importIndex = 0;
    // Each image name gets one source, in imageNames order, which bindImages follows when it
    // assigns unit i + 1. Audio inputs read silence; other declared inputs read the track picture,
    // except endImage, which reads the feedback slot; undeclared names read the buffer with the
    // same target name, else the next imported image.
    for (const std::string &name : imageNames(doc_)) {
        const IsfInput *input = doc_.findInput(name);
        ImageSource source{Source::TrackPicture, 0};
        if (input != nullptr && input->type == InputType::Audio) {
            source.kind = Source::Silence;
            // For audio sources index holds the sample count, not a buffer: bindImages reports it
            // as the image width, e.g. 256 x 1 when audioSamples is 0.
            source.index = input->audioSamples > 0 ? input->audioSamples : kDefaultAudioSamples;
        } else if (input != nullptr && input->type == InputType::AudioFFT) {
            source.kind = Source::SilenceFft;
            source.index = input->audioSamples > 0 ? input->audioSamples : kDefaultAudioSamples;
        } else if (input != nullptr) {
            source.kind = name == "endImage" ? Source::Feedback : Source::TrackPicture;
        } else {
            for (size_t t = 0; t < targets.size(); ++t)
                if (targets[t] == name) source = ImageSource{Source::Target, static_cast<int>(t)};
            if (source.kind != Source::Target) source = ImageSource{Source::Imported, importIndex++};
        }
        imageSources_.push_back(source);
    }
    // Silence: a centred wave, an empty spectrum.
    const unsigned char middle[4] = {128, 128, 128, 255};
    const unsigned char zero[4] = {0, 0, 0, 255};
    // Each is a single texel; bindImages reports the audio's sample count as the size instead.
    silence_ = makeTexture(1, 1, middle);
    silenceFft_ = makeTexture(1, 1, zero);
    // The first local-time conversion reads the time zone file: done here,
    // at the scan, so that DATE in the frame loop touches no file.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return true;
}

// chan is masked to the 16 slots, so ChanId 17 uses slot 1. On first use the channel copies the
// defaults and sizes its variables to 2 plus the input count. Its buffer list holds every pass
// target, then every idle buffer: with pass indices 0, -1, 1 and two idle buffers the size is
// max(2, 1+2, 0+2, 2+2) = 4, targets in slots 0 and 1, idle buffers in 2 and 3.
IsfEffect::Channel &IsfEffect::channel(int chan)
{
    Channel &ch = channels_[static_cast<size_t>(chan & (kChannels - 1))];
    if (!ch.created) {
        ch.created = true;
        ch.values = defaults_;
        ch.variables.assign(2 + doc_.inputs.size(), 0.0);
        size_t buffers = doc_.idleBuffers.size();
        for (int index : passBuffer_) buffers = std::max(buffers, static_cast<size_t>(index + 1) + doc_.idleBuffers.size());
        ch.buffers.resize(buffers);
    }
    return ch;
}

// Only the values go back to the defaults; buffers, frameIndex and the date are kept, so
// persistent buffer contents survive a reset.
void IsfEffect::reset(ChanData *context)
{
    Channel &ch = channel(context->ChanId);
    ch.values.raw = defaults_.raw;
    for (size_t i = 0; i < ch.values.values.size(); ++i) ch.values.values[i] = defaults_.values[i];
}

// k is masked to the controller range; slots past the control count show "*". The label goes out
// through const_cast because the interface returns char *.
char *IsfEffect::getParamName(int k)
{
    static char hidden[] = "*";
    k &= kControllerCount - 1;
    return k < controls_->count() ? const_cast<char *>(controls_->label(k)) : hidden;
}

// Reads without creating the channel: a channel not yet used reports the defaults.
unsigned char IsfEffect::getParamVal(int chan, int k)
{
    const Channel &ch = channels_[static_cast<size_t>(chan & (kChannels - 1))];
    const InputValues &values = ch.created ? ch.values : defaults_;
    return values.raw[static_cast<size_t>(k & (kControllerCount - 1))];
}

// Only names mapped to a Target source count; front is the side the last pass drew, since
// renderPasses flips it after each draw. An unknown name, or one read from elsewhere, gives 0.
// imageNames is rebuilt on each call.
GLuint IsfEffect::bufferTexture(int chan, const std::string &name) const
{
    const Channel &ch = channels_[static_cast<size_t>(chan & (kChannels - 1))];
    const std::vector<std::string> names = imageNames(doc_);
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] != name || imageSources_[i].kind != Source::Target) continue;
        const Buffer &b = ch.buffers[static_cast<size_t>(imageSources_[i].index)];
        return b.textures[static_cast<size_t>(b.front)];
    }
    return 0;
}

void IsfEffect::sim(ChanData *context)
{
    Channel &ch = channel(context->ChanId);
    clearEvents(ch.values);
    for (int i = 0; i < context->msglen; ++i) {
        const int32_t m = context->msg[i];
        // The status byte is in the low 8 bits; any control change (0xB0 to 0xBF) is applied with
        // the controller number from bits 8 to 14 and the value from bits 16 to 22: 0x400AB3 sets
        // controller 10 to 64.
        if ((m & 0xF0) == 0xB0) applyController(doc_, *controls_, ch.values, (m >> 8) & 0x7F, (m >> 16) & 0x7F);
    }
    applyClock(doc_, ch.values, context->time, context->bpm, context->beatPeriod);
    // frameIndex starts at -1, so the first sim makes it 0 with a timeDelta of 0; later frames
    // take the host's frame time. draw shows nothing until this has run once.
    ++ch.frameIndex;
    ch.timeDelta = ch.frameIndex == 0 ? 0.0f : context->frameTime;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Year, month 1 to 12, day of the month, and seconds since local midnight: 14:30:05 gives
    // 52205.
    ch.date = {static_cast<float>(local.tm_year + 1900), static_cast<float>(local.tm_mon + 1),
               static_cast<float>(local.tm_mday),
               static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec)};
    // The view's size comes from the current viewport, at least 1 in each direction, and serves as
    // WIDTH, HEIGHT and the output size until the next sim.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    ch.width = std::max(1, static_cast<int>(viewport[2]));
    ch.height = std::max(1, static_cast<int>(viewport[3]));
    // Into buffers at full alpha: the mix level is applied later, when draw blends the last
    // buffer.
    if (stateful_) renderPasses(ch, *context, false, 1.0f);
}

// The last pass's target buffer, or output when that pass has no target; passes holds at least one
// pass, so back() is valid.
IsfEffect::Buffer *IsfEffect::finalBuffer(Channel &ch)
{
    const int last = passBuffer_.back();
    return last < 0 ? &ch.output : &ch.buffers[static_cast<size_t>(last)];
}

// Without persistent passes each draw renders: when the last pass has no target it goes straight
// to the view with the mix level as its output alpha, and nothing is left to blit. Otherwise the
// front side of the final buffer is blended over the view with the mix level as alpha; a buffer
// not yet allocated shows nothing.
void IsfEffect::draw(ChanData *context)
{
    Channel &ch = channel(context->ChanId);
    if (ch.frameIndex < 0) return;  // no sim yet: nothing to show
    if (!stateful_) {
        const bool intoView = passBuffer_.back() < 0;
        renderPasses(ch, *context, intoView, context->mixVolume);
        if (intoView) return;
    }
    const Buffer *shown = finalBuffer(ch);
    if (shown->textures[0] == 0) return;
    // One unit is enough: the blit binds only unit 0.
    const GlStateGuard guard(1);
    const BlitProgram &blit = blitProgram();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, guard.viewFramebuffer());
    const GLint *vp = guard.viewport();
    glViewport(vp[0], vp[1], vp[2], vp[3]);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(blit.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shown->textures[static_cast<size_t>(shown->front)]);
    glUniform1i(blit.texture, 0);
    glUniform1f(blit.alpha, context->mixVolume);
    drawQuad();
}

// The guard covers unit 0 and one unit per image. Variables are refreshed from the current values
// before any size is evaluated; a size that fails uses the view's size, since the check at load
// only saw the defaults.
void IsfEffect::renderPasses(Channel &ch, const ChanData &cd, bool intoView, float alpha)
{
    const GlStateGuard guard(static_cast<int>(imageSources_.size()) + 1);
    GLint trackTexture = 0;
    // After the guard this reads the caller's active unit: the texture bound there is taken as the
    // track's picture.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &trackTexture);
    ch.variables[0] = ch.width;
    ch.variables[1] = ch.height;
    for (size_t i = 0; i < ch.values.values.size(); ++i) ch.variables[2 + i] = expressionValue(ch.values.values[i]);
    // Version 1 persistent buffers no pass renders to: sized, kept clear.
    for (size_t b = 0; b < doc_.idleBuffers.size(); ++b) {
        int w = ch.width, h = ch.height;
        const IsfPass &idle = doc_.idleBuffers[b];
        if (!evaluatePassSize(idle, ch.variables.data(), w, h)) w = ch.width, h = ch.height;
        // Idle buffers sit at the tail of the channel's list.
        ch.buffers[ch.buffers.size() - doc_.idleBuffers.size() + b].ensure(w, h, idle.floatTarget);
    }
    glUseProgram(program_.id());
    // ensure may have bound one of its own textures; the track picture goes back before the
    // passes.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(trackTexture));
    const int passes = static_cast<int>(doc_.passes.size());
    for (int p = 0; p < passes; ++p) {
        const IsfPass &pass = doc_.passes[static_cast<size_t>(p)];
        const bool last = p == passes - 1;
        // -1 means no target: the pass draws into output, or to the view when direct.
        const int index = passBuffer_[static_cast<size_t>(p)];
        Buffer *target = index >= 0 ? &ch.buffers[static_cast<size_t>(index)] : &ch.output;
        int w = 0, h = 0;
        if (!evaluatePassSize(pass, ch.variables.data(), w, h)) {
            // An input drove the size out of range: the view's size keeps the show going.
            w = ch.width;
            h = ch.height;
        }
        // Only the last pass can draw straight to the view, and only without a target and when
        // draw asked for it: it takes the view's viewport as its size and blends with the given
        // alpha. Any other pass draws into the back side of its buffer (1 - front) with blending
        // off, so its output replaces the old content, while the front side still holds the
        // previous result for images that read this target.
        const bool direct = last && intoView && index < 0;
        if (direct) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, guard.viewFramebuffer());
            const GLint *vp = guard.viewport();
            glViewport(vp[0], vp[1], vp[2], vp[3]);
            w = vp[2];
            h = vp[3];
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            // Unit 0 is made active so ensure's texture binds land there; the track picture is
            // bound back below.
            glActiveTexture(GL_TEXTURE0);
            target->ensure(w, h, pass.floatTarget);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->framebuffers[static_cast<size_t>(1 - target->front)]);
            glViewport(0, 0, w, h);
            glDisable(GL_BLEND);
        }
        // The track's picture sits on unit 0 until the images are bound.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(trackTexture));
        // RENDERSIZE is this pass's size, while point2D inputs scale by the view's size.
        setUniforms(ch, cd, p, w, h, ch.width, ch.height, direct ? alpha : 1.0f);
        bindImages(ch, cd, ch.width, ch.height);
        drawQuad();
        // Flipping makes front the side just drawn: front 0 draws into framebuffers[1] and then
        // becomes 1, ready for later passes and the next frame.
        if (!direct) target->front = 1 - target->front;
    }
}

// Built-in values first, then one uniform per input, skipped when the program has no location for
// it. Image and audio inputs fall to the default case, as bindImages sets theirs. An event is 1
// only while pending, a long is truncated to int, and each point2D component flagged as a fraction
// of the render size is multiplied by the output size: 0.5 of 1920 gives 960.
void IsfEffect::setUniforms(const Channel &ch, const ChanData &cd, int pass, int width, int height, int outputWidth,
                            int outputHeight, float alpha)
{
    glUniform1i(program_.passIndex, pass);
    glUniform2f(program_.renderSize, static_cast<float>(width), static_cast<float>(height));
    glUniform1f(program_.time, cd.time);
    glUniform1f(program_.timeDelta, ch.timeDelta);
    glUniform4f(program_.date, ch.date[0], ch.date[1], ch.date[2], ch.date[3]);
    glUniform1i(program_.frameIndex, ch.frameIndex);
    glUniform1f(program_.outputAlpha, alpha);
    for (size_t i = 0; i < doc_.inputs.size(); ++i) {
        const GLint location = program_.inputs[i];
        if (location < 0) continue;
        const InputValues::Value &v = ch.values.values[i];
        switch (doc_.inputs[i].type) {
        case InputType::Event: glUniform1i(location, v.eventPending ? 1 : 0); break;
        case InputType::Bool: glUniform1i(location, v.v[0] != 0.0f ? 1 : 0); break;
        case InputType::Long: glUniform1i(location, static_cast<int>(v.v[0])); break;
        case InputType::Float: glUniform1f(location, v.v[0]); break;
        case InputType::Point2D:
            glUniform2f(location, v.ofRenderSize[0] ? v.v[0] * static_cast<float>(outputWidth) : v.v[0],
                        v.ofRenderSize[1] ? v.v[1] * static_cast<float>(outputHeight) : v.v[1]);
            break;
        case InputType::Color: glUniform4f(location, v.v[0], v.v[1], v.v[2], v.v[3]); break;
        default: break;
        }
    }
}

// Image i goes to unit i + 1, keeping unit 0 for the track picture, whose texture is every
// source's default. rect is origin and extent in texture coordinates, full by default; size is in
// pixels, the view's size by default.
void IsfEffect::bindImages(const Channel &ch, const ChanData &cd, int outputWidth, int outputHeight)
{
    GLint trackTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &trackTexture);
    for (size_t i = 0; i < imageSources_.size(); ++i) {
        const ImageSource &source = imageSources_[i];
        GLuint texture = static_cast<GLuint>(trackTexture);
        float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        float size[2] = {static_cast<float>(outputWidth), static_cast<float>(outputHeight)};
        // The host's min and max become origin and extent: smin 0.25, smax 0.75 gives x 0.25,
        // width 0.5.
        auto rectOf = [&](int slot) {
            const MoruTexRect &r = cd.tdata[slot];
            rect[0] = r.smin;
            rect[1] = r.tmin;
            rect[2] = r.smax - r.smin;
            rect[3] = r.tmax - r.tmin;
        };
        switch (source.kind) {
        case Source::TrackPicture:
            // The track's picture stands in at the output's size: the host
            // scales its input to the requested size.
            if (cd.tdata != nullptr && cd.texid >= 0 && cd.texid < MORU_TDATA_ENTRIES) rectOf(cd.texid);
            break;
        case Source::Feedback:
            // The host's texture slot 0 when it holds a texture, with the rectangle of tdata entry
            // 0; otherwise the track picture and its rectangle.
            if (host_.textureSlots != nullptr && host_.textureSlotCount > 0 && host_.textureSlots[0].texture() != 0) {
                texture = host_.textureSlots[0].texture();
                if (cd.tdata != nullptr) rectOf(0);
            } else if (cd.tdata != nullptr && cd.texid >= 0 && cd.texid < MORU_TDATA_ENTRIES) {
                rectOf(cd.texid);
            }
            break;
        case Source::Silence:
        case Source::SilenceFft:
            texture = source.kind == Source::Silence ? silence_ : silenceFft_;
            // Reported as the sample count by 1, though the texture is one texel.
            size[0] = static_cast<float>(source.index);
            size[1] = 1.0f;
            break;
        case Source::Target: {
            // The front side is the last finished result, which for a pass reading its own target
            // is the side it is not drawing into.
            const Buffer &b = ch.buffers[static_cast<size_t>(source.index)];
            texture = b.textures[static_cast<size_t>(b.front)];
            size[0] = static_cast<float>(b.width);
            size[1] = static_cast<float>(b.height);
            break;
        }
        case Source::Imported:
            texture = imported_[static_cast<size_t>(source.index)];
            // Rows were stored top first: the rectangle turns them upright.
            rect[1] = 1.0f;
            rect[3] = -1.0f;
            size[0] = static_cast<float>(importedSizes_[static_cast<size_t>(source.index)][0]);
            size[1] = static_cast<float>(importedSizes_[static_cast<size_t>(source.index)][1]);
            break;
        }
        const ImageUniforms &u = program_.images[i];
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i) + 1);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(u.sampler, static_cast<GLint>(i) + 1);
        glUniform4fv(u.rect, 1, rect);
        glUniform2fv(u.size, 1, size);
    }
    // Unit 0 is active again when this returns.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace morux_isf

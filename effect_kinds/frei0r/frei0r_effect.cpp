// Runs a frei0r plug-in as an effect with sixteen independent channels, chosen by the low four
// bits of the channel id. makeEffect reads parameter defaults from a throwaway instance and gives
// each channel its own ChannelParams. Each frame, sim decodes controller messages, applies the
// beat phase, and (re)creates the instance and texture through prepare. It then gathers input
// through inputFor, runs the update and uploads the output, which draw later shows.
// GL_GLEXT_PROTOTYPES is defined before any GL header so glext.h declares the buffer functions
// called directly here.
#define GL_GLEXT_PROTOTYPES 1
#include "frei0r_effect.h"

#include <GL/glext.h>

#include <cstdio>

#include "frei0r_phase.h"
#include "texture_slot.h"

namespace morux::frei0r {

namespace {

// The size of the one instance tried at the scan.
constexpr unsigned kTrialWidth = 320;
constexpr unsigned kTrialHeight = 240;

// The caller's 2D texture binding, read so that sim and draw can put it back when they finish.
GLint boundTexture()
{
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    return texture;
}

// Leaves the matrix mode switched to mode; callers restore the mode themselves.
void pushIdentity(GLenum mode)
{
    glMatrixMode(mode);
    glPushMatrix();
    glLoadIdentity();
}

}  // namespace

// layout_ reads plugin_ after the move, which works because plugin_ is declared before layout_.
// Defaults and channel parameters stay empty until makeEffect fills them.
Frei0rEffect::Frei0rEffect(std::unique_ptr<Plugin> plugin, const EffectHostView &host, const std::string &name)
    : plugin_(std::move(plugin)), host_(host), name_(name), layout_(layoutParams(plugin_->params()))
{
}

Frei0rEffect::~Frei0rEffect()
{
    // All sixteen channels are released, including ones never prepared; releaseChannel skips zero
    // handles.
    for (Channel &channel : channels_) releaseChannel(channel);
}

std::unique_ptr<Frei0rEffect> makeEffect(std::unique_ptr<Plugin> plugin, const EffectHostView &host,
                                         const std::string &name, std::string &why)
{
    std::unique_ptr<Frei0rEffect> effect(new Frei0rEffect(std::move(plugin), host, name));
    const Plugin &p = *effect->plugin_;
    // The trial instance exists only to read defaults and is destroyed right after.
    f0r_instance_t trial = p.construct(kTrialWidth, kTrialHeight);
    if (!trial) {
        why = "f0r_construct answered null";
        return nullptr;
    }
    effect->defaults_ = readDefaults(p, trial, effect->layout_);
    p.destruct(trial);
    // Every channel gets its own ChannelParams from the same layout and defaults, so channels
    // start equal but change independently.
    for (auto &channel : effect->channels_)
        channel.params = std::make_unique<ChannelParams>(effect->layout_, effect->defaults_);
    return effect;
}

void Frei0rEffect::releaseChannel(Channel &channel)
{
    // Each handle is zeroed after release, so calling this again does nothing.
    if (channel.instance) plugin_->destruct(channel.instance);
    channel.instance = nullptr;
    if (channel.texture) glDeleteTextures(1, &channel.texture);
    channel.texture = 0;
    if (channel.readBack) glDeleteBuffers(1, &channel.readBack);
    channel.readBack = 0;
    channel.readBackBytes = 0;
    channel.readBackPending = false;
}

// A new instance (and texture) when the channel has none or its size changed;
// the channel's parameter values are given to it whole.
bool Frei0rEffect::prepare(Channel &channel, WorkingSize size)
{
    // A live instance at the same size needs nothing, which is why steady frames allocate nothing.
    if (channel.instance && channel.size == size) return true;
    if (channel.instance) plugin_->destruct(channel.instance);
    channel.instance = plugin_->construct(static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
    // constructFailed_ limits the message to once per effect. Because the size is cleared and the
    // instance stays null, the next sim tries to construct again.
    if (!channel.instance) {
        if (!constructFailed_)
            std::fprintf(stderr, "frei0r: %s: f0r_construct answered null at %d x %d; the effect draws nothing\n",
                         plugin_->path().c_str(), size.width, size.height);
        constructFailed_ = true;
        channel.size = WorkingSize{};
        return false;
    }
    channel.size = size;
    // Pixel count of the working size, e.g. 640 x 360 gives 230400 words per buffer. The input
    // buffer is resized only for filter plug-ins.
    const size_t pixels = static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
    channel.output.assign(pixels, 0u);
    if (plugin_->type() == F0R_PLUGIN_TYPE_FILTER) channel.input.assign(pixels, 0u);
    // The texture name survives size changes. Only its storage is re-specified at the new size
    // below, and sim fills it in place each frame.
    if (!channel.texture) glGenTextures(1, &channel.texture);
    glBindTexture(GL_TEXTURE_2D, channel.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // RGB inside: the plug-in's alpha is dropped, the mix level alone is the alpha.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // A new instance holds only its own defaults, so every value is flagged for the applyTo that
    // sim calls next.
    channel.params->markAllChanged();
    return true;
}

const uint32_t *Frei0rEffect::inputFor(Channel &channel, const ChanData &context)
{
    const bool bgra = plugin_->colorModel() == F0R_COLOR_MODEL_BGRA8888;
    const int w = channel.size.width, h = channel.size.height;
    // Without a slot table, or with texid out of range, the channel's own buffer is passed: zeros
    // after prepare, or whatever was last written there.
    if (!host_.textureSlots || context.texid < 0 || context.texid >= host_.textureSlotCount) return channel.input.data();
    const TextureSlot &slot = host_.textureSlots[context.texid];
    const PixelFrame *frame = slot.frame();
    // CPU pixels are handed over as they are when directInput returns a pointer; otherwise they
    // are resampled into channel.input.
    if (frame && frame->pixels) {
        SourcePicture source;
        source.pixels = frame->pixels;
        source.width = frame->imageWidth;
        source.height = frame->imageHeight;
        source.components = frame->components;
        source.texWidth = frame->textureWidth;
        source.texHeight = frame->textureHeight;
        source.smin = frame->smin;
        source.tmin = frame->tmin;
        source.smax = frame->smax;
        source.tmax = frame->tmax;
        if (const uint32_t *direct = directInput(source, w, h, bgra)) return direct;
        samplePicture(source, channel.input.data(), w, h, bgra);
        return channel.input.data();
    }
    // A slot without CPU pixels but with a valid texture goes through the delayed read-back, so
    // the plug-in sees that picture one frame late.
    if (slot.valid()) return readBackInput(channel, slot, context.tdata[context.texid]);
    return channel.input.data();
}

// The picture read back last frame (if any) becomes the input; then this
// frame's read-back of the slot's texture is started, to be used next frame,
// so the frame never waits for it.
const uint32_t *Frei0rEffect::readBackInput(Channel &channel, const TextureSlot &slot, const MoruTexRect &rect)
{
    const bool bgra = plugin_->colorModel() == F0R_COLOR_MODEL_BGRA8888;
    // The buffer is consumed before a new read-back starts. readBackRect still describes last
    // frame's copy, because it is overwritten only further down.
    if (channel.readBackPending) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, channel.readBack);
        if (const void *mapped = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY)) {
            channel.readBackRect.pixels = static_cast<const uint8_t *>(mapped);
            samplePicture(channel.readBackRect, channel.input.data(), channel.size.width, channel.size.height, bgra);
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
        // Cleared even when mapping fails, so that frame's picture is dropped rather than retried.
        channel.readBackPending = false;
    } else {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, channel.readBack);
    }
    // Bytes of the whole texture as RGBA8, e.g. 512 x 256 gives 524288. A zero-sized slot starts
    // no read-back.
    const size_t bytes = static_cast<size_t>(slot.textureWidth()) * static_cast<size_t>(slot.textureHeight()) * 4u;
    if (bytes > 0) {
        if (!channel.readBack) {
            glGenBuffers(1, &channel.readBack);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, channel.readBack);
        }
        // Storage is reallocated only when the texture's byte size changes.
        if (bytes != channel.readBackBytes) {
            glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
            channel.readBackBytes = bytes;
        }
        glBindTexture(GL_TEXTURE_2D, slot.texture());
        // With a pack buffer bound, the null pointer is an offset into that buffer, so the pixels
        // go there instead of client memory and are mapped next frame.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Describes the pending copy for next frame's samplePicture: full texture size, four
        // components, and the slot's texture rectangle.
        SourcePicture &next = channel.readBackRect;
        next.width = next.texWidth = slot.textureWidth();
        next.height = next.texHeight = slot.textureHeight();
        next.components = 4;
        next.smin = rect.smin;
        next.tmin = rect.tmin;
        next.smax = rect.smax;
        next.tmax = rect.tmax;
        channel.readBackPending = true;
    }
    // Unbinding the pack buffer keeps later pixel reads writing to client memory. The texture
    // binding changed above is put back by sim.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return channel.input.data();
}

void Frei0rEffect::sim(ChanData *context)
{
    // The mask folds any channel id onto the sixteen channels; 17 and 1 share one.
    Channel &channel = channels_[static_cast<size_t>(context->ChanId & 15)];
    channel.params->decode(context->msg, context->msglen);
    if (!phaseParams_.empty()) {
        // One phase from the engine time and bpm goes to every listed parameter. Each parameter's
        // type is passed alongside it.
        const double phase = beatPhaseAt(context->time, context->bpm);
        for (const int p : phaseParams_)
            channel.params->setPhase(p, plugin_->params()[static_cast<size_t>(p)].type, phase);
    }
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLint previous = boundTexture();
    if (prepare(channel, workingSizeFor(viewport[2], viewport[3]))) {
        channel.params->applyTo(*plugin_, channel.instance);
        // Source plug-ins get no input; every other type gets inputFor's buffer.
        const uint32_t *input = plugin_->type() == F0R_PLUGIN_TYPE_SOURCE ? nullptr : inputFor(channel, *context);
        plugin_->update(channel.instance, context->time, input, channel.output.data());
        glBindTexture(GL_TEXTURE_2D, channel.texture);
        // The upload order follows the plug-in's colour model, while the RGB8 storage drops alpha.
        const GLenum format = plugin_->colorModel() == F0R_COLOR_MODEL_BGRA8888 ? GL_BGRA : GL_RGBA;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, channel.size.width, channel.size.height, format, GL_UNSIGNED_BYTE,
                        channel.output.data());
    }
    // Restored even when prepare fails, since prepare itself may have bound the channel texture.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

void Frei0rEffect::draw(ChanData *context)
{
    const Channel &channel = channels_[static_cast<size_t>(context->ChanId & 15)];
    // Nothing is shown before a successful prepare, or after a construction failure nulled the
    // instance.
    if (!channel.instance || !channel.texture) return;
    const GLint previous = boundTexture();
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // Identity on all three stacks, so the quad's -1..1 corners cover the whole viewport and
    // texture coordinates are used as given.
    pushIdentity(GL_PROJECTION);
    pushIdentity(GL_MODELVIEW);
    pushIdentity(GL_TEXTURE);

    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    // These enable, depth and blend states are left as set. Only the matrices, the matrix mode and
    // the texture binding are restored.
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, channel.texture);
    // Under GL_MODULATE the RGB8 texture contributes alpha 1, so the drawn alpha is mixVolume
    // alone.
    glColor4f(1.0f, 1.0f, 1.0f, context->mixVolume);
    drawTopRowFirstQuad();

    // Each stack pops what was pushed on it, then the saved mode is restored.
    const GLenum stacks[] = {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW};
    for (GLenum stack : stacks) {
        glMatrixMode(stack);
        glPopMatrix();
    }
    glMatrixMode(static_cast<GLenum>(mode));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

void drawTopRowFirstQuad()
{
    // t = 0, the first row, goes at the top edge.
    glBegin(GL_QUADS);
    // t = 1 at the bottom edge and t = 0 at the top turn frei0r's top-first rows upright in GL's
    // bottom-up screen.
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
}

// Resets only the channel's parameters; the instance, buffers and texture stay.
void Frei0rEffect::reset(ChanData *context) { channels_[static_cast<size_t>(context->ChanId & 15)].params->reset(); }

// The returned pointer is into layout_, which no shown code changes after construction.
char *Frei0rEffect::getParamName(int k) { return layout_.names[static_cast<size_t>(k & 15)].data(); }

unsigned char Frei0rEffect::getParamVal(int chan, int k)
{
    // Both the channel and the parameter index are masked to 0..15.
    return channels_[static_cast<size_t>(chan & 15)].params->controllerValue(k & 15);
}

WorkingSize Frei0rEffect::workingSize(int chan) const { return channels_[static_cast<size_t>(chan & 15)].size; }

const uint32_t *Frei0rEffect::output(int chan) const
{
    const Channel &channel = channels_[static_cast<size_t>(chan & 15)];
    // Null until the channel's first successful prepare, and again after a construction failure.
    return channel.instance ? channel.output.data() : nullptr;
}

// 0 before the first successful prepare; a later construction failure keeps the texture name.
GLuint Frei0rEffect::texture(int chan) const { return channels_[static_cast<size_t>(chan & 15)].texture; }

}  // namespace morux::frei0r

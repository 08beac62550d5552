/*
 * Each track keeps its levels, slot indices and the ChanData its effect sees, and run() is its
 * per-frame pass: it marks the texture dirty, binds it, stores the mix level in mixVolume and,
 * only when that level is above zero, simulates and draws the effect. simPending_ stays true after
 * a silent pass, so a later drawLayerAt in the same frame simulates before it draws. setTables
 * must come before any method that reaches a slot, since effect() and texture() index the tables
 * it stores.
 */
#include "track.h"

#include "texture_bank.h"

namespace morux {

namespace {

constexpr float kLevelStep = 1.0f / 127.0f;

}  // namespace

float mixLevel(int volume, int side, int crossfade)
{
    // For example, volume 127, side 0 and crossfade 0 give a weight of 127 * 127 and a level of 1;
    // side 127 with crossfade 0 gives a weight of 0, so the track is silent.
    const int weight = (127 - side) * (127 - crossfade) + side * crossfade;
    return (static_cast<float>(volume) * kLevelStep) * kLevelStep * kLevelStep * static_cast<float>(weight);
}

float busLevel(int volume, int side, Bus bus)
{
    // Bus B takes side and bus A takes the rest: volume 127 and side 32 give 95 / 127, about 0.75,
    // on bus A.
    const int share = bus == Bus::B ? side : 127 - side;
    return static_cast<float>(volume) * kLevelStep * (static_cast<float>(share) * kLevelStep);
}

Track::Track(int index) : index_(index)
{
    context_.ChanId = index;
    context_.mixVolume = 0.0f;
    // msg and tdata point into this track's own arrays, which is why a Track cannot be copied.
    context_.msg = events_.data();
    context_.msglen = 0;
    context_.texid = 1;
    context_.tdata = textureRects_.data();
}

void Track::setTables(TextureSlot *textureSlots, moruEffect *effectSlots)
{
    textureSlots_ = textureSlots;
    effectSlots_ = effectSlots;
}

void Track::setColours(const float selected[3], const float normal[3])
{
    for (int i = 0; i < 3; ++i) {
        selectedColour_[i] = selected[i];
        normalColour_[i] = normal[i];
    }
}

void Track::setTexture(int slot)
{
    textureIndex_ = slot;
    context_.texid = slot;
    touchTexture();
    previewFrames_ = kPreviewFrames;
}

void Track::setEffect(int slot)
{
    effectIndex_ = slot;
    previewFrames_ = kPreviewFrames;
}

bool Track::appendEvent(int32_t message)
{
    // At the limit nothing is written and msglen stays at MORU_MAX_EVENTS.
    if (context_.msglen >= MORU_MAX_EVENTS) return false;
    events_[static_cast<size_t>(context_.msglen++)] = message;
    return true;
}

void Track::loadTextureRects()
{
    for (int j = 0; j < TextureBank::kSlotCount; ++j) {
        const TextureSlot &slot = textureSlots_[j];
        setTextureRect(j, MoruTexRect{0, slot.smin(), slot.tmin(), slot.smax(), slot.tmax()});
    }
}

void Track::setTextureRect(int slot, const MoruTexRect &rect)
{
    MoruTexRect &entry = textureRects_[static_cast<size_t>(slot)];
    entry.smin = rect.smin;
    entry.tmin = rect.tmin;
    entry.smax = rect.smax;
    entry.tmax = rect.tmax;
}

bool Track::showsTexture() const { return mixLevel(volume_, side_, crossfade_) > 0.0f || previewFrames_ > 0; }

void Track::touchTexture()
{
    // Uses the level stored by the last run(), not one computed from the current volume, side and
    // crossfade.
    if (context_.mixVolume > 0.0f || previewFrames_ > 0) texture().markDirty();
}

void Track::run()
{
    touchTexture();
    texture().bind();
    // Set before the level test and cleared only after an audible sim and draw, so drawLayerAt can
    // tell whether this frame's sim has run.
    simPending_ = true;
    context_.mixVolume = mixLevel(volume_, side_, crossfade_);
    if (context_.mixVolume > 0.0f) {
        effect().sim(&context_);
        drawInBlendMode();
        simPending_ = false;
    }
}

void Track::drawInBlendMode()
{
    applyHostBlendState();
    if (blendMode_ == BlendMode::AlphaOver || blendLayer_ == nullptr) {
        effect().draw(&context_);
    } else {
        // The effect may have bound another picture during a first draw.
        blendLayer_->compose(blendMode_, [this] {
            texture().bind();
            effect().draw(&context_);
        });
    }
    applyHostBlendState();
}

void Track::resetEffect() { effect().reset(&context_); }

void Track::notePreviewDrawn()
{
    // Stops at zero and never goes below it.
    if (previewFrames_ > 0) --previewFrames_;
}

void Track::drawLayerAt(float level)
{
    // Saved so the preview's level does not stay in context_ for the main pass.
    const float mainPassLevel = context_.mixVolume;
    context_.mixVolume = level;
    texture().bind();
    if (context_.mixVolume > 0.0f) {
        if (simPending_) effect().sim(&context_);
        applyHostBlendState();
        effect().draw(&context_);
    }
    context_.mixVolume = mainPassLevel;
}

const char *Track::effectName() const { return effect().name(); }

const char *Track::textureName() const { return texture().name(); }

}  // namespace morux

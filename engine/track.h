// One of the 16 tracks (layers): a texture slot shown through an effect slot
// at a level from volume, side and crossfade, with the ChanData its effect
// sees. Its previews are drawn by gui/track_preview.cpp through drawLayerAt,
// the colours and the labels kept here.
#pragma once

#include <array>
#include <cstdint>

#include "blend_layer.h"
#include "blend_mode.h"
#include "effect_slot.h"
#include "moruChanData.h"
#include "text_panel.h"
#include "texture_slot.h"

namespace morux {

// The track's mix level: a linear crossfade, weighted by crossfade / 127,
// between its bus-A level volume * (1 - side / 127) and its bus-B level
// volume * side / 127. All three are 0 to 127.
float mixLevel(int volume, int side, int crossfade);

enum class Bus { A, B };

// The track's level on one bus alone, as the switcher's previews show it.
float busLevel(int volume, int side, Bus bus);

class Track {
public:
    static constexpr int kPreviewFrames = 2;

    explicit Track(int index);
    Track(const Track &) = delete;
    Track &operator=(const Track &) = delete;

    void setTables(TextureSlot *textureSlots, moruEffect *effectSlots);
    // The layer that draws modes other than alpha over (shared by the
    // tracks, not owned); without one every mode draws as alpha over.
    void setBlendLayer(BlendLayer *layer) { blendLayer_ = layer; }
    void setColours(const float selected[3], const float normal[3]);

    int index() const { return index_; }
    int volume() const { return volume_; }
    void setVolume(int v) { volume_ = static_cast<uint8_t>(v); }
    int side() const { return side_; }
    void setSide(int s) { side_ = static_cast<uint8_t>(s); }
    int crossfade() const { return crossfade_; }
    void setCrossfade(int c) { crossfade_ = static_cast<uint8_t>(c); }
    int textureIndex() const { return textureIndex_; }
    // Shows slot (0 to 127) and keeps it refreshing for the next previews.
    void setTexture(int slot);
    int effectIndex() const { return effectIndex_; }
    void setEffect(int slot);
    BlendMode blendMode() const { return blendMode_; }
    void setBlendMode(BlendMode mode) { blendMode_ = mode; }
    // The volume a beat-locked fade is heading for (0..127), or kNoFade; the
    // control surface marks it on the track's volume slider.
    static constexpr int kNoFade = -1;
    int fadeTarget() const { return fadeTarget_; }
    void setFadeTarget(int target) { fadeTarget_ = target; }
    bool selected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }
    int previewFrames() const { return previewFrames_; }
    bool simPending() const { return simPending_; }

    ChanData &context() { return context_; }
    // Adds one event to this frame's msg; false when it already holds 1024.
    bool appendEvent(int32_t message);
    void clearEvents() { context_.msglen = 0; }

    // Copies every texture slot's rectangle into tdata (start-up).
    void loadTextureRects();
    // Rewrites one tdata entry's rectangle (the feedback slot while it runs).
    void setTextureRect(int slot, const MoruTexRect &rect);

    // Marks the track's texture slot dirty while the track is audible or its
    // previews still refresh.
    void touchTexture();
    // The track draws its texture this frame: it is audible or previewed.
    bool showsTexture() const;
    // The per-frame pass: touch, bind, mix level, then sim and draw when
    // audible, in the track's blend mode; the host's blend state
    // (applyHostBlendState) is set before the draw and put back after it.
    void run();
    void resetEffect();
    // The track's layer into the current viewport at level (0 to 1) instead
    // of its mix level, as a preview shows it: binds its texture, simulates
    // first when the main pass did not this frame (the track was silent),
    // draws in the host blend state (not the track's blend mode); the main
    // pass's level is put back. Nothing is drawn at level 0.
    void drawLayerAt(float level);
    // A preview of the track was drawn: counts down the frames a silent
    // track keeps refreshing its texture after a change.
    void notePreviewDrawn();
    // What the previews show: the texture, and the colour for the track's
    // selection (set by the control surface from its colour file).
    const TextureSlot &shownTexture() const { return texture(); }
    const float *previewColour() const { return selected_ ? selectedColour_ : normalColour_; }

    const char *effectName() const;
    const char *textureName() const;
    // Label 0 shows the effect's name, label 1 the texture's.
    TextPanel &label(int i) { return labels_[i]; }

private:
    moruEffect &effect() const { return effectSlots_[effectIndex_]; }
    TextureSlot &texture() const { return textureSlots_[textureIndex_]; }
    void drawInBlendMode();

    int index_;
    uint8_t volume_ = 0;
    uint8_t side_ = 0;
    uint8_t crossfade_ = 0;
    float selectedColour_[3] = {0.2f, 0.6f, 0.2f};
    float normalColour_[3] = {0.2f, 0.2f, 0.3f};
    bool selected_ = false;
    BlendMode blendMode_ = BlendMode::AlphaOver;
    BlendLayer *blendLayer_ = nullptr;
    int fadeTarget_ = kNoFade;
    int textureIndex_ = 0;
    int effectIndex_ = 0;
    moruEffect *effectSlots_ = nullptr;
    TextureSlot *textureSlots_ = nullptr;
    bool simPending_ = true;
    int previewFrames_ = kPreviewFrames;
    ChanData context_{};
    std::array<int32_t, MORU_MAX_EVENTS> events_{};
    std::array<MoruTexRect, MORU_TDATA_ENTRIES> textureRects_{};
    TextPanel labels_[2]{{12, 1}, {12, 1}};
};

}  // namespace morux

// A frei0r plug-in played as a morux effect: one plug-in instance per track
// channel, made at the first frame the channel plays it and made again when
// the working size (the viewport, capped) changes.
//
// Each frame (sim): the channel's controllers 102..117 set the parameters,
// then the parameters mapped to the beat phase take it (frei0r_phase.h);
// the track's picture reaches the plug-in (a filter) straight from the
// texture slot's CPU pixels (stills and movies), or, for a slot without them
// (the feedback texture), from an asynchronous read-back into a pixel buffer
// issued the frame before; f0r_update runs with the engine clock's seconds;
// the result goes into the channel's texture in place. draw puts that
// texture over the whole viewport with the track's mix level as alpha (the
// plug-in's own alpha is not used) and may be called again for previews.
// Once a channel's instance exists, a frame allocates nothing.
#pragma once

#include <GL/gl.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "effect_kind.h"
#include "frei0r_params.h"
#include "frei0r_picture.h"
#include "frei0r_plugin.h"

namespace morux::frei0r {

class Frei0rEffect : public Effect {
public:
    // Use makeEffect, which reads the defaults.
    Frei0rEffect(std::unique_ptr<Plugin> plugin, const EffectHostView &host, const std::string &name);
    ~Frei0rEffect() override;

    void init() override {}
    void reset(ChanData *context) override;
    void finish(ChanData *) override {}
    void sim(ChanData *context) override;
    void draw(ChanData *context) override;
    int getNumParams() override { return layout_.controllerCount; }
    char *getParamName(int k) override;
    unsigned char getParamVal(int chan, int k) override;

    const Plugin &plugin() const { return *plugin_; }
    const ParamLayout &layout() const { return layout_; }
    const ParamDefaults &defaults() const { return defaults_; }
    // Channel state for tests: the instance's size (0 x 0 before its first
    // frame), its last output (top row first) and its texture.
    WorkingSize workingSize(int chan) const;
    const uint32_t *output(int chan) const;
    GLuint texture(int chan) const;
    const ChannelParams &params(int chan) const { return *channels_[static_cast<size_t>(chan & 15)].params; }
    // Parameters that take the engine's beat phase each frame (frei0r_phase.h).
    void setPhaseParams(const std::vector<int> &params) { phaseParams_ = params; }
    const std::vector<int> &phaseParams() const { return phaseParams_; }

private:
    friend std::unique_ptr<Frei0rEffect> makeEffect(std::unique_ptr<Plugin>, const EffectHostView &,
                                                    const std::string &, std::string &);
    struct Channel {
        std::unique_ptr<ChannelParams> params;
        f0r_instance_t instance = nullptr;
        WorkingSize size;
        std::vector<uint32_t> input;
        std::vector<uint32_t> output;
        GLuint texture = 0;
        GLuint readBack = 0;       // pixel buffer of the feedback read-back
        size_t readBackBytes = 0;  // its size
        bool readBackPending = false;
        SourcePicture readBackRect;  // what the pending read-back holds
    };

    bool prepare(Channel &channel, WorkingSize size);
    const uint32_t *inputFor(Channel &channel, const ChanData &context);
    const uint32_t *readBackInput(Channel &channel, const TextureSlot &slot, const MoruTexRect &rect);
    void releaseChannel(Channel &channel);

    std::unique_ptr<Plugin> plugin_;
    EffectHostView host_;
    std::string name_;
    ParamLayout layout_;
    ParamDefaults defaults_;
    std::array<Channel, 16> channels_;
    std::vector<int> phaseParams_;
    bool constructFailed_ = false;
};

// The quad from (-1, -1) to (1, 1) showing the bound texture, whose first row
// is the picture's top (frei0r's row order).
void drawTopRowFirstQuad();

// Reads the plug-in's defaults from one instance made at the scan; null (with
// why) when f0r_construct answers null. The plug-in's own export and version
// checks are Plugin::open's.
std::unique_ptr<Frei0rEffect> makeEffect(std::unique_ptr<Plugin> plugin, const EffectHostView &host,
                                         const std::string &name, std::string &why);

}  // namespace morux::frei0r

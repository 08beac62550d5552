// One ISF file as a morux effect. The file is read, checked, compiled and
// linked when it loads (the bank scan); its imported images are decoded then
// too. Each of the 16 channels gets its buffers (a texture pair and
// framebuffers per pass target, re-created only when a size changes) the
// first time it is used, and renders without allocating afterwards.
//
// Frames: a shader with persistent buffers renders all its passes in sim
// (once per frame) into textures, and draw puts the result on the view with
// the mix level as alpha, so previews that call draw again do not advance
// it. A shader without persistent buffers has no state to advance: draw
// renders its passes and the last one straight into the view.
//
// Every GL state the effect changes (program, framebuffer bindings,
// viewport, texture units and bindings, blending, enables, client arrays) is
// put back before it returns, so the fixed-function effects are unaffected.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "effect_kind.h"
#include "isf_controls.h"
#include "isf_document.h"
#include "isf_program.h"

namespace morux_isf {

class IsfEffect : public morux::Effect {
public:
    static constexpr int kChannels = 16;
    // Scan-time size at which pass size expressions are checked.
    static constexpr int kCheckWidth = 1920;
    static constexpr int kCheckHeight = 1080;

    // Reads fsPath (and the .vs beside it, when there is one); null with
    // error naming the file when it is refused. The GL context must be current.
    static std::unique_ptr<IsfEffect> load(const std::string &fsPath, const morux::EffectHostView &host,
                                           std::string &error);
    ~IsfEffect() override;

    void init() override {}
    void reset(ChanData *context) override;
    void finish(ChanData *) override {}
    void sim(ChanData *context) override;
    void draw(ChanData *context) override;
    int getNumParams() override { return controls_->count(); }
    char *getParamName(int k) override;
    unsigned char getParamVal(int chan, int k) override;

    const IsfDocument &document() const { return doc_; }
    const ControlMap &controls() const { return *controls_; }
    // The texture of buffer `name` on a channel (the side last rendered), 0
    // when there is none yet; for the tests.
    GLuint bufferTexture(int chan, const std::string &name) const;

private:
    struct Buffer {
        std::array<GLuint, 2> textures{};
        std::array<GLuint, 2> framebuffers{};
        int front = 0;
        int width = 0;
        int height = 0;
        bool floatFormat = false;
        void ensure(int w, int h, bool asFloat);
        void release();
    };
    struct Channel {
        bool created = false;
        InputValues values;
        std::vector<double> variables;  // WIDTH, HEIGHT, then every input
        std::vector<Buffer> buffers;     // per pass target, then per idle buffer
        Buffer output;                   // the last pass when it has no target
        int frameIndex = -1;
        float timeDelta = 0.0f;
        std::array<float, 4> date{};
        int width = 0;   // the view's size at the last sim
        int height = 0;
    };
    enum class Source { TrackPicture, Feedback, Silence, SilenceFft, Target, Imported };
    struct ImageSource {
        Source kind;
        int index;  // buffer or imported image
    };

    IsfEffect() = default;
    bool prepare(const std::string &fsPath, std::string &error);
    Channel &channel(int chan);
    void renderPasses(Channel &ch, const ChanData &cd, bool intoView, float alpha);
    void setUniforms(const Channel &ch, const ChanData &cd, int pass, int width, int height, int outputWidth,
                     int outputHeight, float alpha);
    void bindImages(const Channel &ch, const ChanData &cd, int outputWidth, int outputHeight);
    Buffer *finalBuffer(Channel &ch);

    IsfDocument doc_;
    std::unique_ptr<ControlMap> controls_;
    InputValues defaults_;
    IsfProgram program_;
    morux::EffectHostView host_;
    std::vector<ImageSource> imageSources_;
    std::vector<int> passBuffer_;  // per pass: its target's buffer index, -1 for none
    std::vector<GLuint> imported_;
    std::vector<std::array<int, 2>> importedSizes_;
    GLuint silence_ = 0;
    GLuint silenceFft_ = 0;
    bool stateful_ = false;
    std::array<Channel, kChannels> channels_;
};

}  // namespace morux_isf

// Effect kinds: one interface between the effect slots and the ways an effect
// can be made (native plug-in libraries, frei0r plug-ins, ISF shaders).
//
// The effect bank scan lists every file of a sub-bank in byte order of the
// names and offers each to the registered kinds in registration order; the
// first kind that claims a file names the effects it holds (usually one; a
// list file may name several). Each candidate is then loaded by that kind into
// the next free slot; a candidate whose load fails leaves the slot to the next
// one. Slots, tracks, the control panel and reset only ever see `Effect`.
//
// Threads: every call comes from the main thread (the GLUT thread), with the
// window's GL context current during load, sim and draw.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console_sink.h"
#include "moruChanData.h"

namespace morux {

class TextureSlot;

// One loaded effect, of any kind: the eight calls of the native plug-in
// interface (include/moruChanData.h states their contract, which every kind
// keeps: draw does not advance state, leaves the matrix stacks as found, and
// draws with the track's mixVolume as alpha).
class Effect {
public:
    virtual ~Effect() = default;
    virtual void init() = 0;
    virtual void reset(ChanData *context) = 0;
    virtual void finish(ChanData *context) = 0;
    virtual void sim(ChanData *context) = 0;
    virtual void draw(ChanData *context) = 0;
    virtual int getNumParams() = 0;
    virtual char *getParamName(int k) = 0;
    virtual unsigned char getParamVal(int chan, int k) = 0;
};

// One effect a claimed file offers: the slot's name and what the kind needs
// to load it (a path, or a plug-in named by a list file).
struct EffectCandidate {
    std::string name;
    std::string path;
    // What a kind's list file gives on the candidate's line beyond its name
    // (frei0r: "phase=PARAM"); empty otherwise.
    std::string options{};
};

// What the host lends effect kinds that need more than ChanData: the texture
// slots (a track's picture on the CPU, when the slot has it, or its GL
// texture; slot 0 is the feedback texture when the screen source is there).
// Not owned; valid for the engine's life.
struct EffectHostView {
    TextureSlot *textureSlots = nullptr;
    int textureSlotCount = 0;
};

class EffectKind {
public:
    virtual ~EffectKind() = default;
    // Short name for messages: "native", "frei0r", "isf".
    virtual const char *name() const = 0;
    // The host's view, given when the kind is added to the bank and again
    // whenever the bank's view changes (before any load that needs it).
    virtual void setHostView(const EffectHostView &view) { (void)view; }
    // When file (a name inside folder) is of this kind, appends the effects
    // it offers to out and answers true; otherwise leaves out alone.
    virtual bool claim(const std::string &folder, const std::string &file,
                       std::vector<EffectCandidate> &out) const = 0;
    // Loads one candidate this kind claimed. Null when it is refused; the
    // kind has then said why, naming the file (stderr or console).
    virtual std::unique_ptr<Effect> load(const EffectCandidate &candidate, const ConsoleSink &console) = 0;
};

}  // namespace morux

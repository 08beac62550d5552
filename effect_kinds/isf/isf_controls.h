// How an ISF file's inputs meet the track's controllers: every input other
// than image and audio takes controllers 102..117 in declaration order
// (point2D two, color four), and a few inputs are fed by the clock instead.
// GL-free; the per-channel values live in InputValues.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "isf_document.h"

namespace morux_isf {

constexpr int kFirstController = 102;
constexpr int kControllerCount = 16;

// Float inputs with these names follow the engine's clock and take no
// controller: beatPhase (0..1 through each beat), cyclePhase (0..1 through
// the tempo cycle of beatPeriod beats) and bpm.
enum class ClockFeed { None, BeatPhase, CyclePhase, Bpm };
ClockFeed clockFeedOf(const IsfInput &input);

// One controller: which input and which component of it.
struct ControlSlot {
    int input;
    int component;
};

class ControlMap {
public:
    explicit ControlMap(const IsfDocument &doc);
    int count() const { return static_cast<int>(slots_.size()); }
    const ControlSlot &slot(int k) const { return slots_[static_cast<size_t>(k)]; }
    // The control panel's label of parameter k ("Centre x" for point2D).
    const char *label(int k) const;
    // Inputs that wanted a controller beyond the sixteenth keep their DEFAULT.
    int unmappedInputs() const { return unmapped_; }

private:
    std::vector<ControlSlot> slots_;
    std::vector<std::array<char, 64>> labels_;
    int unmapped_ = 0;
};

// The current value of every input of one channel, sized once.
struct InputValues {
    struct Value {
        std::array<float, 4> v{};
        // point2D moved by a controller without MIN/MAX: v is a fraction of
        // RENDERSIZE, scaled when the uniforms are set.
        std::array<bool, 2> ofRenderSize{};
        bool eventPending = false;
    };
    std::vector<Value> values;
    std::array<unsigned char, kControllerCount> raw{};
};

// Every input back to its DEFAULT, the raw controller values to match.
void resetInputValues(const IsfDocument &doc, const ControlMap &map, InputValues &values);
// Controller number `controller` took `value` (0..127); others are ignored.
void applyController(const IsfDocument &doc, const ControlMap &map, InputValues &values, int controller, int value);
// Clock-fed inputs from the engine's clock.
void applyClock(const IsfDocument &doc, InputValues &values, float time, float bpm, float beatPeriod);
// An event is true for the one frame after its rise.
void clearEvents(InputValues &values);
// The number size expressions see for an input: its first component.
double expressionValue(const InputValues::Value &value);

}  // namespace morux_isf

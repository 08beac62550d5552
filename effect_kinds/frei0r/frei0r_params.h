// How a frei0r plug-in's parameters meet morux's sixteen parameter
// controllers (102 to 117), and one channel's parameter values. No GL here.
//
// Parameters take controllers in their order: a double or a bool one, a
// colour three (red, green, blue), a position two (x, y); a string none (it
// keeps its default). A parameter whose controllers do not all fit in the
// sixteen keeps its default, and so do all after it.
//   double    value / 127
//   bool      1 when value >= 64, else 0
//   colour    each component value / 127
//   position  each coordinate value / 127 (0 to 1 across the picture)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frei0r_plugin.h"
#include "moruControllers.h"

namespace morux::frei0r {

constexpr int kControllers = MORU_PARAM_COUNT;
// Room for a name on the control panel (its label is name, spaces, value).
constexpr int kNameColumns = 12;

// One controller's place: parameter `param`, component 0..2 of a colour,
// 0..1 of a position, 0 otherwise.
struct ControllerBinding {
    int param = 0;
    int type = F0R_PARAM_DOUBLE;
    int component = 0;
};

struct ParamLayout {
    std::array<ControllerBinding, kControllers> bindings{};
    int controllerCount = 0;
    // Names for the panel, cut to kNameColumns; "*" (hidden) past the count.
    std::array<std::array<char, kNameColumns + 1>, kControllers> names{};
    // Parameters that take controllers or are strings (the rest keep their defaults).
    int paramsPlayed = 0;
    // Parameters left at their default because the controllers ran out.
    int paramsLeftOut = 0;
};

ParamLayout layoutParams(const std::vector<ParamInfo> &params);

// One parameter's value in frei0r's own form.
union ParamValue {
    double number;  // bool and double
    f0r_param_color_t colour;
    f0r_param_position_t position;
};

// The controller value 0..127 that shows a frei0r value (out-of-range values clamp).
unsigned char controllerValueOf(const ParamValue &value, const ControllerBinding &binding);
// Sets the binding's component of value from a controller value 0..127.
void applyControllerValue(ParamValue &value, const ControllerBinding &binding, unsigned char controllerValue);

// The plug-in's defaults, read from a fresh instance (strings are not read).
struct ParamDefaults {
    std::vector<ParamValue> values;
    std::array<unsigned char, kControllers> controllerValues{};
};
ParamDefaults readDefaults(const Plugin &plugin, f0r_instance_t instance, const ParamLayout &layout);

// One channel's parameters: the controller values shown on the panel and the
// frei0r values, with the parameters changed since they were last given to
// the instance. Sized at construction; nothing allocates afterwards.
class ChannelParams {
public:
    ChannelParams(const ParamLayout &layout, const ParamDefaults &defaults);

    // Controllers 102..117 among the packed messages (control changes only)
    // set their parameters; a later message overrides an earlier one.
    void decode(const int32_t *msg, int msglen);
    void setController(int k, unsigned char value);
    // A parameter following the beat phase (frei0r_phase.h): a double takes
    // phase, a bool is on below one half; its controller, if it has one,
    // shows the value.
    void setPhase(int param, int type, double phase);
    // Back to the plug-in's defaults; every parameter is given again.
    void reset();
    // Gives the changed parameters to the instance (all of them after markAllChanged).
    void applyTo(const Plugin &plugin, f0r_instance_t instance);
    void markAllChanged();

    unsigned char controllerValue(int k) const { return controllerValues_[static_cast<size_t>(k)]; }
    const ParamValue &value(int param) const { return values_[static_cast<size_t>(param)]; }

private:
    const ParamLayout &layout_;
    const ParamDefaults &defaults_;
    std::array<unsigned char, kControllers> controllerValues_{};
    std::vector<ParamValue> values_;
    std::vector<uint8_t> changed_;
};

}  // namespace morux::frei0r

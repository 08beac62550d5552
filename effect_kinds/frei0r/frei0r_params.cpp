/*
 * Maps a plug-in's parameters onto the parameter controllers and keeps one channel's values.
 * layoutParams() hands out controllers in parameter order and makes the panel names.
 * readDefaults() reads a fresh instance's values and the controller values that show them.
 * ChannelParams starts from those defaults and takes controller messages and beat phases, flagging
 * each parameter it changes. applyTo() then gives only the flagged parameters to the instance and
 * clears their flags.
 */
#include "frei0r_params.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace morux::frei0r {

namespace {

// The number of controllers a parameter of this type takes; 0 means the parameter gets none and is
// never set.
int controllersOf(int type)
{
    switch (type) {
    case F0R_PARAM_BOOL:
    case F0R_PARAM_DOUBLE: return 1;
    case F0R_PARAM_COLOR: return 3;
    case F0R_PARAM_POSITION: return 2;
    default: return 0;  // strings, and types this version does not know
    }
}

const char *suffixOf(int type, int component)
{
    static const char *const colour[] = {" R", " G", " B"};
    static const char *const position[] = {" X", " Y"};
    // component must be 0..2 for a colour and 0..1 for a position, as layoutParams() gives it.
    if (type == F0R_PARAM_COLOR) return colour[component];
    if (type == F0R_PARAM_POSITION) return position[component];
    return "";
}

// The name cut so that its suffix still shows: "Colour R" rather than "Colou".
void writeName(std::array<char, kNameColumns + 1> &out, const std::string &name, const char *suffix)
{
    // The name gets kNameColumns less the suffix's length, e.g. 10 for " R", so "Background
    // colour" becomes "Background R".
    const int suffixLength = static_cast<int>(std::char_traits<char>::length(suffix));
    const int room = kNameColumns - suffixLength;
    // %.*s cuts the name to room characters, and snprintf also stops at the array's size, leaving
    // room for the terminating zero.
    std::snprintf(out.data(), out.size(), "%.*s%s", room, name.c_str(), suffix);
    // A leading '*' would hide the parameter on the panel.
    if (out[0] == '*') out[0] = '_';
}

unsigned char toController(double x)
{
    // Out-of-range values clamp to 0..127; 0.5 gives 63.5, which lround makes 64.
    const double clamped = std::clamp(x, 0.0, 1.0);
    return static_cast<unsigned char>(std::lround(clamped * 127.0));
}

}  // namespace

ParamLayout layoutParams(const std::vector<ParamInfo> &params)
{
    ParamLayout layout;
    // Every panel name starts hidden; only the names of bound controllers are written below.
    for (auto &name : layout.names) std::snprintf(name.data(), name.size(), "*");
    int next = 0;
    for (size_t p = 0; p < params.size(); ++p) {
        const int needed = controllersOf(params[p].type);
        // The first parameter that does not fit ends the layout, and it and every later one,
        // strings included, count as left out. For fifteen doubles followed by a colour, 15 + 3 >
        // 16 stops at the colour.
        if (next + needed > kControllers) {
            layout.paramsLeftOut = static_cast<int>(params.size() - p);
            break;
        }
        for (int c = 0; c < needed; ++c, ++next) {
            layout.bindings[static_cast<size_t>(next)] = ControllerBinding{static_cast<int>(p), params[p].type, c};
            writeName(layout.names[static_cast<size_t>(next)], params[p].name, suffixOf(params[p].type, c));
        }
        // This counts strings too, since they fit with zero controllers.
        ++layout.paramsPlayed;
    }
    layout.controllerCount = next;
    return layout;
}

unsigned char controllerValueOf(const ParamValue &value, const ControllerBinding &binding)
{
    switch (binding.type) {
    // A bool shows only 0 or 127.
    case F0R_PARAM_BOOL: return value.number >= 0.5 ? 127 : 0;
    case F0R_PARAM_COLOR: {
        const float rgb[] = {value.colour.r, value.colour.g, value.colour.b};
        return toController(rgb[binding.component]);
    }
    case F0R_PARAM_POSITION: return toController(binding.component == 0 ? value.position.x : value.position.y);
    default: return toController(value.number);
    }
}

void applyControllerValue(ParamValue &value, const ControllerBinding &binding, unsigned char controllerValue)
{
    // Only the low seven bits count; 127 gives 1.0 and 64 gives about 0.504.
    const double x = (controllerValue & 0x7F) / 127.0;
    switch (binding.type) {
    // The threshold of 64 agrees with controllerValueOf() showing an on bool as 127, so a shown
    // value reads back the same.
    case F0R_PARAM_BOOL: value.number = (controllerValue & 0x7F) >= 64 ? 1.0 : 0.0; break;
    case F0R_PARAM_COLOR: {
        float *rgb[] = {&value.colour.r, &value.colour.g, &value.colour.b};
        *rgb[binding.component] = static_cast<float>(x);
        break;
    }
    case F0R_PARAM_POSITION: (binding.component == 0 ? value.position.x : value.position.y) = x; break;
    default: value.number = x; break;
    }
}

ParamDefaults readDefaults(const Plugin &plugin, f0r_instance_t instance, const ParamLayout &layout)
{
    ParamDefaults defaults;
    defaults.values.resize(plugin.params().size());
    for (size_t p = 0; p < plugin.params().size(); ++p) {
        ParamValue &value = defaults.values[p];
        value.position = f0r_param_position_t{0.0, 0.0};  // the largest member: the whole value is set
        // Strings and unknown types are not read and stay zero; getParam fills the value in the
        // parameter's own form.
        if (controllersOf(plugin.params()[p].type) > 0) plugin.getParam(instance, &value, static_cast<int>(p));
    }
    // Controller values are derived from the values just read, so the panel shows the instance's
    // defaults.
    for (int k = 0; k < layout.controllerCount; ++k) {
        const ControllerBinding &b = layout.bindings[static_cast<size_t>(k)];
        defaults.controllerValues[static_cast<size_t>(k)] =
            controllerValueOf(defaults.values[static_cast<size_t>(b.param)], b);
    }
    return defaults;
}

// layout and defaults are held by reference and must outlive this object; values_ starts as a copy
// of the defaults.
ChannelParams::ChannelParams(const ParamLayout &layout, const ParamDefaults &defaults)
    : layout_(layout), defaults_(defaults), values_(defaults.values), changed_(defaults.values.size(), 0)
{
    // Every bound parameter is flagged, so the first applyTo() gives them all.
    reset();
}

void ChannelParams::decode(const int32_t *msg, int msglen)
{
    for (int i = 0; i < msglen; ++i) {
        const uint32_t word = static_cast<uint32_t>(msg[i]);
        // Only control changes pass: the status byte's high nibble is 0xB, on any channel. The
        // controller sits in bits 8..14 and the value in bits 16..22, so 0x004066B0 is controller
        // 102 at 64.
        if ((word & 0xF0u) != 0xB0u) continue;
        const int controller = static_cast<int>((word >> 8) & 0x7Fu);
        // Controllers outside the parameter range are ignored; the index k counts from the first
        // one.
        if (controller < MORU_CC_PARAM_FIRST || controller > MORU_CC_PARAM_LAST) continue;
        setController(controller - MORU_CC_PARAM_FIRST, static_cast<unsigned char>((word >> 16) & 0x7Fu));
    }
}

void ChannelParams::setController(int k, unsigned char value)
{
    // Controllers past the layout's count are bound to nothing and are ignored.
    if (k < 0 || k >= layout_.controllerCount) return;
    const ControllerBinding &b = layout_.bindings[static_cast<size_t>(k)];
    controllerValues_[static_cast<size_t>(k)] = static_cast<unsigned char>(value & 0x7F);
    applyControllerValue(values_[static_cast<size_t>(b.param)], b, value);
    changed_[static_cast<size_t>(b.param)] = 1;
}

void ChannelParams::setPhase(int param, int type, double phase)
{
    if (param < 0 || static_cast<size_t>(param) >= values_.size()) return;
    ParamValue &value = values_[static_cast<size_t>(param)];
    // A bool is on in the first half of the beat, so phase 0.3 gives 1.0 and 0.7 gives 0.0. The
    // type passed in decides this, not the binding.
    value.number = type == F0R_PARAM_BOOL ? (phase < 0.5 ? 1.0 : 0.0) : phase;
    changed_[static_cast<size_t>(param)] = 1;
    // Every controller bound to this parameter shows the new value, so the panel follows the
    // phase.
    for (int k = 0; k < layout_.controllerCount; ++k) {
        const ControllerBinding &b = layout_.bindings[static_cast<size_t>(k)];
        if (b.param == param) controllerValues_[static_cast<size_t>(k)] = controllerValueOf(value, b);
    }
}

void ChannelParams::reset()
{
    controllerValues_ = defaults_.controllerValues;
    // values_ was sized from the same defaults, so the copy fits exactly.
    std::copy(defaults_.values.begin(), defaults_.values.end(), values_.begin());
    markAllChanged();
}

void ChannelParams::markAllChanged()
{
    // Strings are never given: they keep the instance's own default.
    for (int k = 0; k < layout_.controllerCount; ++k) changed_[static_cast<size_t>(layout_.bindings[static_cast<size_t>(k)].param)] = 1;
}

void ChannelParams::applyTo(const Plugin &plugin, f0r_instance_t instance)
{
    for (size_t p = 0; p < changed_.size(); ++p) {
        if (!changed_[p]) continue;
        // The flag is cleared before setting, so each change is given once.
        changed_[p] = 0;
        plugin.setParam(instance, &values_[p], static_cast<int>(p));
    }
}

}  // namespace morux::frei0r

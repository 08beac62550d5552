/*
 * Turns an ISF document's inputs into at most sixteen controller slots and keeps one channel's
 * input values in step with them. ControlMap is built once from the document and lists, for each
 * slot, its input, its component and a label. resetInputValues fills InputValues from each DEFAULT
 * and sets the raw controller bytes to where those defaults sit on 0..127. applyController then
 * maps incoming controller values back onto input values through the same scales. applyClock
 * overwrites the clock-fed Float inputs, and clearEvents ends the event pulses that
 * applyController raised.
 */
#include "isf_controls.h"

#include <cmath>
#include <cstdio>

namespace morux_isf {

namespace {

// Image and audio inputs get their data elsewhere, and clock-fed Floats are set by applyClock, so
// neither takes a slot; every other type does.
bool takesController(const IsfInput &input)
{
    switch (input.type) {
    case InputType::Image:
    case InputType::Audio:
    case InputType::AudioFFT: return false;
    default: return clockFeedOf(input) == ClockFeed::None;
    }
}

int componentCount(const IsfInput &input)
{
    return input.type == InputType::Point2D ? 2 : input.type == InputType::Color ? 4 : 1;
}

float rangeMin(const IsfInput &input, int c) { return input.hasMinimum ? input.minimum[static_cast<size_t>(c)] : 0.0f; }

float rangeMax(const IsfInput &input, int c)
{
    if (input.hasMaximum) return input.maximum[static_cast<size_t>(c)];
    return 1.0f;
}

// Maps 0..1 onto 0..127 by rounding, so 0.5 gives lround(63.5) = 64. Zero, negatives and NaN give
// 0, and anything at or above 1 gives 127.
unsigned char toRaw(float fraction)
{
    if (!(fraction > 0.0f)) return 0;
    if (fraction >= 1.0f) return 127;
    return static_cast<unsigned char>(std::lround(fraction * 127.0f));
}

// The controller value that reset shows for a component's DEFAULT.
unsigned char rawOfDefault(const IsfInput &input, int c)
{
    const float d = input.defaults[static_cast<size_t>(c)];
    switch (input.type) {
    case InputType::Bool: return d != 0.0f ? 127 : 0;
    case InputType::Event: return 0;
    case InputType::Long: {
        // With VALUES, the default sits in the middle of its band, (2i+1)*64/n, so
        // applyController's value*n/128 picks index i back: n = 4 and i = 1 give 48, and 48*4/128
        // = 1. A default not in VALUES shows as 0.
        const int n = static_cast<int>(input.values.size());
        if (n > 0) {
            for (int i = 0; i < n; ++i)
                if (input.values[static_cast<size_t>(i)] == static_cast<int>(d)) return static_cast<unsigned char>((2 * i + 1) * 64 / n);
            return 0;
        }
        if (input.hasMinimum && input.hasMaximum && input.maximum[0] > input.minimum[0])
            return toRaw((d - input.minimum[0]) / (input.maximum[0] - input.minimum[0]));
        return static_cast<unsigned char>(std::fmax(0.0f, std::fmin(127.0f, d)));
    }
    case InputType::Point2D:
        if (!input.hasMinimum || !input.hasMaximum) return 64;  // a fraction of a size not known yet
        [[fallthrough]];
    default: {
        const float lo = rangeMin(input, c), hi = rangeMax(input, c);
        return hi != lo ? toRaw((d - lo) / (hi - lo)) : 0;
    }
    }
}

}  // namespace

ClockFeed clockFeedOf(const IsfInput &input)
{
    if (input.type != InputType::Float) return ClockFeed::None;
    if (input.name == "beatPhase") return ClockFeed::BeatPhase;
    if (input.name == "cyclePhase") return ClockFeed::CyclePhase;
    if (input.name == "bpm") return ClockFeed::Bpm;
    return ClockFeed::None;
}

ControlMap::ControlMap(const IsfDocument &doc)
{
    static const char *const kPointSuffix[] = {" x", " y"};
    static const char *const kColourSuffix[] = {" r", " g", " b", " a"};
    for (size_t i = 0; i < doc.inputs.size(); ++i) {
        const IsfInput &input = doc.inputs[i];
        if (!takesController(input)) continue;
        const int n = componentCount(input);
        // An input that does not fit in the remaining slots is skipped whole, never split, and a
        // later, smaller input may still fit: with 15 slots used, a color is skipped but a
        // following float takes the sixteenth.
        if (count() + n > kControllerCount) {
            ++unmapped_;
            continue;
        }
        for (int c = 0; c < n; ++c) {
            slots_.push_back(ControlSlot{static_cast<int>(i), c});
            std::array<char, 64> text{};
            const char *suffix = input.type == InputType::Point2D ? kPointSuffix[c]
                                 : input.type == InputType::Color ? kColourSuffix[c]
                                                                  : "";
            // At most 58 bytes of the label plus a suffix of at most two characters, so the text
            // always fits its 64-byte array along with the terminator.
            std::snprintf(text.data(), text.size(), "%.*s%s", 58, input.label.c_str(), suffix);
            labels_.push_back(text);
        }
    }
}

const char *ControlMap::label(int k) const { return labels_[static_cast<size_t>(k)].data(); }

void resetInputValues(const IsfDocument &doc, const ControlMap &map, InputValues &values)
{
    values.values.resize(doc.inputs.size());
    for (size_t i = 0; i < doc.inputs.size(); ++i) {
        InputValues::Value &v = values.values[i];
        // Clearing the whole Value also drops ofRenderSize and any event left pending.
        v = InputValues::Value{};
        v.v = doc.inputs[i].defaults;
    }
    values.raw.fill(0);
    for (int k = 0; k < map.count(); ++k) {
        const ControlSlot &s = map.slot(k);
        values.raw[static_cast<size_t>(k)] = rawOfDefault(doc.inputs[static_cast<size_t>(s.input)], s.component);
    }
}

void applyController(const IsfDocument &doc, const ControlMap &map, InputValues &values, int controller, int value)
{
    const int k = controller - kFirstController;
    if (k < 0 || k >= map.count()) return;
    value = value < 0 ? 0 : value > 127 ? 127 : value;
    // The previous raw value is kept so that an event fires only when the value rises across 64,
    // not on every value at or above it.
    const unsigned char before = values.raw[static_cast<size_t>(k)];
    values.raw[static_cast<size_t>(k)] = static_cast<unsigned char>(value);
    const ControlSlot &s = map.slot(k);
    const IsfInput &input = doc.inputs[static_cast<size_t>(s.input)];
    InputValues::Value &v = values.values[static_cast<size_t>(s.input)];
    float &out = v.v[static_cast<size_t>(s.component)];
    const float fraction = static_cast<float>(value) / 127.0f;
    switch (input.type) {
    case InputType::Event:
        if (before < 64 && value >= 64) v.eventPending = true;
        break;
    case InputType::Bool: out = value >= 64 ? 1.0f : 0.0f; break;
    case InputType::Long: {
        // Without VALUES but with both MIN and MAX, the result is rounded to a whole number: MIN
        // 0, MAX 10 and value 64 give round(5.04) = 5. With neither, the controller value itself
        // is used.
        const int n = static_cast<int>(input.values.size());
        // Each of the n values gets an equal band of 0..127: with n = 3, values 0..42 pick the
        // first, 43..85 the second and 86..127 the third.
        if (n > 0)
            out = static_cast<float>(input.values[static_cast<size_t>(value * n / 128)]);
        else if (input.hasMinimum && input.hasMaximum)
            out = std::round(input.minimum[0] + fraction * (input.maximum[0] - input.minimum[0]));
        else
            out = static_cast<float>(value);
        break;
    }
    case InputType::Point2D:
        if (!input.hasMinimum || !input.hasMaximum) {
            // Without both bounds, the point is stored as a 0..1 fraction and marked; the mark
            // stays until the next reset.
            out = fraction;
            v.ofRenderSize[static_cast<size_t>(s.component)] = true;
            break;
        }
        [[fallthrough]];
    default: {
        const float lo = rangeMin(input, s.component), hi = rangeMax(input, s.component);
        out = lo + fraction * (hi - lo);
        break;
    }
    }
}

void applyClock(const IsfDocument &doc, InputValues &values, float time, float bpm, float beatPeriod)
{
    // Seconds per beat, so 120 bpm gives 0.5. It is zero when the tempo or time is unusable, which
    // sends both phases to 0 below.
    const double beat = bpm > 0.0f && std::isfinite(bpm) && std::isfinite(time) ? 60.0 / bpm : 0.0;
    for (size_t i = 0; i < doc.inputs.size(); ++i) {
        const ClockFeed feed = clockFeedOf(doc.inputs[i]);
        if (feed == ClockFeed::None) continue;
        float &out = values.values[i].v[0];
        if (feed == ClockFeed::Bpm) {
            out = bpm;
            continue;
        }
        // A cycle lasts beatPeriod beats: at 120 bpm with beatPeriod 4 it is 2 seconds, so time
        // 1.3 gives cyclePhase 0.65 and beatPhase 0.6.
        const double length = feed == ClockFeed::BeatPhase ? beat : beat * beatPeriod;
        const double phase = length > 0.0 ? std::fmod(static_cast<double>(time), length) / length : 0.0;
        // fmod keeps the sign of time, so a negative time gives a negative phase, which, like NaN,
        // ends as 0.
        out = phase >= 0.0 && phase < 1.0 ? static_cast<float>(phase) : 0.0f;
    }
}

void clearEvents(InputValues &values)
{
    for (InputValues::Value &v : values.values) v.eventPending = false;
}

double expressionValue(const InputValues::Value &value)
{
    // Controllers never change an event's v, so while no pulse is pending, an expression sees the
    // first component of its DEFAULT.
    return value.eventPending ? 1.0 : static_cast<double>(value.v[0]);
}

}  // namespace morux_isf

// What an effect library writes on top of the frame: its row (names, values,
// controllers, projection, state set-up), its tail and its hooks. The frame
// defines the eight exports once and calls the hooks.
//
//   struct Flicker : morux_effect::EffectBase<FlickerTail> {
//       static constexpr morux_effect::EffectRow row = {...};
//       static void simulate(Record &r, const ChanData &cd);
//       static void drawGeometry(const Record &r, const ChanData &cd);
//   };
//   MORUX_EFFECT(Flicker)
#pragma once

#include <cstdint>

#include "control_decoding.h"
#include "moruChanData.h"
#include "param_block.h"
#include "ring_tables.h"
#include "value_conventions.h"

namespace morux_effect {

struct NamedParam {
    uint8_t index;
    const char *name;
};

using ParamValues = unsigned char[kParamCount];

struct Projection {
    enum Kind : uint8_t { Ortho, Frustum };
    Kind kind;
    // Single-precision bounds, widened to double for GL.
    float left, right, bottom, top, nearZ, farZ;
};

// The GL state a draw sets before its geometry.
enum class StateSetup : uint8_t {
    None,      // uses what the engine and the previous track left
    Full,      // setEffectState: no lighting, culling or depth; texture, alpha test, blending
    DepthOff,  // the first four calls of setEffectState only
};

// The effect's row of the table of members.
struct EffectRow {
    int32_t numParams;
    const char *fillerName;
    unsigned char initialValues[kParamCount];
    Table<NamedParam> names;
    Table<ControllerRoute> controllers;
    Projection projection;
    StateSetup state;
    bool ringTables;  // init builds sineTable, cosineTable and ringTable first
};

// Hooks an effect leaves out do nothing.
template <typename TailT>
struct EffectBase {
    using Tail = TailT;
    using Record = ParamBlock<TailT>;
    // Once, before the records: the effect's own statics.
    static void initStatics() {}
    // Per channel after the head is filled: tail defaults and buffers.
    static void initRecord(Record &) {}
    // The channel's defaults; the frame itself touches nothing on reset.
    static void resetRecord(Record &) {}
    // A routed control change just stored ParamVal[index].
    static void controlArrived(Record &, int) {}
    // One frame of the channel's state, after the decoding.
    static void simulate(Record &, const ChanData &) {}
    // false: draw makes no GL call at all for this frame.
    static bool drawsAnything() { return true; }
    // Applied to the identity of GL_MODELVIEW and of GL_TEXTURE; the texture
    // transform also sees the context for the picture rectangle.
    static void modelTransform(const Record &) {}
    static void textureTransform(const Record &, const ChanData &) {}
    // After the state set-up and glColor4f(1, 1, 1, mixVolume).
    static void drawGeometry(const Record &, const ChanData &) {}
};

// The effect as the frame sees it: its row and its hooks on the plain head.
struct EffectHooks {
    const EffectRow *row;
    int recordBytes;
    ParamBlockHead *(*allocateRecord)();
    void (*initStatics)();
    void (*initRecord)(ParamBlockHead &);
    void (*resetRecord)(ParamBlockHead &);
    ControlArrived controlArrived;
    void (*simulate)(ParamBlockHead &, const ChanData &);
    bool (*drawsAnything)();
    void (*modelTransform)(const ParamBlockHead &);
    void (*textureTransform)(const ParamBlockHead &, const ChanData &);
    void (*drawGeometry)(const ParamBlockHead &, const ChanData &);
};

template <typename Effect>
typename Effect::Record &recordOf(ParamBlockHead &head)
{
    return reinterpret_cast<typename Effect::Record &>(head);
}

template <typename Effect>
const typename Effect::Record &recordOf(const ParamBlockHead &head)
{
    return reinterpret_cast<const typename Effect::Record &>(head);
}

template <typename Effect>
constexpr EffectHooks hooksOf()
{
    using Record = typename Effect::Record;
    static_assert(hasFrameLayout<typename Effect::Tail>(), "record must be the head followed by the tail");
    return EffectHooks{
        &Effect::row,
        static_cast<int>(sizeof(Record)),
        []() { return &(new Record())->head; },
        &Effect::initStatics,
        [](ParamBlockHead &h) { Effect::initRecord(recordOf<Effect>(h)); },
        [](ParamBlockHead &h) { Effect::resetRecord(recordOf<Effect>(h)); },
        [](ParamBlockHead &h, int index) { Effect::controlArrived(recordOf<Effect>(h), index); },
        [](ParamBlockHead &h, const ChanData &cd) { Effect::simulate(recordOf<Effect>(h), cd); },
        &Effect::drawsAnything,
        [](const ParamBlockHead &h) { Effect::modelTransform(recordOf<Effect>(h)); },
        [](const ParamBlockHead &h, const ChanData &cd) { Effect::textureTransform(recordOf<Effect>(h), cd); },
        [](const ParamBlockHead &h, const ChanData &cd) { Effect::drawGeometry(recordOf<Effect>(h), cd); },
    };
}

// Defined by each effect library with MORUX_EFFECT.
extern const EffectHooks effectHooks;

// All sixteen value bytes back to the row's initial values.
inline void restoreInitialValues(ParamBlockHead &head, const EffectRow &row)
{
    for (int k = 0; k < kParamCount; ++k)
        head.ParamVal[k] = row.initialValues[k];
}

// The rectangle of the texture slot the track shows.
inline const MoruTexRect &pictureRect(const ChanData &cd)
{
    return cd.tdata[cd.texid];
}

// Saves the three matrix stacks and sets the projection and the two transforms
// of the effect's hooks; the matrix mode in force on entry stays.
void preMatrix(const EffectHooks &hooks, const ParamBlockHead &record, const ChanData &cd);
// Restores the three matrix stacks; the matrix mode in force on entry stays.
void postMatrix();
void setEffectState(StateSetup state);
// One GL_QUADS quad in the plane z = 0 from (-halfWidth, -halfHeight) to
// (halfWidth, halfHeight), counter-clockwise from the lower left, with the
// picture rectangle's corners as texture coordinates.
void drawPictureQuad(const MoruTexRect &rect, float halfWidth, float halfHeight);
// Texture zoom about the centre (0.5, 0.5): shift there, scale, shift back.
void scaleAboutCentre(float scaleS, float scaleT);

}  // namespace morux_effect

#define MORUX_EFFECT(Effect) \
    const morux_effect::EffectHooks morux_effect::effectHooks = morux_effect::hooksOf<Effect>();

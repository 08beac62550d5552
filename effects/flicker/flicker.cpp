// flicker: the track's picture on one quad that swells with the tempo, from
// nothing at the start of each cycle to the value's share of the view.
#include <GL/gl.h>

#include "effect_frame.h"

namespace {

using namespace morux_effect;

struct FlickerTail {
    float speedX;  // fraction of "Blink Speed X"
    float speedY;
    float scaleX;  // tempo phase x speedX
    float scaleY;
    float unused[6];
};

constexpr NamedParam kNames[] = {{0, "Blink Speed X"}, {1, "Blink Speed Y"}};
constexpr ControllerRoute kControllers[] = {paramRoute(0, RecordTarget::ChanId), paramRoute(1, RecordTarget::ChanId)};
constexpr int kBeatsPerCycle = 1;

struct Flicker : EffectBase<FlickerTail> {
    static constexpr EffectRow row = {
        16,
        "*parameter name",
        {127, 127},
        kNames,
        kControllers,
        {Projection::Frustum, -1.3f, 1.3f, -1.0f, 1.0f, 1.0f, 10.0f},
        StateSetup::Full,
        false,
    };

    static void initRecord(Record &r) { resetScales(r); }

    static void resetRecord(Record &r)
    {
        r.head.ParamVal[0] = 127;
        r.head.ParamVal[1] = 127;
        resetScales(r);
    }

    static void simulate(Record &r, const ChanData &cd)
    {
        r.tail.speedX = fraction(r.head.ParamVal[0]);
        r.tail.speedY = fraction(r.head.ParamVal[1]);
        const float phase = tempoPhase(cd.time, cd.bpm, cd.beatPeriod, kBeatsPerCycle);
        r.tail.scaleX = phase * r.tail.speedX;
        r.tail.scaleY = phase * r.tail.speedY;
    }

    static void modelTransform(const Record &r)
    {
        glTranslatef(0.0f, 0.0f, -2.0f);
        glScalef(2.0f * r.tail.scaleX, 2.0f * r.tail.scaleY, 1.0f);
    }

    static void drawGeometry(const Record &, const ChanData &cd) { drawPictureQuad(pictureRect(cd), 1.3f, 1.0f); }

private:
    static void resetScales(Record &r)
    {
        r.tail.scaleX = 1.0f;
        r.tail.scaleY = 1.0f;
    }
};

static_assert(sizeof(Flicker::Record) == 1660, "flicker's record is 1660 bytes");

}  // namespace

MORUX_EFFECT(Flicker)

// reelplay: plain playback, the track's picture on one quad that fills the
// viewport, zoomed about the texture's centre by two scales.
#include "effect_frame.h"
#include "reelplay_tail.h"

namespace {

using namespace morux_effect;

constexpr NamedParam kNames[] = {{0, "TexScale X"}, {1, "TexScale Y"}, {2, "TexRot    "}};
constexpr ControllerRoute kControllers[] = {paramRoute(0, RecordTarget::MessageChannel),
                                            paramRoute(1, RecordTarget::MessageChannel)};

struct Reelplay : EffectBase<reelplay::ReelplayTail> {
    static constexpr EffectRow row = {
        3,
        "*parameter name",
        {63, 63, 63},
        kNames,
        kControllers,
        {Projection::Ortho, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f},
        StateSetup::Full,
        false,
    };

    static void initRecord(Record &r)
    {
        r.tail.texScaleX = 1.0f;
        r.tail.texScaleY = 1.0f;
    }

    // The values only: the scales keep the last zoom until a new value arrives.
    static void resetRecord(Record &r) { restoreInitialValues(r.head, row); }

    static void controlArrived(Record &r, int index)
    {
        const float s = scale(r.head.ParamVal[index]);
        if (index == 0)
            r.tail.texScaleX = s;
        else
            r.tail.texScaleY = s;
    }

    static void textureTransform(const Record &r, const ChanData &)
    {
        scaleAboutCentre(r.tail.texScaleX, r.tail.texScaleY);
    }

    static void drawGeometry(const Record &, const ChanData &cd) { drawPictureQuad(pictureRect(cd), 1.0f, 1.0f); }
};

static_assert(sizeof(Reelplay::Record) == sizeof(reelplay::Record), "one record layout");

}  // namespace

MORUX_EFFECT(Reelplay)

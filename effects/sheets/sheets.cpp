// sheets: the track's picture on a ceiling and a floor that run from the
// viewer to the horizon, scrolling, with the view rolling about its axis.
#include <GL/gl.h>

#include "effect_frame.h"
#include "sheets_channel.h"

namespace {

using namespace morux_effect;
using sheets::Record;

constexpr NamedParam kNames[] = {{0, "Speed X"}, {1, "Speed Y"}, {2, "Rotation"}, {3, "Distance"}};
constexpr ControllerRoute kControllers[] = {paramRoute(0, RecordTarget::ChanId),
                                            paramRoute(1, RecordTarget::ChanId),
                                            paramRoute(2, RecordTarget::ChanId),
                                            paramRoute(3, RecordTarget::ChanId)};

// Shared by all channels: every sim rewrites them for its channel, and the
// draws that follow use them (a draw without its own sim shows the distance
// and rectangle of the channel simulated last).
sheets::SheetArrays sharedSheets;

struct Sheets : EffectBase<sheets::SheetsTail> {
    static constexpr EffectRow row = {
        16,
        "*Not Available",
        {63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63},
        kNames,
        kControllers,
        {Projection::Frustum, -1.3f, 1.3f, -1.0f, 1.0f, 1.0f, 100.0f},
        StateSetup::Full,
        false,
    };

    static void initRecord(Record &r) { sheets::resetTail(r.tail); }

    static void resetRecord(Record &r)
    {
        restoreInitialValues(r.head, row);
        sheets::resetTail(r.tail);
    }

    static void simulate(Record &r, const ChanData &cd)
    {
        sheets::advance(r, cd.frameTime);
        sheets::buildSheets(r.tail.distance, pictureRect(cd), sharedSheets);
    }

    static void modelTransform(const Record &r) { glRotatef(r.tail.roll, 0.0f, 0.0f, 1.0f); }

    static void textureTransform(const Record &r, const ChanData &) { glTranslatef(r.tail.offsetS, r.tail.offsetT, 0.0f); }

    static void drawGeometry(const Record &, const ChanData &)
    {
        for (int sheet = 0; sheet < 2; ++sheet) {
            glBegin(GL_QUADS);
            for (int i = 4 * sheet; i < 4 * sheet + 4; ++i) {
                glTexCoord2fv(sharedSheets.texCoords[i]);
                glVertex3fv(sharedSheets.vertices[i]);
            }
            glEnd();
        }
    }
};

}  // namespace

MORUX_EFFECT(Sheets)

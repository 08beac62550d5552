// room: the viewer inside a large cube whose six inner walls show the track's
// picture; the cube turns and stretches along its three axes.
#include <GL/gl.h>

#include "effect_frame.h"
#include "room_channel.h"

namespace {

using namespace morux_effect;
using room::Record;

// Slots 0 to 2 feed advance's turning rates and slots 3 to 5 its scales.
constexpr NamedParam kNames[] = {{0, "Rotation X"}, {1, "Rotation Y"}, {2, "Rotation Z"},
                                 {3, "Scale X"},    {4, "Scale Y"},    {5, "Scale Z"}};
// One route per named slot, in the same order as kNames.
constexpr ControllerRoute kControllers[] = {
    paramRoute(0, RecordTarget::ChanId), paramRoute(1, RecordTarget::ChanId), paramRoute(2, RecordTarget::ChanId),
    paramRoute(3, RecordTarget::ChanId), paramRoute(4, RecordTarget::ChanId), paramRoute(5, RecordTarget::ChanId),
};

struct Room : EffectBase<room::RoomTail> {
    static constexpr EffectRow row = {
        16,
        "*Room",
        {63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63},
        kNames,
        kControllers,
        {Projection::Frustum, -1.3f, 1.3f, -1.0f, 1.0f, 1.0f, 100.0f},
        StateSetup::Full,
        false,
    };

    // Only the tail is set here. Unlike resetRecord, the head's parameters are left as they are.
    static void initRecord(Record &r) { room::resetTail(r.tail); }

    static void resetRecord(Record &r)
    {
        // The head goes back to the row's values first, then the tail to scale 1 and angle 0.
        restoreInitialValues(r.head, row);
        room::resetTail(r.tail);
    }

    static void simulate(Record &r, const ChanData &cd) { room::advance(r, cd.frameTime); }

    static void modelTransform(const Record &r)
    {
        const float *angle = r.tail.angle;
        const float *s = r.tail.scale;
        // GL applies these calls to vertices in reverse order: scale along the cube's own axes,
        // turn about X, then Y, then Z, then push the centre 2 units in front of the eye. At scale
        // 1 the cube spans z from -12 to 8, so the eye at the origin is inside. It stays inside
        // along Z only while 10 times the Z scale exceeds 2, that is above 0.2.
        glTranslatef(0.0f, 0.0f, -room::kCubeDistance);
        glRotatef(angle[2], 0.0f, 0.0f, 1.0f);
        glRotatef(angle[1], 0.0f, 1.0f, 0.0f);
        glRotatef(angle[0], 1.0f, 0.0f, 0.0f);
        glScalef(room::kCubeSize * s[0], room::kCubeSize * s[1], room::kCubeSize * s[2]);
    }

    static void drawGeometry(const Record &, const ChanData &cd)
    {
        // Each wall maps the whole picture rectangle. Corners 0 to 3 of a face get (smin, tmin),
        // (smax, tmin), (smax, tmax), (smin, tmax), so each wall shows the picture once, turned as
        // its corner order in kCubeFaces runs.
        const MoruTexRect &rect = pictureRect(cd);
        const float texCoords[4][2] = {
            {rect.smin, rect.tmin}, {rect.smax, rect.tmin}, {rect.smax, rect.tmax}, {rect.smin, rect.tmax}};
        for (const auto &face : room::kCubeFaces) {
            glBegin(GL_QUADS);
            for (int j = 0; j < 4; ++j) {
                glTexCoord2fv(texCoords[j]);
                glVertex3fv(room::kCubeCorners[face[j]]);
            }
            glEnd();
        }
    }
};

}  // namespace

MORUX_EFFECT(Room)

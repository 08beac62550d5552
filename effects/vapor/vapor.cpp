// vapor: flies the viewer through four drifting, blended layers of the track's
// picture, one unit apart in depth, turning about the line of sight.
#include <GL/gl.h>

#include "effect_frame.h"
#include "vapor_channel.h"

namespace {

using namespace morux_effect;
using vapor::Record;

constexpr NamedParam kNames[] = {{0, "Rotation"}, {1, "Speed"}};
constexpr ControllerRoute kControllers[] = {paramRoute(0, RecordTarget::ChanId), paramRoute(1, RecordTarget::ChanId)};

// Spin and depth at 0: the stack unturned, layer n at z = -n before modelTransform.
void resetTail(vapor::VaporTail &tail)
{
    tail.spin = 0.0f;
    tail.depth = 0.0f;
}

struct Vapor : EffectBase<vapor::VaporTail> {
    static constexpr EffectRow row = {
        16,
        "*Not Avalable",
        {63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63},
        kNames,
        kControllers,
        {Projection::Frustum, -1.3f, 1.3f, -1.0f, 1.0f, 1.0f, 10.0f},
        StateSetup::Full,
        false,
    };

    static void initRecord(Record &r) { resetTail(r.tail); }

    static void resetRecord(Record &r)
    {
        // Only slots 0 and 1 are reset, to 63, where rateOf gives 0 and the stack holds still.
        r.head.ParamVal[0] = 63;
        r.head.ParamVal[1] = 63;
        resetTail(r.tail);
    }

    static void simulate(Record &r, const ChanData &cd) { vapor::advance(r, cd.frameTime); }

    static void modelTransform(const Record &r)
    {
        // Layer n ends up at z = depth - n - 2. With depth 0.5, the four layers lie at -4.5, -3.5,
        // -2.5 and -1.5.
        glTranslatef(0.0f, 0.0f, -2.0f);
        glRotatef(30.0f * r.tail.spin, 0.0f, 0.0f, 1.0f);
    }

    // Scale first, then shift: u becomes (u - smin) x (smax - smin).
    static void textureTransform(const Record &, const ChanData &cd)
    {
        const MoruTexRect &rect = pictureRect(cd);
        glScalef(rect.smax - rect.smin, rect.tmax - rect.tmin, 1.0f);
        glTranslatef(-rect.smin, -rect.tmin, 0.0f);
    }

    static void drawGeometry(const Record &r, const ChanData &)
    {
        using vapor::kFanUv;
        using vapor::kFanXy;
        // Centre first, then the four corners, then corner 0 again to close: a fan of four
        // triangles covering the rectangle.
        constexpr int kCornerOrder[] = {4, 0, 1, 2, 3, 0};
        // Runs for n = 3, 2, 1, 0; a higher n gives a lower z.
        for (int n = vapor::kLayerCount; n >= 0; --n) {
            const float z = vapor::layerZ(r.tail.depth, n);
            glBegin(GL_TRIANGLE_FAN);
            for (int corner : kCornerOrder) {
                glTexCoord2fv(kFanUv[corner]);
                glVertex3f(kFanXy[corner][0], kFanXy[corner][1], z);
            }
            glEnd();
        }
    }
};

}  // namespace

MORUX_EFFECT(Vapor)

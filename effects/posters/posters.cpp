// posters: the track's picture as a flat, axis-aligned poster placed and sized
// in the viewport, its picture scrolling inside it.
#include <GL/gl.h>

#include "effect_frame.h"
#include "posters_channel.h"

namespace {

using namespace morux_effect;
using posters::Record;

// Only value bytes 0 to 7 carry names; bytes 8 to 15 exist in the record but have none.
constexpr NamedParam kNames[] = {{0, "Layout X"}, {1, "Layout Y"},     {2, "Scale  X"},     {3, "Scale  Y"},
                                 {4, "Speed  X"}, {5, "Speed  Y"},     {6, "Tex Scale  X"}, {7, "Tex Scale  Y"}};
// Each of the eight named values is routed the same way; `controlArrived` then turns the stored
// byte into its tail float.
constexpr ControllerRoute kControllers[] = {
    paramRoute(0, RecordTarget::MessageChannel), paramRoute(1, RecordTarget::MessageChannel),
    paramRoute(2, RecordTarget::MessageChannel), paramRoute(3, RecordTarget::MessageChannel),
    paramRoute(4, RecordTarget::MessageChannel), paramRoute(5, RecordTarget::MessageChannel),
    paramRoute(6, RecordTarget::MessageChannel), paramRoute(7, RecordTarget::MessageChannel),
};
// Reset puts 63 into the unnamed bytes 8 to 15, where init leaves 0.
constexpr int kResetFillerValue = 63;

// Returns both texture offsets to 0, so the picture starts unshifted inside the poster.
void restartScroll(Record &r)
{
    r.tail.offsetS = 0.0f;
    r.tail.offsetT = 0.0f;
}

struct Posters : EffectBase<posters::PostersTail> {
    // Sixteen value bytes, the first eight starting at these values; the view spans 0 to 1 on x
    // and y, so the layout and scale fractions act directly as a position and size in it.
    static constexpr EffectRow row = {
        16,
        "*parameter name",
        {0, 0, 127, 127, 0, 0, 127, 127},
        kNames,
        kControllers,
        {Projection::Ortho, 0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f},
        StateSetup::Full,
        false,
    };

    static void initRecord(Record &r)
    {
        // Init leaves the value bytes as they are, so the fractions are derived from them before
        // the scroll restarts.
        posters::refreshFractions(r);
        restartScroll(r);
    }

    static void resetRecord(Record &r)
    {
        // The filler goes in first and the first eight bytes are overwritten after, so only bytes
        // 8 to 15 keep 63.
        for (unsigned char &value : r.head.ParamVal)
            value = kResetFillerValue;
        for (int k = 0; k < 8; ++k)
            r.head.ParamVal[k] = row.initialValues[k];
        restartScroll(r);
        // Runs after the bytes are restored, so the tail matches the reset values rather than the
        // previous ones.
        posters::refreshFractions(r);
    }

    static void controlArrived(Record &r, int index) { posters::setFraction(r, index); }

    static void simulate(Record &r, const ChanData &cd)
    {
        // The step uses the speed fractions held so far; all eight fractions are then rederived
        // from the value bytes.
        posters::scroll(r, cd.frameTime);
        posters::refreshFractions(r);
    }

    // With GL's matrix order a coordinate is scaled first, then shifted: texScale 0.5 and offset
    // 0.25 take s = 1 to 0.75.
    static void textureTransform(const Record &r, const ChanData &)
    {
        glTranslatef(r.tail.offsetS, r.tail.offsetT, 0.0f);
        glScalef(r.tail.texScaleX, r.tail.texScaleY, 1.0f);
    }

    // An axis-aligned quad centred on the layout point, with sides equal to the size fractions:
    // centre 0.5 and size 0.4 give x from 0.3 to 0.7.
    static void drawGeometry(const Record &r, const ChanData &cd)
    {
        const MoruTexRect &rect = pictureRect(cd);
        const float cx = r.tail.centreX;
        const float cy = r.tail.centreY;
        const float hx = r.tail.sizeX * 0.5f;
        const float hy = r.tail.sizeY * 0.5f;
        glBegin(GL_QUADS);
        glTexCoord2f(rect.smin, rect.tmin);
        glVertex3f(cx - hx, cy - hy, 0.0f);
        glTexCoord2f(rect.smax, rect.tmin);
        glVertex3f(cx + hx, cy - hy, 0.0f);
        glTexCoord2f(rect.smax, rect.tmax);
        glVertex3f(cx + hx, cy + hy, 0.0f);
        glTexCoord2f(rect.smin, rect.tmax);
        glVertex3f(cx - hx, cy + hy, 0.0f);
        glEnd();
    }
};

}  // namespace

MORUX_EFFECT(Posters)

// ripple: the track's picture seen through a rippling water surface; drops
// fall at random and where controllers 110 and 111 place them.
#include <GL/gl.h>

#include <cstdlib>

#include "effect_frame.h"
#include "ripple_channel.h"

namespace {

using namespace morux_effect;
using ripple::Record;

constexpr NamedParam kNames[] = {{0, "TexScale X"}, {1, "TexScale Y"}, {8, "Water Drop Y"}, {9, "Water Drop X"}};
constexpr ControllerRoute kControllers[] = {paramRoute(0, RecordTarget::MessageChannel),
                                            paramRoute(1, RecordTarget::MessageChannel),
                                            paramRoute(8, RecordTarget::ChanId),
                                            paramRoute(9, RecordTarget::ChanId)};
constexpr int kDropColumnValue = 8;
constexpr int kDropRowValue = 9;

// One water surface per channel, created by init and kept for the process.
WaveGrid *grids[kChannelCount];
// Set while decoding when controller 110 or 111 arrived for the channel being
// simulated; its sim then places one drop at the last values.
bool dropPlacedThisFrame = false;

// glibc's rand() answers 0 to 2147483647; its upper 15 bits give 0 to 32767.
int nextRandom()
{
    return std::rand() >> 16;
}

struct Ripple : EffectBase<ripple::RippleTail> {
    static constexpr EffectRow row = {
        16,
        "*parameter name",
        {63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63},
        kNames,
        kControllers,
        {Projection::Ortho, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f},
        StateSetup::Full,
        false,
    };

    static void initStatics()
    {
        for (WaveGrid *&grid : grids)
            grid = new WaveGrid(ripple::kColumns, ripple::kRows);
    }

    static void initRecord(Record &r) { ripple::initTail(r.tail); }

    // The values only: the water, the zoom and the last drop survive.
    static void resetRecord(Record &r) { restoreInitialValues(r.head, row); }

    static void controlArrived(Record &r, int index)
    {
        const unsigned char value = r.head.ParamVal[index];
        switch (index) {
        case 0:
            r.tail.texScaleX = scale(value);
            break;
        case 1:
            r.tail.texScaleY = scale(value);
            break;
        case kDropColumnValue:
            r.tail.dropBytes[0] = value;
            dropPlacedThisFrame = true;
            break;
        case kDropRowValue:
            r.tail.dropBytes[1] = value;
            dropPlacedThisFrame = true;
            break;
        }
    }

    // The decoding has run already; the random drop comes first all the same,
    // so that a drop placed by controller wins over it.
    static void simulate(Record &r, const ChanData &cd)
    {
        WaveGrid &grid = *grids[cd.ChanId];
        ripple::randomDrop(grid, nextRandom);
        if (dropPlacedThisFrame)
            ripple::placeDrop(grid, r.tail);
        dropPlacedThisFrame = false;
        ripple::stepWater(grid, r.tail);
    }

    static void textureTransform(const Record &r, const ChanData &)
    {
        scaleAboutCentre(r.tail.texScaleX, r.tail.texScaleY);
    }

    // One strip per row pair, row a + 1 before row a at every column.
    static void drawGeometry(const Record &, const ChanData &cd)
    {
        const WaveGrid &grid = *grids[cd.ChanId];
        const MoruTexRect &rect = pictureRect(cd);
        const int columns = grid.columns();
        float st[2];
        for (int a = 0; a + 1 < grid.rows(); ++a) {
            glBegin(GL_TRIANGLE_STRIP);
            for (int b = 0; b < columns; ++b) {
                for (int index : {(a + 1) * columns + b, a * columns + b}) {
                    ripple::texCoordOf(grid, index, rect, st);
                    glTexCoord2fv(st);
                    glVertex3fv(grid.vertex(index));
                }
            }
            glEnd();
        }
    }
};

}  // namespace

MORUX_EFFECT(Ripple)

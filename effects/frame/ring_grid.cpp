/*
 * Builds and moves the shared tube grid. buildTubeGrid allocates the ten rows and fills in texture
 * coordinates while the effect's callback places each point. resetTubeMotion and
 * scaleTextureOnArrival set the texture scales, and scrollTube advances both scroll offsets once
 * per frame.
 */
#include "ring_grid.h"

#include "value_conventions.h"

namespace morux_effect {

namespace {

constexpr double kTubeTurnsPerSecond = 3.0;

float scrolled(float offset, int speed, float frameTime)
{
    // Example: speed 126 at a frame time of 1/63 s adds 63/63 x 3 x 1/63 ≈ 0.048; an offset that
    // passes 1 snaps to 0.
    return snapWrap(static_cast<float>(offset + rate(speed, kTubeTurnsPerSecond, frameTime)));
}

}  // namespace

void buildTubeGrid(TubeTail &tail, void (*place)(int j, int k, float *position))
{
    const float column = 1.0f / 36.0f;
    const float row = 1.0f / 9.0f;
    // The grids are allocated with new[] and held by the tail; resetTubeMotion leaves them as they
    // are.
    tail.texGrid = new TexRow[TubeTail::kRows];
    tail.vertexGrid = new VertexRow[TubeTail::kRows];
    for (int j = 0; j < TubeTail::kRows; ++j) {
        for (int k = 0; k < kRingPoints; ++k) {
            tail.texGrid[j][k][0] = static_cast<float>(k) * column;
            tail.texGrid[j][k][1] = static_cast<float>(j) * row;
            place(j, k, tail.vertexGrid[j][k]);
        }
    }
}

void resetTubeMotion(TubeTail &tail)
{
    tail.texScaleS = 1.0f;
    tail.texScaleT = 1.0f;
    tail.clearedSlots[0] = 0.0f;
    tail.clearedSlots[1] = 0.0f;
    tail.scrollS = 0.0f;
    tail.scrollT = 0.0f;
}

void scaleTextureOnArrival(const unsigned char *paramVal, int index, float &texScaleS, float &texScaleT)
{
    if (index == 0)
        texScaleS = scale(paramVal[0]);
    else if (index == 1)
        texScaleT = scale(paramVal[1]);
}

void scrollTube(TubeTail &tail, int speedS, int speedT, float frameTime)
{
    tail.scrollS = scrolled(tail.scrollS, speedS, frameTime);
    tail.scrollT = scrolled(tail.scrollT, speedT, frameTime);
}

}  // namespace morux_effect

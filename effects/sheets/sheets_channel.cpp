/*
 * Steps the sheets tail once per frame and builds the ceiling and floor quads. advance scrolls two
 * texture offsets at frame-time rates, turns the roll by a per-call amount and recomputes the
 * distance outright from parameter 3. buildSheets then overwrites the caller's eight vertices and
 * texture coordinates from that distance and the picture rectangle.
 */
#include "sheets_channel.h"

#include "value_conventions.h"

namespace sheets {

namespace {

using morux_effect::r127;
using morux_effect::r63;

constexpr double kOffsetUnitsPerSecond = 1.0;
constexpr double kRollDegreesPerCall = 10.0;
constexpr double kDistanceRange = 10.0;
constexpr float kSheetHalfWidth = 100.0f;
constexpr float kSheetLength = 100.0f;

float offsetStep(float offset, unsigned char value, float frameTime)
{
    return static_cast<float>(offset + morux_effect::rate(value, kOffsetUnitsPerSecond, frameTime));
}

// Past a full turn the roll restarts at 0, below 0 at 360; the overshoot is dropped.
float rollWrap(float degrees)
{
    // Examples: 365 becomes 0, -2 becomes 360, and exactly 360 is kept.
    if (degrees > 360.0f)
        degrees = 0.0f;
    if (degrees < 0.0f)
        degrees = 360.0f;
    return degrees;
}

}  // namespace

void resetTail(SheetsTail &tail)
{
    tail.offsetS = 0.0f;
    tail.offsetT = 0.0f;
    tail.roll = 0.0f;
    // Distance 1 holds only until the first advance, which replaces it.
    tail.distance = 1.0f;
}

void advance(Record &r, float frameTime)
{
    const unsigned char *values = r.head.ParamVal;
    r.tail.offsetS = offsetStep(r.tail.offsetS, values[0], frameTime);
    r.tail.offsetT = offsetStep(r.tail.offsetT, values[1], frameTime);
    // Each offset is wrapped after its step, so the wrap sees the summed value.
    r.tail.offsetS = morux_effect::snapWrap(r.tail.offsetS);
    r.tail.offsetT = morux_effect::snapWrap(r.tail.offsetT);
    // A value of 63 leaves the roll unchanged. The step is not multiplied by frameTime, unlike the
    // offsets.
    r.tail.roll = static_cast<float>(r.tail.roll + (values[2] - 63) * static_cast<double>(r63) * kRollDegreesPerCall);
    r.tail.roll = rollWrap(r.tail.roll);
    // Set, not accumulated: a Distance value of 0 puts both sheets in the plane y = 0.
    r.tail.distance = static_cast<float>(values[3] * static_cast<double>(r127) * kDistanceRange);
}

void buildSheets(float distance, const MoruTexRect &rect, SheetArrays &sheets)
{
    // Ceiling at y = +d and floor at y = -d, each 200 wide and running from z = 0 to z = -100. The
    // floor's corners run in the opposite order, so both quads' normals point toward the line of
    // sight between them.
    const float d = distance;
    const float x = kSheetHalfWidth;
    const float z = -kSheetLength;
    const float vertices[8][3] = {
        {-x, d, 0.0f},  {-x, d, z},  {x, d, z},  {x, d, 0.0f},    // ceiling
        {-x, -d, 0.0f}, {x, -d, 0.0f}, {x, -d, z}, {-x, -d, z},  // floor
    };
    // On both sheets, s runs from smin at the left edge to smax at the right, and t from tmin at
    // the near edge to tmax at the far one.
    const float texCoords[8][2] = {
        {rect.smin, rect.tmin}, {rect.smin, rect.tmax}, {rect.smax, rect.tmax}, {rect.smax, rect.tmin},
        {rect.smin, rect.tmin}, {rect.smax, rect.tmin}, {rect.smax, rect.tmax}, {rect.smin, rect.tmax},
    };
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 3; ++k)
            sheets.vertices[i][k] = vertices[i][k];
        for (int k = 0; k < 2; ++k)
            sheets.texCoords[i][k] = texCoords[i][k];
    }
}

}  // namespace sheets

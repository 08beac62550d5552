/*
 * Converts posters' eight value bytes to tail floats through a member-pointer table, and advances
 * both texture offsets once per frame; `setFraction` is the one conversion that the per-control
 * path and the full refresh share.
 */
#include "posters_channel.h"

#include "value_conventions.h"

namespace posters {

namespace {

constexpr float kScrollUnitsPerSecond = 30.0f;

// The tail float each of the value bytes 0 to 7 drives.
constexpr float PostersTail::*kFractionOf[8] = {
    &PostersTail::centreX, &PostersTail::centreY, &PostersTail::sizeX,     &PostersTail::sizeY,
    &PostersTail::speedX,  &PostersTail::speedY,  &PostersTail::texScaleX, &PostersTail::texScaleY,
};

float scrolled(float offset, float speed, float frameTime)
{
    // A speed of 0.5 holds still; speed 1 with a frameTime of 0.02 gives (1 - 0.5) x 2 x 0.02 x 30
    // = +0.6.
    return static_cast<float>(offset + (speed - 0.5) * 2.0 * frameTime * kScrollUnitsPerSecond);
}

}  // namespace

void setFraction(Record &r, int index)
{
    // The index must lie in 0 to 7, the size of the table.
    r.tail.*kFractionOf[index] = morux_effect::fraction(r.head.ParamVal[index]);
}

void refreshFractions(Record &r)
{
    for (int index = 0; index < 8; ++index)
        setFraction(r, index);
}

void scroll(Record &r, float frameTime)
{
    r.tail.offsetS = scrolled(r.tail.offsetS, r.tail.speedX, frameTime);
    r.tail.offsetT = scrolled(r.tail.offsetT, r.tail.speedY, frameTime);
    r.tail.offsetS = morux_effect::snapWrap(r.tail.offsetS);
    r.tail.offsetT = morux_effect::snapWrap(r.tail.offsetT);
}

}  // namespace posters

// The two previews of a track on the control surface: the track view's strip
// (colour, picture, effect and texture names) and the switcher's picture of
// the track on one bus. The track model draws its layer (Track::drawLayerAt);
// the framing, labels and GL state around it are here.
#pragma once

#include "track.h"

namespace morux {

// The track-view preview in the window rectangle (x, y, w, h): the track's
// colour over the whole rectangle, its texture in the left square, the
// effect's name in the lower and the texture's name in the upper right part.
void drawTrackPreview(Track &track, int x, int y, int w, int h);
// The switcher's preview of the track on one bus: its layer at its level on
// that bus alone (busLevel) over the rectangle.
void drawBusPreview(Track &track, int x, int y, int w, int h, Bus bus);

}  // namespace morux

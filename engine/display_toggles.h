// The flags that the special keys step: render region, control surface and
// frame-rate overlay: what this screen shows. Feedback, which changes the
// show, is controller MORU_CC_FEEDBACK (the engine sends it for Insert).
#pragma once

namespace morux {

enum class SpecialKey { F12, Home, End, Insert, Other };

struct DisplayToggles {
    int currentRegion = 0;
    bool guiShown = true;
    bool fpsShown = false;

    // F12 steps the region and hides the control surface exactly on the last
    // region; Home and End toggle their flag; Insert is not a toggle here.
    void press(SpecialKey key, int regionCount);
};

}  // namespace morux

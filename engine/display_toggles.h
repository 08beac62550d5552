// The flags that the special keys step: render region, control surface,
// frame-rate overlay and feedback.
#pragma once

namespace morux {

enum class SpecialKey { F12, Home, End, Insert, Other };

struct DisplayToggles {
    int currentRegion = 0;
    bool guiShown = true;
    bool fpsShown = false;
    bool feedbackOn = false;

    // F12 steps the region and hides the control surface exactly on the last
    // region; Home, End and Insert toggle their flag.
    void press(SpecialKey key, int regionCount);
};

}  // namespace morux

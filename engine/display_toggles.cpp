/*
 * Applies one special key press to the display flags.
 */
#include "display_toggles.h"

namespace morux {

void DisplayToggles::press(SpecialKey key, int regionCount)
{
    switch (key) {
    case SpecialKey::F12:
        currentRegion += 1;
        // With 3 regions, stepping from 1 to 2 hides the surface, and wrapping from 2 back to 0
        // shows it again; with one region F12 never hides it.
        guiShown = currentRegion != regionCount - 1;
        if (currentRegion > regionCount - 1) currentRegion = 0;
        break;
    case SpecialKey::Home: guiShown = !guiShown; break;
    case SpecialKey::End: fpsShown = !fpsShown; break;
    case SpecialKey::Insert:
    case SpecialKey::Other: break;
    }
}

}  // namespace morux

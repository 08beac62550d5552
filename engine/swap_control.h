// The swap interval of the current GLX drawable, through whichever of the
// driver's swap-control extensions it offers (freeglut has no call for it):
// GLX_EXT_swap_control, then GLX_MESA_swap_control, then GLX_SGI_swap_control,
// their entry points found with glXGetProcAddress. Main thread, with the
// window's context current.
#pragma once

namespace morux {

struct SwapControl {
    // The extension that took the interval, or null when none could.
    const char *extension = nullptr;
    // What the swaps now do: true when they wait for the display.
    bool vsyncOn = false;
};

// Interval 1 (wait for each refresh) or 0 (do not wait). GLX_SGI_swap_control
// cannot set 0; a driver with only it keeps its own interval (1 by default)
// and the answer says vsync is on.
SwapControl setSwapInterval(int interval);

// True when the space-separated extension list names the extension exactly.
bool hasGlxExtension(const char *list, const char *name);

}  // namespace morux

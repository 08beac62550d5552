/*
 * Sets the swap interval of the current GLX drawable by trying the EXT, MESA and SGI extensions in
 * turn, each only when the extension string lists it as a whole word and its entry point resolves;
 * the first that takes the interval gives the answer.
 */
#include "swap_control.h"

#include <GL/glx.h>

#include <cstring>

namespace morux {

namespace {

using SwapIntervalExt = void (*)(Display *, GLXDrawable, int);
using SwapIntervalMesa = int (*)(unsigned);
using SwapIntervalSgi = int (*)(int);

template <typename Function>
Function entryPoint(const char *name)
{
    // glXGetProcAddress gives a generic pointer; the cast gives it the extension's signature.
    return reinterpret_cast<Function>(glXGetProcAddress(reinterpret_cast<const GLubyte *>(name)));
}

}  // namespace

bool hasGlxExtension(const char *list, const char *name)
{
    if (!list || !name || !*name) return false;
    const size_t length = std::strlen(name);
    // A match inside a longer name, as in GLX_EXT_swap_control_tear, fails the word checks and the
    // search goes on from the next character.
    for (const char *at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == '\0' || at[length] == ' ';
        if (startsWord && endsWord) return true;
    }
    return false;
}

SwapControl setSwapInterval(int interval)
{
    SwapControl result;
    Display *display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    // Without a current context the answer names no extension and says vsync is off.
    if (!display || !drawable) return result;
    const char *extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (hasGlxExtension(extensions, "GLX_EXT_swap_control")) {
        if (auto set = entryPoint<SwapIntervalExt>("glXSwapIntervalEXT")) {
            set(display, drawable, interval);
            unsigned int now = 0;
            // The interval is read back, so vsyncOn tells what the driver took rather than what
            // was asked.
            glXQueryDrawable(display, drawable, GLX_SWAP_INTERVAL_EXT, &now);
            return {"GLX_EXT_swap_control", now > 0};
        }
    }
    if (hasGlxExtension(extensions, "GLX_MESA_swap_control")) {
        auto set = entryPoint<SwapIntervalMesa>("glXSwapIntervalMESA");
        if (set && set(static_cast<unsigned>(interval)) == 0) return {"GLX_MESA_swap_control", interval > 0};
    }
    if (hasGlxExtension(extensions, "GLX_SGI_swap_control")) {
        // Its interval starts at 1 and cannot be 0: vsync stays on either way.
        if (auto set = entryPoint<SwapIntervalSgi>("glXSwapIntervalSGI"); set && interval > 0) set(interval);
        return {"GLX_SGI_swap_control", true};
    }
    return result;
}

}  // namespace morux

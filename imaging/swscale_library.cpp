/*
 * Opens the libswscale shared object of the build's major version at run time and looks up its
 * four scaling functions by name. The first call to swscaleLibrary loads it once; every call
 * returns that same table, or null when opening or any lookup failed.
 */
#include "swscale_library.h"

#include <dlfcn.h>

#include <cstdio>

#define MORUX_STRINGIFY_VALUE(x) #x
// Two macro levels make the version macro expand before it is quoted, so the name ends in its
// number, not the macro's name.
#define MORUX_STRINGIFY(x) MORUX_STRINGIFY_VALUE(x)

namespace morux {
namespace {

bool bindAll(void *handle, SwscaleLibrary &library)
{
    library.getContext = reinterpret_cast<decltype(library.getContext)>(dlsym(handle, "sws_getContext"));
    library.getCachedContext = reinterpret_cast<decltype(library.getCachedContext)>(dlsym(handle, "sws_getCachedContext"));
    library.scale = reinterpret_cast<decltype(library.scale)>(dlsym(handle, "sws_scale"));
    library.freeContext = reinterpret_cast<decltype(library.freeContext)>(dlsym(handle, "sws_freeContext"));
    return library.getContext && library.getCachedContext && library.scale && library.freeContext;
}

const SwscaleLibrary *load()
{
    static constexpr const char kName[] = "libswscale.so." MORUX_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);
    static SwscaleLibrary library;
    // Kept loaded for the process's life.
    void *handle = dlopen(kName, RTLD_NOW | RTLD_LOCAL);
    if (handle && bindAll(handle, library)) return &library;
    std::fprintf(stderr, "morux: cannot load %s (%s); pictures are not scaled\n", kName,
                 handle ? "a function is missing" : dlerror());
    return nullptr;
}

}  // namespace

const SwscaleLibrary *swscaleLibrary()
{
    static const SwscaleLibrary *const library = load();
    return library;
}

}  // namespace morux

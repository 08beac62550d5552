// morulib/moviefeed.so: the movie source's front. morux loads every pixel
// source at start-up, but FFmpeg's libraries (libavcodec and libavformat pull
// in about 130 others on Debian, 24 MB resident) are needed only once a movie
// is opened. So this library links no FFmpeg: the first OpenPixelFile or
// DecodePixelFile loads the decoder, moviefeed_ffmpeg.so from the same
// folder, and every call from then on goes to it. A show of stills never
// loads it. The exports and their contracts are those of moruPixelFrame.h.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "dynamic_library.h"
#include "moruPixelFrame.h"

namespace {

struct Decoder {
#define MORUX_FRONT_FIELD(name, type) type name = nullptr;
    MORU_PIXEL_SOURCE_EXPORTS(MORUX_FRONT_FIELD)
    MORU_PIXEL_SOURCE_OPTIONAL_EXPORTS(MORUX_FRONT_FIELD)
#undef MORUX_FRONT_FIELD
};

Decoder g_decoder;
// Set once the decoder is bound; acquire on reading, so that the main thread
// sees the pointers a reader thread bound.
std::atomic<const Decoder *> g_loaded{nullptr};
std::once_flag g_loadOnce;
std::atomic<bool> g_initialized{false};
std::atomic<int> g_position{0};

// The decoder library beside this one.
std::string decoderPath()
{
    Dl_info info{};
    std::string folder;
    if (dladdr(reinterpret_cast<void *>(&decoderPath), &info) != 0 && info.dli_fname) {
        folder = info.dli_fname;
        const size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    }
    return folder + "moviefeed_ffmpeg.so";
}

void load()
{
    const std::string path = decoderPath();
    morux::DynamicLibrary library;
    if (!library.open(path)) {
        std::fprintf(stderr, "morux: movie source: cannot load the movie decoder %s (%s); no movie plays\n",
                     path.c_str(), library.error().c_str());
        return;
    }
    Decoder decoder;
    bool bound = true;
#define MORUX_FRONT_BIND(name, type)                                                      \
    if (!library.bind(#name, decoder.name)) {                                             \
        std::fprintf(stderr, "morux: movie source: %s lacks %s\n", path.c_str(), #name); \
        bound = false;                                                                    \
    }
    MORU_PIXEL_SOURCE_EXPORTS(MORUX_FRONT_BIND)
    MORU_PIXEL_SOURCE_OPTIONAL_EXPORTS(MORUX_FRONT_BIND)
#undef MORUX_FRONT_BIND
    if (!bound) return;
    // Kept loaded for the process's life: its closing thread and movies
    // outlive any one call.
    library.keep();
    if (g_initialized.load()) decoder.Initialize(g_position.load());
    g_decoder = decoder;
    g_loaded.store(&g_decoder, std::memory_order_release);
}

// The decoder, loaded on the first call (on whichever thread asks first; the
// others wait for it); null when it cannot be loaded.
const Decoder *decoderLoaded()
{
    std::call_once(g_loadOnce, load);
    return g_loaded.load(std::memory_order_acquire);
}

// The decoder when a movie has been opened, without loading it.
const Decoder *decoderIfLoaded() { return g_loaded.load(std::memory_order_acquire); }

}  // namespace

int Initialize(int position)
{
    g_position.store(position);
    g_initialized.store(true);
    if (const Decoder *decoder = decoderIfLoaded()) return decoder->Initialize(position);
    return 0;
}

int OpenPixelFile(PixelFrame *frame)
{
    const Decoder *decoder = decoderLoaded();
    return decoder ? decoder->OpenPixelFile(frame) : 1;
}

int DecodePixelFile(PixelFrame *frame)
{
    const Decoder *decoder = decoderLoaded();
    return decoder ? decoder->DecodePixelFile(frame) : 1;
}

// No movie was opened before the decoder is loaded, so without it these
// have nothing to act on.
void Play(PixelFrame *frame)
{
    if (const Decoder *decoder = decoderIfLoaded()) decoder->Play(frame);
}

void Pause(PixelFrame *frame)
{
    if (const Decoder *decoder = decoderIfLoaded()) decoder->Pause(frame);
}

void Rewind(PixelFrame *frame)
{
    if (const Decoder *decoder = decoderIfLoaded()) decoder->Rewind(frame);
}

void UpdateFrame(PixelFrame *frame)
{
    if (const Decoder *decoder = decoderIfLoaded()) decoder->UpdateFrame(frame);
}

int ClosePixelFile(PixelFrame *frame)
{
    const Decoder *decoder = decoderIfLoaded();
    return decoder ? decoder->ClosePixelFile(frame) : 0;
}

void Finalize(PixelFrame *frame)
{
    if (const Decoder *decoder = decoderIfLoaded()) decoder->Finalize(frame);
}

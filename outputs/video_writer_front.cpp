/*
 * Loads the FFmpeg half of the video writer from a shared module, once, at first need.
 * VideoWriter::open, cheapestLayoutFor, ffmpegWritesScheme and ffmpegOutputSchemes are forwarded
 * through the module's function table. Without a module they answer nullptr, RgbaBottomUp, false
 * or an empty string. A single global ModuleLoader holds the result. ready() can start the load on
 * a background thread so a caller can poll it without blocking. pictureBytesOf needs no module.
 */
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include "dynamic_library.h"
#include "output_target.h"
#include "video_writer_module.h"

namespace morux {
namespace {

// The module in the morulib folder beside the running program (staged or
// installed); a program without one (a test in the build tree) takes the
// build's stage.
std::string modulePath()
{
    static constexpr const char kModule[] = "morulib/videowriter.so";
    char exe[4096];
    // readlink does not terminate the text, so only length bytes are taken. On failure the build's
    // stage folder is used.
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length > 0) {
        std::string folder(exe, static_cast<size_t>(length));
        // Keeps the trailing slash: "/opt/m/bin/morux" becomes "/opt/m/bin/".
        folder.erase(folder.rfind('/') + 1);
        if (access((folder + "morulib").c_str(), F_OK) == 0) return folder + kModule;
    }
    return std::string(MORUX_STAGE_FOLDER "/") + kModule;
}

class ModuleLoader {
public:
    ~ModuleLoader()
    {
        // Destroying a still joinable std::thread would call std::terminate.
        if (background_.joinable()) background_.join();
    }

    const VideoWriterModule *load(std::string *error)
    {
        // Concurrent callers wait until the first load finishes, so module_ and failure_ are
        // settled on return.
        std::call_once(once_, [this] { loadNow(); });
        if (!module_ && error) *error = failure_;
        return module_;
    }

    bool ready()
    {
        // Acquire pairs with the release in loadNow, so module_ and failure_ are visible once
        // done_ reads true.
        if (done_.load(std::memory_order_acquire)) return true;
        std::call_once(backgroundOnce_, [this] {
            try {
                background_ = std::thread([this] { load(nullptr); });
            } catch (const std::system_error &) {
                // Without a thread the load runs here, so ready() then returns true.
                load(nullptr);  // no thread to be had: loaded here, once
            }
        });
        return done_.load(std::memory_order_acquire);
    }

private:
    void loadNow()
    {
        const std::string path = modulePath();
        DynamicLibrary library;
        using Export = const VideoWriterModule *(*)();
        Export entry = nullptr;
        const bool bound = library.open(path) && library.bind(MORUX_VIDEO_WRITER_MODULE_EXPORT, entry);
        const VideoWriterModule *module = bound ? entry() : nullptr;
        // A table whose version differs from kVersion is refused as if absent.
        if (module && module->version == VideoWriterModule::kVersion) {
            // Kept loaded for the process's life: writers outlive any call.
            library.keep();
            module_ = module;
        } else {
            failure_ = "cannot load the FFmpeg encoder " + path + " (" +
                       (!library.isOpen() ? library.error()
                        : module          ? std::string("another version")
                                          : std::string("no " MORUX_VIDEO_WRITER_MODULE_EXPORT)) +
                       ")";
            std::fprintf(stderr, "morux: %s; no recording, stream or render\n", failure_.c_str());
        }
        // Set on failure too, so ready() reports that loading has ended, not that it succeeded.
        done_.store(true, std::memory_order_release);
    }

    std::once_flag once_, backgroundOnce_;
    std::thread background_;
    const VideoWriterModule *module_ = nullptr;
    std::string failure_;
    std::atomic<bool> done_{false};
};

ModuleLoader loader;

}  // namespace

const VideoWriterModule *videoWriterModule(std::string *error) { return loader.load(error); }

bool videoWriterModuleReady() { return loader.ready(); }

std::unique_ptr<VideoWriter> VideoWriter::open(const VideoWriterOptions &options, std::string *error)
{
    const VideoWriterModule *module = videoWriterModule(error);
    return module ? module->open(options, error) : nullptr;
}

PictureLayout cheapestLayoutFor(const std::string &codec)
{
    const VideoWriterModule *module = videoWriterModule();
    return module ? module->cheapestLayoutFor(codec) : PictureLayout::RgbaBottomUp;
}

size_t pictureBytesOf(PictureLayout layout, int width, int height)
{
    const size_t pixels = size_t(width) * size_t(height);
    // For 1920x1080 the planes take 2073600 + 1036800 = 3110400 bytes and RGBA takes 8294400.
    return layout == PictureLayout::Yuv420pPlanes ? pixels + pixels / 2 : pixels * 4;
}

bool ffmpegWritesScheme(const std::string &scheme)
{
    const VideoWriterModule *module = videoWriterModule();
    return module && module->writesScheme(scheme);
}

std::string ffmpegOutputSchemes()
{
    const VideoWriterModule *module = videoWriterModule();
    return module ? module->outputSchemes() : std::string();
}

}  // namespace morux

// morulib/moviefeed.so: the movie source. Each texture slot that holds a movie
// has its CVideoTexture in the library's table; UpdateFrame brings the slot's
// picture for its running time, straight into the frame's pixels.
//
// A reload opens a movie ahead on morux's reader thread (DecodePixelFile: the
// file opened, its decoder prepared and its first picture decoded), which
// OpenPixelFile then takes over on the main thread without reading. The
// movie a slot held before is closed on the library's own closing thread:
// closing joins decoder threads, which may be busy with a picture. Nothing
// writes into its picture buffer once it left the table.
#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "moruPixelFrame.h"
#include "picture_buffer.h"
#include "texture_fit.h"
#include "video_texture.h"

namespace {

constexpr int kSlotCount = 128;

using MoviePointer = std::unique_ptr<morux::CVideoTexture>;

// Movies closed off the main thread, one thread for all, started with the
// first; room for two a slot is made at once, so retiring allocates nothing.
// When the thread cannot start or the room is full, the movie closes at once.
class ClosingThread {
public:
    ~ClosingThread()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    void retire(MoviePointer movie)
    {
        if (!movie) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (start() && waiting_.size() < waiting_.capacity()) {
                waiting_.push_back(std::move(movie));
                changed_.notify_all();
                return;
            }
        }
        movie.reset();
    }

private:
    bool start()
    {
        if (thread_.joinable()) return true;
        try {
            waiting_.reserve(2 * kSlotCount);
            thread_ = std::thread(&ClosingThread::run, this);
        } catch (const std::exception &) {
            return false;
        }
        return true;
    }
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
            if (waiting_.empty()) return;
            MoviePointer movie(std::move(waiting_.back()));
            waiting_.pop_back();
            lock.unlock();
            movie.reset();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<MoviePointer> waiting_;
    bool stop_ = false;
    std::thread thread_;
};

// Declared before the tables: destroyed after them, so a slot closed at
// unload still finds it.
ClosingThread g_closing;
std::array<MoviePointer, kSlotCount> g_textures;
// Movies opened ahead by DecodePixelFile, waiting for OpenPixelFile (reader
// threads write, the main thread takes; under g_openedAheadMutex).
std::array<MoviePointer, kSlotCount> g_openedAhead;
std::mutex g_openedAheadMutex;

bool slotInTable(const PixelFrame *frame)
{
    return frame->slot >= 0 && frame->slot < kSlotCount;
}

morux::CVideoTexture *textureOf(const PixelFrame *frame)
{
    return slotInTable(frame) ? g_textures[frame->slot].get() : nullptr;
}

// MORUX_MOVIE_REPORT=N (N >= 0): each movie says on stderr, when it is closed
// or the library unloads, how many pictures it showed and how many it passed
// over (due, but replaced by a later one in the same display pass: late),
// counted from its update N on (the first N are warm-up).
struct PictureCounts {
    long long updates = 0, shown = 0, passedOver = 0;
};
std::array<PictureCounts, kSlotCount> g_countsAtWarmUp;

long long reportWarmUp()
{
    const char *wanted = std::getenv("MORUX_MOVIE_REPORT");
    if (!wanted || !*wanted) return -1;
    char *end = nullptr;
    const long long updates = std::strtoll(wanted, &end, 10);
    return *end == '\0' && updates >= 0 ? updates : -1;
}

PictureCounts countsOf(const morux::CVideoTexture &texture)
{
    return {static_cast<long long>(texture.updates()), static_cast<long long>(texture.picturesShown()),
            static_cast<long long>(texture.picturesPassedOver())};
}

void reportPictures(int slot)
{
    const morux::CVideoTexture *texture = g_textures[static_cast<size_t>(slot)].get();
    if (!texture || reportWarmUp() < 0) return;
    const PictureCounts now = countsOf(*texture), &before = g_countsAtWarmUp[static_cast<size_t>(slot)];
    std::fprintf(stderr, "moviefeed report: %s: updates=%lld shown=%lld passed_over=%lld\n", texture->path().c_str(),
                 now.updates - before.updates, now.shown - before.shown, now.passedOver - before.passedOver);
}

void closeSlot(int slot)
{
    reportPictures(slot);
    g_closing.retire(std::move(g_textures[static_cast<size_t>(slot)]));
    g_countsAtWarmUp[static_cast<size_t>(slot)] = PictureCounts();
}

// Reports the movies still open when the library is unloaded (at exit).
struct ReportAtUnload {
    ~ReportAtUnload()
    {
        for (int slot = 0; slot < kSlotCount; ++slot) reportPictures(slot);
    }
} g_reportAtUnload;

// A texture of compressed blocks before the first picture: opaque black
// (DXT1: both colours 0; DXT5: both alphas 255, colours 0; scaled YCoCg:
// Y 0 in alpha, Co and Cg (132, 130, the nearest to 128 that 5:6:5 holds)
// divided by the largest scale (blue 255, 32) to 0).
uint8_t *newBlackBlocks(size_t bytes, int layout)
{
    auto *blocks = static_cast<uint8_t *>(std::calloc(bytes, 1));
    if (blocks && layout == MORU_PIXEL_LAYOUT_DXT5)
        for (size_t i = 0; i < bytes; i += 16) blocks[i] = blocks[i + 1] = 255;
    if (blocks && layout == MORU_PIXEL_LAYOUT_YCOCG_DXT5)
        for (size_t i = 0; i < bytes; i += 16) {
            blocks[i + 8] = blocks[i + 10] = 0x1F;  // 5:6:5 colour 0x841F, both endpoints
            blocks[i + 9] = blocks[i + 11] = 0x84;
        }
    return blocks;
}

}  // namespace

int Initialize(int)
{
    av_log_set_level(AV_LOG_ERROR);
    return 0;
}

namespace {

// Prepares an opened movie's decoder and fills the frame's library fields
// with a picture buffer of opaque black (or black blocks); false when out of
// memory.
bool prepareMovie(morux::CVideoTexture &texture, PixelFrame *frame)
{
    texture.restore();
    const int width = texture.width();
    const int height = texture.height();
    const int textureWidth = morux::powerOfTwoAtLeast(width, 1);
    const int textureHeight = morux::powerOfTwoAtLeast(height, 1);
    const int layout = texture.chooseBlocks(frame->layoutsOffered, textureWidth, textureHeight);
    if (!texture.startDecoding()) return false;
    uint8_t *pixels = layout == MORU_PIXEL_LAYOUT_RGBA ? morux::newOpaqueBlackPicture(textureWidth, textureHeight)
                                                       : newBlackBlocks(texture.textureBlockBytes(), layout);
    if (!pixels) return false;
    // Rows come top first, so the rectangle runs downwards in t.
    const float sExtent = static_cast<float>(width) / static_cast<float>(textureWidth);
    const float tExtent = static_cast<float>(height) / static_cast<float>(textureHeight);
    morux::handOverPicture(*frame, pixels, true,
                           {width, height, textureWidth, textureHeight, 0.0f, tExtent, sExtent, 0.0f});
    frame->pixelLayout = static_cast<uint8_t>(layout);
    frame->pictureCount = 0;
    return true;
}

// OpenPixelFile of a frame whose movie DecodePixelFile opened: the slot's
// movie closes, the one opened ahead takes its place.
int takeOpenedAhead(PixelFrame *frame)
{
    MoviePointer movie;
    {
        std::lock_guard<std::mutex> lock(g_openedAheadMutex);
        std::swap(movie, g_openedAhead[static_cast<size_t>(frame->slot)]);
    }
    frame->readAhead = 0;
    if (!movie || movie->path() != frame->path) {
        std::printf("moviefeed: %s was not opened ahead into slot %d\n", frame->path, frame->slot);
        g_closing.retire(std::move(movie));
        return 1;
    }
    closeSlot(frame->slot);
    g_textures[static_cast<size_t>(frame->slot)] = std::move(movie);
    return 0;
}

}  // namespace

int OpenPixelFile(PixelFrame *frame)
{
    std::printf("Loading FFmpeg Movie file ..  %s\n", frame->path);
    if (!slotInTable(frame)) {
        std::printf("PixelFrame slot %d is outside the movie table\n", frame->slot);
        return 1;
    }
    if (frame->readAhead == MORU_PIXEL_READ_AHEAD) return takeOpenedAhead(frame);
    closeSlot(frame->slot);
    std::unique_ptr<morux::CVideoTexture> texture(new (std::nothrow) morux::CVideoTexture);
    if (!texture || !texture->open(frame->path)) {
        std::printf("Fail to create Videostream\n");
        return 1;
    }
    std::printf("Succeeded OpenFile\n");
    if (!prepareMovie(*texture, frame)) {
        std::printf("Out of memory!\n");
        return 1;
    }
    g_textures[frame->slot] = std::move(texture);
    return 0;
}

// Opens the movie and decodes its first picture into the buffer, which then
// stands at the movie's start: morux does not Play a movie opened so.
int DecodePixelFile(PixelFrame *frame)
{
    if (!slotInTable(frame)) return 1;
    MoviePointer movie(new (std::nothrow) morux::CVideoTexture);
    if (!movie || !movie->open(frame->path) || !prepareMovie(*movie, frame)) {
        std::printf("moviefeed: cannot open the movie %s\n", frame->path);
        return 1;
    }
    movie->update(0.0f, frame->pixels);
    frame->pictureCount = movie->picturesShown();
    {
        std::lock_guard<std::mutex> lock(g_openedAheadMutex);
        std::swap(movie, g_openedAhead[static_cast<size_t>(frame->slot)]);
    }
    // An earlier movie opened ahead into the slot and never taken.
    g_closing.retire(std::move(movie));
    return 0;
}

void Play(PixelFrame *frame)
{
    if (morux::CVideoTexture *texture = textureOf(frame)) texture->play();
}

void Pause(PixelFrame *) {}

void Rewind(PixelFrame *) {}

void UpdateFrame(PixelFrame *frame)
{
    if (morux::CVideoTexture *texture = textureOf(frame)) {
        texture->update(frame->frameTime, frame->pixels);
        frame->pictureCount = texture->picturesShown();
        static const long long warmUp = reportWarmUp();
        if (warmUp >= 0 && texture->updates() == warmUp) g_countsAtWarmUp[static_cast<size_t>(frame->slot)] = countsOf(*texture);
    }
}

int ClosePixelFile(PixelFrame *)
{
    return 0;
}

void Finalize(PixelFrame *frame)
{
    if (slotInTable(frame)) closeSlot(frame->slot);
}

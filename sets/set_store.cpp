/*
 * Runs one worker thread that serves the frame's requests through a single mutex. save and askLoad
 * only record a request and wake the thread. The thread writes waiting saves (Timed first, then
 * Autosave) and then performs at most one load, releasing the lock during file work so the frame
 * is never blocked by disk access. A finished load sits in loaded_ until takeLoaded collects it.
 * flush waits on idle_ until the thread has nothing pending or in progress.
 */
#include "set_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "set_file.h"

namespace morux {

// thread_ is the last member declared, so every other member is initialised before run starts.
SetStore::SetStore(std::string folder) : folder_(std::move(folder)), thread_([this] { run(); }) {}

SetStore::~SetStore()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // run exits only once stopping_ is set and both pending saves have been written, which is
        // how saves still waiting at destruction get flushed.
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SetStore::save(SaveKind kind, const int32_t *messages, int count)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Buffer &buffer = pending_[static_cast<int>(kind)];
        // A save still waiting for this kind is overwritten by the newer state and counted for
        // takeReplacedSaves.
        if (buffer.waiting) ++replaced_;
        buffer.count = std::clamp(count, 0, kCapacity);
        std::copy(messages, messages + buffer.count, buffer.messages.begin());
        buffer.waiting = true;
    }
    wake_.notify_one();
}

void SetStore::askLoad(int step)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Requests add up as ±1 steps: two next requests before the thread wakes give loadStep_ 2,
        // so the load skips two names.
        loadStep_ += step > 0 ? 1 : -1;
    }
    wake_.notify_one();
}

int SetStore::takeLoaded(int32_t *out, char *path)
{
    // try_to_lock returns -1 when the lock is held, so the frame never waits on it.
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || !loaded_.waiting) return -1;
    std::copy(loaded_.messages.begin(), loaded_.messages.begin() + loaded_.count, out);
    std::memcpy(path, loadedPath_, kNameBytes);
    loaded_.waiting = false;
    return loaded_.count;
}

void SetStore::flush()
{
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !busy_ && loadStep_ == 0 && !pending_[0].waiting && !pending_[1].waiting; });
}

uint32_t SetStore::takeReplacedSaves()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(replaced_, 0u);
}

void SetStore::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] {
            return stopping_ || pending_[0].waiting || pending_[1].waiting || loadStep_ != 0;
        });
        for (int kind = 0; kind < 2; ++kind) {
            if (!pending_[kind].waiting) continue;
            // The swap moves the waiting state into working_ without copying, so the lock can be
            // released while writing.
            std::swap(working_, pending_[kind]);
            pending_[kind].waiting = false;
            busy_ = true;
            lock.unlock();
            write(static_cast<SaveKind>(kind), working_);
            lock.lock();
            // busy_ covers the unlocked stretch, so flush still waits even after the waiting flags
            // are cleared.
            busy_ = false;
        }
        if (loadStep_ != 0) {
            const int step = std::exchange(loadStep_, 0);
            busy_ = true;
            lock.unlock();
            load(step);
            lock.lock();
            busy_ = false;
        }
        idle_.notify_all();
        if (stopping_ && !pending_[0].waiting && !pending_[1].waiting) return;
    }
}

void SetStore::write(SaveKind kind, const Buffer &buffer)
{
    ::mkdir(folder_.c_str(), 0755);
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The modulo keeps only the milliseconds within the current second, for example 1700000000123
    // ms gives 123.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::string name =
        kind == SaveKind::Autosave ? "autosave.txt" : timedSetName(seconds, static_cast<int>(milliseconds));
    const std::string path = folder_ + "/" + name;
    std::string error;
    if (!writeFileAtomically(path, formatSet(buffer.messages.data(), buffer.count, name.c_str()), error)) {
        std::fprintf(stderr, "morux: set not saved: %s\n", error.c_str());
        return;
    }
    if (kind == SaveKind::Timed) {
        // Only timed saves move current_, so a later load steps from the newest timed set and not
        // from the autosave.
        current_ = name;
        std::printf("morux: set saved: %s\n", path.c_str());
        std::fflush(stdout);
    }
}

void SetStore::load(int step)
{
    const std::string name = neighbourSetName(listSetNames(folder_), current_, step);
    if (name.empty()) {
        std::fprintf(stderr, "morux: no set to load in %s\n", folder_.c_str());
        return;
    }
    const std::string path = folder_ + "/" + name;
    const SetFileRead read = readSetFile(path);
    if (!read.readable) {
        std::fprintf(stderr, "morux: cannot read set %s: %s\n", path.c_str(), read.error.c_str());
        return;
    }
    reportMalformedSetLines(path, read);
    current_ = name;
    // The lock is taken only for the fields shared with takeLoaded; current_ is used by this
    // thread alone.
    std::lock_guard<std::mutex> lock(mutex_);
    loaded_.count = static_cast<int>(std::min<size_t>(read.messages.size(), kCapacity));
    std::copy(read.messages.begin(), read.messages.begin() + loaded_.count, loaded_.messages.begin());
    std::snprintf(loadedPath_, sizeof loadedPath_, "%s", path.c_str());
    loaded_.waiting = true;
}

}  // namespace morux

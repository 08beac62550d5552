#include "live_output.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "rgba_to_yuv.h"

namespace morux {

namespace {

using Clock = std::chrono::steady_clock;

// The worker looks for pictures and commands at least this often when
// nobody wakes it.
constexpr auto kPollInterval = std::chrono::milliseconds(10);
constexpr size_t kTargetRoom = 4096;
constexpr auto kLastPictureWait = std::chrono::seconds(5);

// A vanished receiver or a file-size limit must become an error return of
// write(), not a signal that ends the show.
void ignoreOutputSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

size_t livePoolBuffers(size_t frameBytes, size_t poolBytes)
{
    const size_t fit = frameBytes > 0 ? poolBytes / frameBytes : LiveOutput::kMaxBuffers;
    return std::clamp(fit, LiveOutput::kMinBuffers, LiveOutput::kMaxBuffers);
}

// What the worker keeps of the output it runs.
struct LiveOutput::Session {
    uint32_t generation = 0;
    VideoWriterOptions options;
    std::unique_ptr<VideoWriter> writer;
    int64_t firstTime = -1;  // the first picture's time: the output's zero
    int64_t lastPts = -1;
    int retryMillis = 0;
    Clock::time_point retryAt{};
    int failedOpens = 0;  // since the last successful open
    bool everOpened = false;
    Clock::time_point openedAt{};
};

LiveOutput::LiveOutput(LiveOutputSettings settings) : settings_(std::move(settings))
{
    requested_.target.reserve(kTargetRoom);
    worker_ = std::thread([this] { run(); });
}

LiveOutput::~LiveOutput()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void LiveOutput::start(const VideoWriterOptions &options)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requested_.target.assign(options.target);
        requested_.width = options.width;
        requested_.height = options.height;
        requested_.codec.assign(options.codec);
        requested_.frameRateHint = options.frameRateHint;
        requested_.live = options.live;
        requested_.layout = options.layout;
        requestedGeneration_ = ++generation_;
        requestedOn_ = true;
    }
    wanted_ = true;
    wake_.notify_one();
}

void LiveOutput::stop()
{
    if (!wanted_) return;
    wanted_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requestedOn_ = false;
    }
    wake_.notify_one();
}

void LiveOutput::waitIdle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return workerIdle_; });
}

void LiveOutput::offer(const uint8_t *picture, int64_t timeMicros, bool waitForRoom)
{
    const int buffer = takeFreeBuffer(waitForRoom);
    if (buffer < 0) return;
    std::memcpy(buffers_[static_cast<size_t>(buffer)].data(), picture, pictureBytes_);
    queue(buffer, timeMicros);
}

void LiveOutput::offerRgbaAsPlanes(const uint8_t *rgba, int width, int height, int64_t timeMicros, bool waitForRoom)
{
    // The buffers' size is the worker's, published before accepting().
    if (!accepting() || pictureBytesOf(PictureLayout::Yuv420pPlanes, width, height) != pictureBytes_) return;
    const int buffer = takeFreeBuffer(waitForRoom);
    if (buffer < 0) return;
    rgbaBottomUpToPlanes(rgba, width, height, buffers_[static_cast<size_t>(buffer)].data());
    queue(buffer, timeMicros);
}

// Main thread: a free buffer for the next picture, or -1 (counted as
// dropped) when the worker has none free or is not accepting.
int LiveOutput::takeFreeBuffer(bool waitForRoom)
{
    if (!accepting()) return -1;
    offered_.fetch_add(1, std::memory_order_relaxed);
    int buffer = -1;
    const auto until = Clock::now() + kLastPictureWait;
    while (waitForRoom && !free_->pop(buffer) && accepting() && Clock::now() < until) {
        wake_.notify_one();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (buffer < 0 && !free_->pop(buffer)) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        ++droppedSinceTaken_;
        return -1;
    }
    return buffer;
}

void LiveOutput::queue(int buffer, int64_t timeMicros)
{
    queued_->push(Picture{buffer, timeMicros});  // room for every buffer: never full
    wake_.notify_one();
}

uint32_t LiveOutput::takeDropped()
{
    const uint32_t n = droppedSinceTaken_;
    droppedSinceTaken_ = 0;
    return n;
}

bool LiveOutput::takeMessage(char *out, size_t size)
{
    std::unique_lock<std::mutex> lock(messagesMutex_, std::try_to_lock);
    if (!lock.owns_lock() || messageCount_ == 0) return false;
    std::snprintf(out, size, "%s", messages_[messageHead_]);
    messageHead_ = (messageHead_ + 1) % kMessageSlots;
    --messageCount_;
    return true;
}

// One line on stdout (stderr for a fault) at once, and kept for the console
// until the main thread takes it; the oldest kept line gives way when the
// console has not taken them.
void LiveOutput::post(bool fault, const char *format, ...)
{
    char line[kMessageBytes];
    const int labelLength = std::snprintf(line, sizeof line, "%s: ", settings_.label.c_str());
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + labelLength, sizeof line - static_cast<size_t>(labelLength), format, args);
    va_end(args);
    std::FILE *stream = fault ? stderr : stdout;
    std::fprintf(stream, "%s\n", line);
    std::fflush(stream);
    std::lock_guard<std::mutex> lock(messagesMutex_);
    if (messageCount_ == kMessageSlots) {
        messageHead_ = (messageHead_ + 1) % kMessageSlots;
        --messageCount_;
    }
    std::memcpy(messages_[(messageHead_ + messageCount_) % kMessageSlots], line, sizeof line);
    ++messageCount_;
}

// Worker, while the main thread takes no pictures: buffers for pictures of
// width x height, all free. Kept when they are large enough already.
void LiveOutput::prepareBuffers(const VideoWriterOptions &options)
{
    pictureBytes_ = pictureBytesOf(options.layout, options.width, options.height);
    const size_t count = livePoolBuffers(pictureBytes_, settings_.poolBytes);
    if (buffers_.size() != count || buffers_.front().size() < pictureBytes_)
        buffers_.assign(count, std::vector<uint8_t>(pictureBytes_));
    free_ = std::make_unique<SpscRing<int>>(count);
    queued_ = std::make_unique<SpscRing<Picture>>(count);
    for (size_t i = 0; i < count; ++i) free_->push(static_cast<int>(i));
}

// Worker: pictures queued while no writer is open go back unwritten.
void LiveOutput::recycleQueued()
{
    Picture picture;
    while (queued_ && queued_->pop(picture)) free_->push(picture.buffer);
}

void LiveOutput::beginSession(Session &session)
{
    ignoreOutputSignals();
    offered_.store(0, std::memory_order_relaxed);
    written_.store(0, std::memory_order_relaxed);
    dropped_.store(0, std::memory_order_relaxed);
    session.writer.reset();
    session.firstTime = session.lastPts = -1;
    session.retryMillis = settings_.firstRetryMillis;
    session.retryAt = Clock::now();
    session.failedOpens = 0;
    session.everOpened = false;
    prepareBuffers(session.options);
}

// Worker: writes what is queued. false when there was nothing to do.
bool LiveOutput::writeQueued(Session &session)
{
    bool worked = false;
    Picture picture;
    while (session.writer && queued_->pop(picture)) {
        worked = true;
        if (session.firstTime < 0) session.firstTime = picture.timeMicros;
        // Strictly increasing even if two pictures share a clock reading.
        const int64_t pts = std::max(picture.timeMicros - session.firstTime, session.lastPts + 1);
        std::string error;
        const bool ok = session.writer->write(buffers_[static_cast<size_t>(picture.buffer)].data(), pts, &error);
        free_->push(picture.buffer);
        if (ok) {
            session.lastPts = pts;
            written_.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        accepting_.store(0, std::memory_order_release);
        if (settings_.reconnect) {
            post(true, "%s; reconnecting every %.1f to %.1f s", error.c_str(), settings_.firstRetryMillis / 1000.0,
                 settings_.lastRetryMillis / 1000.0);
            session.writer.reset();
            session.failedOpens = 1;  // this fault has its line: the retries stay quiet
            session.retryMillis = settings_.firstRetryMillis;
            session.retryAt = Clock::now() + std::chrono::milliseconds(session.retryMillis);
        } else {
            post(true, "%s", error.c_str());
            // The trailer may fail too (a full disk); what was written plays.
            std::string ignored;
            session.writer->finish(&ignored);
            session.writer.reset();
            failedGeneration_.store(session.generation, std::memory_order_release);
            endSession(session, "cut short by the fault, playable up to it");
        }
    }
    return worked;
}

// Worker: one step of a running session: open (or reopen) the target when
// due, then write what is queued. false when there was nothing to do.
bool LiveOutput::sessionStep(Session &session)
{
    if (session.writer) return writeQueued(session);
    recycleQueued();
    if (Clock::now() < session.retryAt) return false;
    std::string error;
    session.writer = settings_.open(session.options, &error);
    if (!session.writer) {
        if (!settings_.reconnect) {
            post(true, "%s", error.c_str());
            failedGeneration_.store(session.generation, std::memory_order_release);
            session.generation = 0;  // nothing to finish
            return true;
        }
        // One line for the fault; the retries that follow say nothing until
        // one succeeds.
        if (session.failedOpens++ == 0)
            post(true, "%s; retrying every %.1f to %.1f s", error.c_str(), session.retryMillis / 1000.0,
                 settings_.lastRetryMillis / 1000.0);
        session.retryAt = Clock::now() + std::chrono::milliseconds(session.retryMillis);
        session.retryMillis = std::min(session.retryMillis * 2, settings_.lastRetryMillis);
        return true;
    }
    // A reopened stream starts its times again at zero.
    session.firstTime = session.lastPts = -1;
    session.openedAt = Clock::now();
    if (session.everOpened)
        post(false, "streaming again to %dx%d %s", session.options.width, session.options.height,
             session.options.target.c_str());
    else if (session.failedOpens > 0)
        post(false, "streaming to %dx%d %s after %d failed attempts", session.options.width, session.options.height,
             session.options.target.c_str(), session.failedOpens);
    else
        post(false, "%s %dx%d %s", settings_.reconnect ? "streaming to" : "recording to", session.options.width,
             session.options.height, session.options.target.c_str());
    session.failedOpens = 0;
    session.everOpened = true;
    accepting_.store(session.generation, std::memory_order_release);
    return true;
}

// Worker: writes what is queued, finishes the file and prints the summary
// (the counts the tests compare with the file).
void LiveOutput::endSession(Session &session, const char *how)
{
    accepting_.store(0, std::memory_order_release);
    if (session.writer) {
        writeQueued(session);
        std::string error;
        if (session.writer && !session.writer->finish(&error)) post(true, "%s", error.c_str());
    }
    recycleQueued();
    if (!session.everOpened) {
        post(false, "%s stopped before it could be opened", session.options.target.c_str());
        session.generation = 0;
        return;
    }
    const double seconds = session.lastPts > 0 ? static_cast<double>(session.lastPts) / 1e6 : 0.0;
    post(false, "%s %s: %llu frames drawn, %llu written, %llu dropped, %.3f s", session.options.target.c_str(), how,
         static_cast<unsigned long long>(framesOffered()), static_cast<unsigned long long>(framesWritten()),
         static_cast<unsigned long long>(framesDropped()), seconds);
    session.writer.reset();
    session.generation = 0;
}

void LiveOutput::run()
{
    Session session;
    uint32_t startedGeneration = 0;  // the last generation begun, run or not
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const bool active = session.generation != 0;
        const bool wantOn = requestedOn_ && !quit_;
        if (active && (!wantOn || requestedGeneration_ != session.generation)) {
            lock.unlock();
            endSession(session, "finished");
            lock.lock();
            continue;
        }
        if (!active && wantOn && requestedGeneration_ != startedGeneration) {
            startedGeneration = session.generation = requestedGeneration_;
            session.options = requested_;
            workerIdle_ = false;
            lock.unlock();
            beginSession(session);
            lock.lock();
            continue;
        }
        if (!active && quit_) break;
        if (active) {
            lock.unlock();
            const bool worked = sessionStep(session);
            lock.lock();
            if (worked) continue;
        } else {
            if (!workerIdle_) {
                workerIdle_ = true;
                idle_.notify_all();
            }
            // Idle: only a command (given under the lock) wakes the worker.
            wake_.wait(lock);
            continue;
        }
        // Running: pictures are announced without the lock, so a wake-up
        // may be missed; look again after a short while anyway.
        wake_.wait_for(lock, kPollInterval);
    }
    workerIdle_ = true;
    idle_.notify_all();
}

}  // namespace morux

// LiveOutput: one live output of the show (the recording or the stream): a
// worker thread that encodes pictures with a VideoWriter, fed from a bounded
// pool of picture buffers the frame fills.
//
// Threads: start, stop, offer, takeMessage and the counters are called by
// the main thread; the worker thread opens the writer, encodes, retries and
// finishes. The frame neither waits for the worker nor allocates: offer()
// copies into a free buffer, or counts the picture as dropped when the
// worker has none free. The worker allocates the buffers when an output
// starts; they live until the LiveOutput is destroyed (or a start with a
// larger picture replaces them).
//
// Timestamps: each picture carries the time it was drawn (microseconds on a
// steady clock); the file's times are those less the first picture's, so
// the output has the show's real (variable) frame rate.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "spsc_ring.h"
#include "video_writer.h"

namespace morux {

using WriterOpener =
    std::function<std::unique_ptr<VideoWriter>(const VideoWriterOptions &options, std::string *error)>;

struct LiveOutputSettings {
    // The first word of every line the output prints ("record", "stream").
    std::string label;
    // A stream reopens its target with back-off when it cannot be opened or
    // a write fails (the receiver went away); a recording ends at a fault.
    bool reconnect = false;
    // The pool of picture buffers is about this many bytes, between
    // kMinBuffers and kMaxBuffers pictures.
    size_t poolBytes = 64u << 20;
    // Back-off of a stream: the first wait, doubled up to the last.
    int firstRetryMillis = 500;
    int lastRetryMillis = 8000;
    WriterOpener open = [](const VideoWriterOptions &options, std::string *error) {
        return VideoWriter::open(options, error);
    };
};

// Pool size for pictures of frameBytes: about poolBytes, clamped to the bounds.
size_t livePoolBuffers(size_t frameBytes, size_t poolBytes);

class LiveOutput {
public:
    static constexpr size_t kMinBuffers = 3;
    static constexpr size_t kMaxBuffers = 32;
    static constexpr size_t kMessageBytes = 240;

    explicit LiveOutput(LiveOutputSettings settings);
    ~LiveOutput();  // stops (finishing the file) and joins the worker
    LiveOutput(const LiveOutput &) = delete;
    LiveOutput &operator=(const LiveOutput &) = delete;

    // Main thread. Asks the worker to open options.target (copied into room
    // reserved at construction, so a target up to 4095 bytes allocates
    // nothing here) and take pictures of options.width x options.height.
    // A running output is stopped first.
    void start(const VideoWriterOptions &options);
    // Main thread. The worker writes the pictures queued so far, then
    // finishes the file and prints its summary.
    void stop();
    // Main thread: started and neither stopped nor ended by a fault.
    bool running() const { return wanted_ && failedGeneration_.load(std::memory_order_acquire) != generation_; }
    // Main thread: the worker has the target open and takes pictures.
    bool accepting() const { return wanted_ && accepting_.load(std::memory_order_acquire) == generation_; }
    // Main thread: one picture (width x height in the layout started with,
    // see PictureLayout) drawn at timeMicros. Copies it or counts it dropped; ignored
    // while not accepting. Only the end of the program passes waitForRoom:
    // the last pictures wait (up to a few seconds) for a free buffer
    // instead of being dropped.
    void offer(const uint8_t *picture, int64_t timeMicros, bool waitForRoom = false);
    // Main thread: as offer, for an output started with the planes layout,
    // given the width x height RGBA picture (rows bottom-up) instead: it is
    // converted into the free buffer (rgbaBottomUpToPlanes), which costs the
    // frame no more than copying the RGBA would and leaves the worker only
    // the encoding.
    void offerRgbaAsPlanes(const uint8_t *rgba, int width, int height, int64_t timeMicros, bool waitForRoom = false);
    // Main thread: waits until the worker has finished what it was doing
    // (the file of a stopped output finalised). For the end of the program.
    void waitIdle();

    // Main thread: the next line the worker reported (opened, fault, retry,
    // finished), at most one per call, without waiting; false when none.
    bool takeMessage(char *out, size_t size);
    // Main thread: pictures dropped since the last call.
    uint32_t takeDropped();

    // Any thread.
    uint64_t framesOffered() const { return offered_.load(std::memory_order_relaxed); }
    uint64_t framesWritten() const { return written_.load(std::memory_order_relaxed); }
    uint64_t framesDropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    struct Picture {
        int buffer = -1;
        int64_t timeMicros = 0;
    };
    struct Session;

    void run();
    void post(bool fault, const char *format, ...) __attribute__((format(printf, 3, 4)));
    void prepareBuffers(const VideoWriterOptions &options);
    void recycleQueued();
    void beginSession(Session &session);
    int takeFreeBuffer(bool waitForRoom);
    void queue(int buffer, int64_t timeMicros);
    bool sessionStep(Session &session);
    bool writeQueued(Session &session);
    void endSession(Session &session, const char *how);

    LiveOutputSettings settings_;

    // Main thread only.
    bool wanted_ = false;
    uint32_t generation_ = 0;
    uint32_t droppedSinceTaken_ = 0;

    // Commands, under mutex_ (held briefly on both sides, never during I/O).
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    VideoWriterOptions requested_;
    uint32_t requestedGeneration_ = 0;
    bool requestedOn_ = false;
    bool quit_ = false;
    bool workerIdle_ = true;

    // The pool: buffers and their two rings, replaced only by the worker
    // while the main thread takes no pictures (accepting_ is not the main
    // thread's generation).
    std::vector<std::vector<uint8_t>> buffers_;
    std::unique_ptr<SpscRing<int>> free_;         // worker -> main
    std::unique_ptr<SpscRing<Picture>> queued_;   // main -> worker
    size_t pictureBytes_ = 0;

    std::atomic<uint32_t> accepting_{0};  // the generation the worker takes pictures for
    std::atomic<uint32_t> failedGeneration_{0};  // the generation a fault ended
    std::atomic<uint64_t> offered_{0}, written_{0}, dropped_{0};

    // Lines for the console, from the worker; the main thread takes them
    // with try_lock, so it never waits for the worker.
    std::mutex messagesMutex_;
    static constexpr int kMessageSlots = 8;
    char messages_[kMessageSlots][kMessageBytes] = {};
    int messageHead_ = 0, messageCount_ = 0;

    std::thread worker_;
};

}  // namespace morux

// Start-up: the still pictures of a sub-bank read ahead on a few threads
// through the image source's DecodePixelFile, while the main thread opens the
// files and creates the textures in slot order. No GL here; the threads are
// joined when the object goes, so none outlives the scan.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "moruPixelFrame.h"

namespace morux {

class PicturePrefetch {
public:
    // Starts up to threads threads on the frames, in order (with none, each
    // frame is read by take).
    PicturePrefetch(MoruPixelDecodeFile decode, std::vector<PixelFrame> frames, unsigned threads);
    PicturePrefetch(const PicturePrefetch &) = delete;
    PicturePrefetch &operator=(const PicturePrefetch &) = delete;
    // Joins the threads and frees the pictures that were never taken.
    ~PicturePrefetch();

    size_t size() const { return jobs_.size(); }
    // Frame i's picture, taken once, in order: waits while a thread reads it,
    // reads it here when no thread has begun it yet. true when the source
    // accepted it: its library fields are then copied into target, whose own
    // fields (name, title, path, slot) stay, the pixels are target's and
    // target's readAhead is MORU_PIXEL_READ_AHEAD (the hand-over to
    // OpenPixelFile).
    bool take(size_t i, PixelFrame &target);

    // The threads started for that many frames: no more than asked, no more
    // than frames.
    static unsigned threadsFor(size_t frames, unsigned threads);

private:
    struct Job {
        PixelFrame frame;
        int answer = 1;
        bool done = false;
    };

    void work();
    // Claims the next job not yet begun; false when there is none.
    bool claim(size_t &index);
    void decodeJob(size_t index);

    MoruPixelDecodeFile decode_;
    std::vector<Job> jobs_;
    std::mutex mutex_;
    std::condition_variable decoded_;
    size_t next_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace morux

#include "picture_prefetch.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace morux {

PicturePrefetch::PicturePrefetch(MoruPixelDecodeFile decode, std::vector<PixelFrame> frames, unsigned threads)
    : decode_(decode)
{
    jobs_.reserve(frames.size());
    for (const PixelFrame &frame : frames) jobs_.push_back(Job{frame});
    const unsigned count = threadsFor(jobs_.size(), threads);
    threads_.reserve(count);
    // A thread that cannot be started leaves its share to take().
    try {
        for (unsigned i = 0; i < count; ++i) threads_.emplace_back(&PicturePrefetch::work, this);
    } catch (const std::system_error &) {
    }
}

PicturePrefetch::~PicturePrefetch()
{
    {
        // Frames not begun yet are not read any more.
        std::lock_guard<std::mutex> lock(mutex_);
        next_ = jobs_.size();
    }
    for (std::thread &thread : threads_) thread.join();
    for (Job &job : jobs_)
        if (job.answer == 0) std::free(job.frame.pixels);
}

unsigned PicturePrefetch::threadsFor(size_t frames, unsigned threads)
{
    return static_cast<unsigned>(std::min<size_t>(frames, threads));
}

bool PicturePrefetch::claim(size_t &index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (next_ >= jobs_.size()) return false;
    index = next_++;
    return true;
}

// The job's frame is this thread's alone until done is set under the lock.
void PicturePrefetch::decodeJob(size_t index)
{
    Job &job = jobs_[index];
    const int answer = decode_(&job.frame);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job.answer = answer;
        job.done = true;
    }
    decoded_.notify_all();
}

void PicturePrefetch::work()
{
    size_t index = 0;
    while (claim(index)) decodeJob(index);
}

bool PicturePrefetch::take(size_t i, PixelFrame &target)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (i >= next_) {
        next_ = i + 1;
        lock.unlock();
        decodeJob(i);
        lock.lock();
    }
    Job &job = jobs_[i];
    decoded_.wait(lock, [&job] { return job.done; });
    if (job.answer != 0) return false;
    // The fields a source writes lie together in the record, dynamic to tmax.
    constexpr size_t kFirst = offsetof(PixelFrame, dynamic);
    constexpr size_t kEnd = offsetof(PixelFrame, pictureCount);
    std::memcpy(reinterpret_cast<char *>(&target) + kFirst, reinterpret_cast<const char *>(&job.frame) + kFirst,
                kEnd - kFirst);
    // The picture is target's now, and the hand-over says so.
    target.readAhead = MORU_PIXEL_READ_AHEAD;
    job.answer = 1;
    job.frame.pixels = nullptr;
    return true;
}

}  // namespace morux

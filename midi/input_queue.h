// The bounded queue between the MIDI system's input threads and the frame:
// producers push raw messages from any thread, the frame drains packed ones.
// Past its bound a message is dropped and counted; a message of more than
// three bytes is not packed and counted apart.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace morux {

class InputQueue {
public:
    explicit InputQueue(size_t capacity);
    InputQueue(const InputQueue &) = delete;
    InputQueue &operator=(const InputQueue &) = delete;

    // Any thread. Packs and queues a message of 1 to 3 bytes.
    void pushBytes(const unsigned char *bytes, size_t count);
    // Any thread. false (and counted) when the queue is full.
    bool push(int32_t message);

    // Moves up to room messages, oldest first, into out; answers how many.
    int drain(int32_t *out, int room);

    // Counts since the last call.
    uint64_t takeDropped() { return dropped_.exchange(0); }
    uint64_t takeSkipped() { return skipped_.exchange(0); }

    size_t capacity() const { return ring_.size(); }

private:
    std::mutex mutex_;
    std::vector<int32_t> ring_;
    size_t head_ = 0;  // oldest message
    size_t size_ = 0;
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> skipped_{0};
};

}  // namespace morux

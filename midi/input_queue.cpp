/*
 * A mutex-guarded fixed ring of packed messages: pushBytes packs raw bytes into one int32 and
 * queues it, drain copies out the oldest, and failures only raise atomic counters.
 */
#include "input_queue.h"

#include "midi_text_format.h"

namespace morux {

InputQueue::InputQueue(size_t capacity) : ring_(capacity) {}

void InputQueue::pushBytes(const unsigned char *bytes, size_t count)
{
    if (count == 0) return;
    int32_t message = 0;
    if (!packMidiBytes(bytes, count, message)) {
        ++skipped_;
        return;
    }
    push(message);
}

bool InputQueue::push(int32_t message)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // With capacity 0 every push stops here, before the modulo, so nothing divides by zero.
    if (size_ == ring_.size()) {
        ++dropped_;
        return false;
    }
    ring_[(head_ + size_) % ring_.size()] = message;
    ++size_;
    return true;
}

int InputQueue::drain(int32_t *out, int room)
{
    std::lock_guard<std::mutex> lock(mutex_);
    int taken = 0;
    while (taken < room && size_ > 0) {
        out[taken++] = ring_[head_];
        head_ = (head_ + 1) % ring_.size();
        --size_;
    }
    return taken;
}

}  // namespace morux

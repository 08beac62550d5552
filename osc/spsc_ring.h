// A bounded single-producer single-consumer ring, free of locks: one thread
// of ours (a network server, a sender) on one side, the frame on the other.
// The producer may stage several items and publish them together, so a
// group (an OSC bundle, a tempo pair) reaches the frame whole.
// Capacity is fixed at construction (the only allocation); push and pop
// neither block nor allocate.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace morux {

template <typename T>
class SpscRing {
public:
    // capacity is rounded up to a power of two.
    explicit SpscRing(size_t capacity)
    {
        size_t size = 1;
        while (size < capacity) size <<= 1;
        items_.resize(size);
        mask_ = size - 1;
    }
    SpscRing(const SpscRing &) = delete;
    SpscRing &operator=(const SpscRing &) = delete;

    size_t capacity() const { return items_.size(); }

    // Producer: room left for staging.
    size_t room() const { return items_.size() - (staged_ - head_.load(std::memory_order_acquire)); }
    // Producer: writes item behind the published ones, invisible until commit.
    bool stage(const T &item)
    {
        if (room() == 0) return false;
        items_[staged_ & mask_] = item;
        ++staged_;
        return true;
    }
    // Producer: publishes everything staged.
    void commit() { tail_.store(staged_, std::memory_order_release); }
    bool push(const T &item)
    {
        if (!stage(item)) return false;
        commit();
        return true;
    }

    // Consumer: the oldest published item, if any.
    bool pop(T &out)
    {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        out = items_[head & mask_];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    std::vector<T> items_;
    size_t mask_ = 0;
    alignas(64) std::atomic<size_t> head_{0};  // next item the consumer takes
    alignas(64) std::atomic<size_t> tail_{0};  // end of the published items
    size_t staged_ = 0;                        // producer only: end of the staged items
};

}  // namespace morux

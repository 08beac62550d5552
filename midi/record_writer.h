// Appends sent MIDI messages to a record file on a thread of its own, so the
// frame never waits for the disk. The frame hands over messages with their
// time; past the buffer's bound they are dropped and counted.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morux {

class RecordWriter {
public:
    explicit RecordWriter(size_t capacity);
    RecordWriter(const RecordWriter &) = delete;
    RecordWriter &operator=(const RecordWriter &) = delete;
    // Writes what is still buffered and closes the file.
    ~RecordWriter();

    // Opens path for appending and starts the writer; false with errno set
    // when the file cannot be opened.
    bool open(const std::string &path);
    bool isOpen() const { return file_ != nullptr; }

    // Buffers count messages sent at milliseconds; answers how many were
    // dropped for want of room.
    size_t append(uint32_t milliseconds, const int32_t *messages, size_t count);

    // Waits until everything handed over so far is in the file.
    void flush();
    void close();

private:
    struct Entry {
        uint32_t milliseconds;
        int32_t message;
    };

    void run();
    void writeBatch(const std::vector<Entry> &batch, size_t count);

    std::FILE *file_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::vector<Entry> pending_;
    size_t pendingCount_ = 0;
    uint64_t handedOver_ = 0;
    uint64_t inFile_ = 0;
    bool stopping_ = false;
};

}  // namespace morux

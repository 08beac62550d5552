/*
 * Passes sent messages from the frame to a file through a fixed buffer shared under one mutex.
 * append copies into pending_ and wakes the writer thread, which moves them into its own batch,
 * formats and writes them with the lock released, then counts them in inFile_. flush waits until
 * inFile_ reaches handedOver_. close sets stopping_ and joins the thread, so the thread's last
 * pass drains what is left.
 */
#include "record_writer.h"

#include <algorithm>

#include "midi_text_format.h"

namespace morux {

RecordWriter::RecordWriter(size_t capacity) : pending_(capacity) {}

RecordWriter::~RecordWriter() { close(); }

bool RecordWriter::open(const std::string &path)
{
    close();
    // Append mode keeps earlier sessions' lines; the header line below marks where each session
    // starts.
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) return false;
    std::fputs("# morux MIDI record: seconds since this session's start, status, data 1, data 2\n", file_);
    std::fflush(file_);
    // A previous close left this true; without the reset the new thread would return after its
    // first pass.
    stopping_ = false;
    thread_ = std::thread(&RecordWriter::run, this);
    return true;
}

size_t RecordWriter::append(uint32_t milliseconds, const int32_t *messages, size_t count)
{
    if (!file_ || count == 0) return 0;
    size_t taken = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        while (taken < count && pendingCount_ < pending_.size())
            pending_[pendingCount_++] = Entry{milliseconds, messages[taken++]};
        handedOver_ += taken;
    }
    wake_.notify_one();
    // With capacity 4, 3 pending and 3 handed over, 1 is taken and 2 are answered as dropped.
    return count - taken;
}

void RecordWriter::flush()
{
    if (!file_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    written_.wait(lock, [this] { return inFile_ == handedOver_; });
}

void RecordWriter::close()
{
    if (!file_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    std::fclose(file_);
    file_ = nullptr;
}

void RecordWriter::run()
{
    std::vector<Entry> batch(pending_.size());
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || pendingCount_ > 0; });
        const size_t count = pendingCount_;
        std::copy(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count), batch.begin());
        pendingCount_ = 0;
        const bool last = stopping_;
        lock.unlock();
        writeBatch(batch, count);
        lock.lock();
        inFile_ += count;
        written_.notify_all();
        // Messages appended during the final write find pendingCount_ above zero, so they get one
        // more pass before the thread returns.
        if (last && pendingCount_ == 0) return;
    }
}

void RecordWriter::writeBatch(const std::vector<Entry> &batch, size_t count)
{
    char line[kMidiRecordLineMax];
    for (size_t i = 0; i < count; ++i) {
        const size_t length = formatMidiRecordLine(line, batch[i].milliseconds, batch[i].message);
        std::fwrite(line, 1, length, file_);
    }
    std::fflush(file_);
}

}  // namespace morux

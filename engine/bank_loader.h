// The texture banks' still pictures read on worker threads, handed to the
// main thread in the order they were asked for, which uploads them (one a
// frame while the show plays); and the rescan of the bank folders that a
// reload asks for, also on a worker, which compares what the folders hold
// with what the slots hold. No GL here.
//
// Threads: submit, requestRescan, take and setHolds are called by the main
// thread; the workers only decode, stat and list. Room is fixed (kRoom
// entries, made in the constructor), so submitting and taking allocate
// nothing; a full queue refuses and counts.
//
// Ownership: an entry's pixels (DecodePixelFile's malloc buffer) belong to
// the loader until take hands the entry over; entries never taken are freed
// by the destructor.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "moruPixelFrame.h"

namespace morux {

// The frame's names for a bank file; false when they do not fit its fields.
// The PixelFrame fields hold 31 characters of name and 255 of path; a longer
// file is left out rather than opened under a cut name.
bool describeBankFile(PixelFrame &frame, const std::string &path, const std::string &file);
// Names of 2 characters or fewer ("." and "..") are passed over.
inline bool isBankFileName(const std::string &file) { return file.size() > 2; }
// The folder of sub-bank s's still pictures under root ("" is the working directory).
std::string stillFolder(const std::string &root, int subBank);
// The folder of sub-bank s's movies under root.
std::string movieFolder(const std::string &root, int subBank);
// The file's modification time in nanoseconds; 0 when it cannot be looked at.
int64_t fileModificationTime(const char *path);

class BankLoader {
public:
    static constexpr int kSlots = 128;
    static constexpr int kSubBanks = 16;
    static constexpr int kSlotsPerSubBank = 8;
    static constexpr size_t kRoom = 512;

    enum class Work : uint8_t { Decode, Remove, Rescan };
    // The answer of an entry whose file no worker read (no DecodePixelFile):
    // the main thread opens it itself.
    static constexpr int kNotRead = -1;

    struct Entry {
        Work work = Work::Decode;
        // name, title and path of the file; slot: the slot it goes to, or -1
        // for the sub-bank's next free slot, chosen when taken (start-up).
        PixelFrame frame{};
        int subBank = 0;
        int nameIndex = -1;     // start-up: the file's place in its sub-bank's listing
        bool replaces = false;  // reload: the slot shows an older picture of this file
        bool movie = false;     // reload: a file of the movs folder, opened by the movie decoder
        int64_t mtime = 0;      // the file's modification time (ns) when it was read
        int answer = 1;         // DecodePixelFile's answer, or kNotRead
    };

    // What a slot holds as the rescan sees it: nothing, a bank picture, a
    // bank movie, or something no rescan touches (the feedback texture, and
    // the movies when there is no movie decoder).
    enum class Holds : uint8_t { Nothing, Still, Other, Movie };

    // decode may be null (every entry then answers kNotRead); threads 0 reads
    // each entry in take. decodeMovie (the movie source's DecodePixelFile)
    // opens the movies a rescan finds; without it the rescan leaves the movs
    // folders alone.
    BankLoader(MoruPixelDecodeFile decode, std::string root, unsigned threads,
               MoruPixelDecodeFile decodeMovie = nullptr);
    BankLoader(const BankLoader &) = delete;
    BankLoader &operator=(const BankLoader &) = delete;
    ~BankLoader();

    // Queues a picture to read; false (and counted) when the queue is full.
    bool submit(const Entry &entry);
    // Queues a rescan of every sub-bank's movs (with a movie decoder) and
    // imgs folders. It runs once every entry before it has been taken, and
    // queues what it finds, movies first: Remove for a slot whose file is
    // gone, Decode for a changed file (into its slot) and for a new one (into
    // a free slot of its sub-bank, reserved at once).
    bool requestRescan();
    // The oldest entry once it is done: false when there is none or (without
    // wait) it is not done yet; with wait, an entry no worker has begun is
    // read here. A Rescan entry taken says the rescan is over; its answer is
    // the number of entries it queued.
    bool take(Entry &out, bool wait);
    bool empty() const;
    // What slot holds now (the main thread tells after each change).
    void setHolds(int slot, Holds holds, const char *path, int64_t mtime);
    // The compressed layouts the GL driver takes (layoutsOffered), given to
    // the movies a rescan opens; the main thread tells before the first rescan.
    void offerMovieLayouts(uint8_t layouts);
    // Entries refused because the queue was full, since the last call.
    unsigned takeRefused();

    static unsigned threadsFor(unsigned wanted);

private:
    enum class State : uint8_t { Queued, Begun, Done };
    struct Place {
        Entry entry;
        State state = State::Queued;
    };
    struct Held {
        Holds holds = Holds::Nothing;
        int64_t mtime = 0;
        char path[sizeof(PixelFrame::path)] = {};
    };
    struct Found {
        std::string file, path;
        int64_t mtime;
    };

    void work();
    bool claimable() const;
    bool pushLocked(const Entry &entry, State state);
    void run(size_t index, std::unique_lock<std::mutex> &lock);
    void read(Entry &entry) const;
    void rescan(Entry &marker, std::unique_lock<std::mutex> &lock);
    int queueChanges(int subBank, const std::vector<Found> &found, Holds kind);

    MoruPixelDecodeFile decode_;
    MoruPixelDecodeFile decodeMovie_;
    uint8_t movieLayouts_ = 0;
    std::string root_;
    size_t ahead_;
    std::vector<Place> ring_;
    std::array<Held, kSlots> held_{};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    size_t head_ = 0, claim_ = 0, tail_ = 0;  // running counts; ring index = count % kRoom
    bool stop_ = false;
    unsigned refused_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace morux

#include "bank_loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "files_in_path.h"
#include "path_join.h"
#include "working_folder.h"

namespace morux {

bool describeBankFile(PixelFrame &frame, const std::string &path, const std::string &file)
{
    if (file.size() > sizeof frame.name - 1 || path.size() > sizeof frame.path - 1) return false;
    std::snprintf(frame.name, sizeof frame.name, "%s", file.c_str());
    std::snprintf(frame.title, sizeof frame.title, "%s", file.c_str());
    std::snprintf(frame.path, sizeof frame.path, "%s", path.c_str());
    return true;
}

std::string stillFolder(const std::string &root, int subBank)
{
    char relative[64];
    std::snprintf(relative, sizeof relative, "texture_bank000/subbank%.2d/imgs", subBank);
    return inWorkingFolder(root, relative);
}

std::string movieFolder(const std::string &root, int subBank)
{
    char relative[64];
    std::snprintf(relative, sizeof relative, "texture_bank000/subbank%.2d/movs", subBank);
    return inWorkingFolder(root, relative);
}

namespace {
int64_t modificationTimeOf(const struct stat &st)
{
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}
}  // namespace

// 0 when the file cannot be looked at (it is then read, and fails, anyway).
int64_t fileModificationTime(const char *path)
{
    struct stat st {};
    if (stat(path, &st) != 0) return 0;
    return modificationTimeOf(st);
}

unsigned BankLoader::threadsFor(unsigned wanted) { return std::min(wanted, 8u); }

BankLoader::BankLoader(MoruPixelDecodeFile decode, std::string root, unsigned threads, MoruPixelDecodeFile decodeMovie)
    : decode_(decode), decodeMovie_(decodeMovie), root_(std::move(root)), ring_(kRoom)
{
    const unsigned count = threadsFor(threads);
    // Two pictures waiting beside each one being read: the uploads never wait
    // for a worker, and the pictures on the CPU stay few.
    ahead_ = count + 2;
    // A thread that cannot be started leaves its share to take().
    try {
        for (unsigned i = 0; i < count; ++i) threads_.emplace_back(&BankLoader::work, this);
    } catch (const std::system_error &) {
    }
}

BankLoader::~BankLoader()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread &thread : threads_) thread.join();
    for (size_t i = head_; i < tail_; ++i) {
        Entry &entry = ring_[i % kRoom].entry;
        if (entry.answer == 0) std::free(entry.frame.pixels);
    }
}

bool BankLoader::pushLocked(const Entry &entry, State state)
{
    if (tail_ - head_ >= kRoom) {
        ++refused_;
        return false;
    }
    Place &place = ring_[tail_++ % kRoom];
    place.entry = entry;
    place.state = state;
    return true;
}

bool BankLoader::submit(const Entry &entry)
{
    bool pushed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pushed = pushLocked(entry, State::Queued);
    }
    if (pushed) changed_.notify_all();
    return pushed;
}

bool BankLoader::requestRescan()
{
    Entry marker;
    marker.work = Work::Rescan;
    return submit(marker);
}

bool BankLoader::empty() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return head_ == tail_;
}

void BankLoader::setHolds(int slot, Holds holds, const char *path, int64_t mtime)
{
    if (slot < 0 || slot >= kSlots) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Held &held = held_[static_cast<size_t>(slot)];
    held.holds = holds;
    held.mtime = mtime;
    std::snprintf(held.path, sizeof held.path, "%s", path ? path : "");
}

void BankLoader::offerMovieLayouts(uint8_t layouts)
{
    std::lock_guard<std::mutex> lock(mutex_);
    movieLayouts_ = layouts;
}

unsigned BankLoader::takeRefused()
{
    std::lock_guard<std::mutex> lock(mutex_);
    const unsigned refused = refused_;
    refused_ = 0;
    return refused;
}

// The next entry may be begun: a picture while fewer than ahead_ are being
// read or wait to be taken; a rescan only once everything before it was
// taken, so that it compares the folders with what the slots really hold.
bool BankLoader::claimable() const
{
    if (claim_ >= tail_) return false;
    const Place &next = ring_[claim_ % kRoom];
    if (next.state == State::Done) return true;  // a removal: passed over
    if (next.entry.work == Work::Rescan) return claim_ == head_;
    return claim_ - head_ < ahead_;
}

// Called with the lock held, which it gives up while it reads.
void BankLoader::run(size_t index, std::unique_lock<std::mutex> &lock)
{
    Place &place = ring_[index % kRoom];
    place.state = State::Begun;
    if (place.entry.work == Work::Rescan) {
        rescan(place.entry, lock);
    } else if (place.entry.work == Work::Decode) {
        // The entry is this thread's alone until it is marked done.
        lock.unlock();
        read(place.entry);
        lock.lock();
    }
    place.state = State::Done;
    changed_.notify_all();
}

void BankLoader::read(Entry &entry) const
{
    entry.mtime = fileModificationTime(entry.frame.path);
    const MoruPixelDecodeFile decode = entry.movie ? decodeMovie_ : decode_;
    entry.answer = decode ? decode(&entry.frame) : kNotRead;
}

void BankLoader::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || claimable(); });
        if (stop_) return;
        const size_t index = claim_++;
        if (ring_[index % kRoom].state != State::Done) run(index, lock);
    }
}

bool BankLoader::take(Entry &out, bool wait)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (head_ == tail_) return false;
    Place &place = ring_[head_ % kRoom];
    if (place.state == State::Queued && claim_ == head_ && (wait || threads_.empty())) run(claim_++, lock);
    if (place.state != State::Done) {
        if (!wait) return false;
        changed_.wait(lock, [&place] { return place.state == State::Done; });
    }
    out = place.entry;
    place.entry.frame.pixels = nullptr;
    // An entry queued done (a removal) may be taken before a worker passed it.
    claim_ = std::max(claim_, ++head_);
    lock.unlock();
    changed_.notify_all();
    return true;
}

// Lists every sub-bank's movs and imgs folders and the files' modification
// times without the lock, then compares under it.
void BankLoader::rescan(Entry &marker, std::unique_lock<std::mutex> &lock)
{
    lock.unlock();
    std::array<std::vector<Found>, kSubBanks> movies, stills;
    const auto list = [](const std::string &folder, std::vector<Found> &found) {
        const FilesInPath listing(folder + "/*?.?*");
        for (const std::string &file : listing.names()) {
            if (!isBankFileName(file)) continue;
            const std::string path = pathJoin(folder, file);
            struct stat st {};
            if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            found.push_back({file, path, modificationTimeOf(st)});
        }
    };
    for (int s = 0; s < kSubBanks; ++s) {
        if (decodeMovie_) list(movieFolder(root_, s), movies[static_cast<size_t>(s)]);
        list(stillFolder(root_, s), stills[static_cast<size_t>(s)]);
    }
    lock.lock();
    int queued = 0;
    for (int s = 0; s < kSubBanks; ++s) {
        if (decodeMovie_) queued += queueChanges(s, movies[static_cast<size_t>(s)], Holds::Movie);
        queued += queueChanges(s, stills[static_cast<size_t>(s)], Holds::Still);
    }
    marker.answer = queued;
}

// One sub-bank's files of one kind (its movies or its stills): slots whose
// file is gone are emptied, changed files read again into their slots, new
// files read into free slots (reserved now, so a second rescan does not place
// them twice). Lock held.
int BankLoader::queueChanges(int subBank, const std::vector<Found> &found, Holds kind)
{
    const bool movie = kind == Holds::Movie;
    int queued = 0;
    const int first = subBank * kSlotsPerSubBank;
    for (int slot = first; slot < first + kSlotsPerSubBank; ++slot) {
        Held &held = held_[static_cast<size_t>(slot)];
        if (held.holds != kind) continue;
        const auto same = std::find_if(found.begin(), found.end(), [&held](const Found &f) { return f.path == held.path; });
        Entry entry;
        entry.subBank = subBank;
        entry.movie = movie;
        entry.frame.slot = slot;
        if (same == found.end()) {
            entry.work = Work::Remove;
            std::snprintf(entry.frame.path, sizeof entry.frame.path, "%s", held.path);
            held.holds = Holds::Nothing;
            held.path[0] = '\0';
            if (pushLocked(entry, State::Done)) ++queued;
        } else if (same->mtime != held.mtime) {
            describeBankFile(entry.frame, same->path, same->file);
            if (movie) entry.frame.layoutsOffered = movieLayouts_;
            entry.replaces = true;
            held.mtime = same->mtime;
            if (pushLocked(entry, State::Queued)) ++queued;
        }
    }
    for (const Found &f : found) {
        const auto isHeld = [&f, kind](const Held &held) { return held.holds == kind && f.path == held.path; };
        if (std::any_of(held_.begin() + first, held_.begin() + first + kSlotsPerSubBank, isHeld)) continue;
        const auto freeSlot = std::find_if(held_.begin() + first, held_.begin() + first + kSlotsPerSubBank,
                                           [](const Held &held) { return held.holds == Holds::Nothing; });
        Entry entry;
        entry.subBank = subBank;
        entry.movie = movie;
        if (movie) entry.frame.layoutsOffered = movieLayouts_;
        if (!describeBankFile(entry.frame, f.path, f.file)) {
            std::printf("reload: %s skipped, names hold at most %zu characters and paths %zu\n", f.path.c_str(),
                        sizeof entry.frame.name - 1, sizeof entry.frame.path - 1);
            continue;
        }
        if (freeSlot == held_.begin() + first + kSlotsPerSubBank) {
            std::printf("reload: no free slot in sub-bank %d for %s\n", subBank, f.path.c_str());
            continue;
        }
        entry.frame.slot = static_cast<int>(freeSlot - held_.begin());
        freeSlot->holds = kind;
        freeSlot->mtime = f.mtime;
        std::snprintf(freeSlot->path, sizeof freeSlot->path, "%s", f.path.c_str());
        if (pushLocked(entry, State::Queued)) ++queued;
    }
    return queued;
}

}  // namespace morux

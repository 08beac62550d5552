// The sets folder on a thread of its own, so that the frame never waits on a
// file: the frame hands a save over (a copy into room made at construction,
// under a lock the thread holds only to copy) or asks for the previous or
// next set, and later takes a set the thread has read. The thread formats,
// writes (writeFileAtomically), lists and reads. A save of a kind still
// waiting when the next of that kind comes is replaced by the newer state and
// counted. Owned by the engine; every call but the thread's own from the main
// thread.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace morux {

class SetStore {
public:
    // Messages one set holds at most: every controller of every channel.
    static constexpr int kCapacity = 16 * 128;
    static constexpr int kNameBytes = 256;
    enum class SaveKind { Timed, Autosave };

    // folder: where the sets are (created on the first save); the thread starts.
    explicit SetStore(std::string folder);
    // Writes the saves still waiting, then stops the thread.
    ~SetStore();
    SetStore(const SetStore &) = delete;
    SetStore &operator=(const SetStore &) = delete;

    // The state to save as a set (the first kCapacity messages).
    void save(SaveKind kind, const int32_t *messages, int count);
    // Ask for the set before (step < 0) or after the set saved or loaded
    // last, in name order; the thread reads it, takeLoaded hands it out.
    void askLoad(int step);
    // A set the thread has read, once: its messages (all of them fit in
    // kCapacity) into out and its path into path (kNameBytes); -1 when none is
    // ready. Never waits for the thread.
    int takeLoaded(int32_t *out, char *path);
    // Returns once every save and load asked before is done (or has failed).
    void flush();
    // Saves replaced before the thread took them, since the last call.
    uint32_t takeReplacedSaves();

    const std::string &folder() const { return folder_; }
    // Path of the autosave in the folder.
    std::string autosavePath() const { return folder_ + "/autosave.txt"; }

private:
    struct Buffer {
        std::array<int32_t, kCapacity> messages{};
        int count = 0;
        bool waiting = false;
    };

    void run();
    void write(SaveKind kind, const Buffer &buffer);
    void load(int step);

    const std::string folder_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    Buffer pending_[2];    // by SaveKind, filled by the frame
    Buffer working_;       // the thread's copy while it writes
    Buffer loaded_;        // read by the thread, waiting for takeLoaded
    char loadedPath_[kNameBytes] = {};
    int loadStep_ = 0;     // asked by the frame, 0: none
    bool busy_ = false;    // the thread works on something taken from above
    bool stopping_ = false;
    uint32_t replaced_ = 0;
    std::string current_;  // name of the set saved or loaded last (thread only)
    std::thread thread_;
};

}  // namespace morux

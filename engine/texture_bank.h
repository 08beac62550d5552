// The 128 texture slots with their pixel frames, the scan that fills them
// from the texture bank folders texture_bank000/subbankNN/{movs,imgs}, the
// per-frame upkeep of the slots that show moving pictures, and the reload of
// the still pictures while the show plays.
//
// Still pictures are read on worker threads (BankLoader) and uploaded by the
// main thread, one new picture a frame, after which their pixels are freed:
// the texture holds the picture (include/moruPixelFrame.h, version 5).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bank_loader.h"
#include "console_sink.h"
#include "moruPixelFrame.h"
#include "pixel_source.h"
#include "texture_slot.h"

namespace morux {

class TextureBank {
public:
    static constexpr int kSlotCount = 128;
    static constexpr int kSubBanks = 16;
    static constexpr int kSlotsPerSubBank = 8;
    static constexpr size_t kMaxFileName = sizeof(PixelFrame::name) - 1;
    static constexpr size_t kMaxFilePath = sizeof(PixelFrame::path) - 1;
    // Told the slot whose picture (and rectangle) changed after the scan.
    using SlotChanged = std::function<void(int slot)>;

    // 128 empty slots and 128 cleared frames (frame time 0).
    TextureBank();
    TextureBank(const TextureBank &) = delete;
    TextureBank &operator=(const TextureBank &) = delete;
    ~TextureBank();

    // Slot 0 becomes the empty side x side RGBA texture "Feedback".
    void createFeedbackSlot(int side);

    // Fills each sub-bank's eight slots, movies first, then images, in byte
    // order of the file names; in sub-bank 0 the movie scan keeps slot 0 for
    // the feedback texture (screen source loaded) and the next one for live
    // video (video source loaded). A file its source rejects leaves its slot
    // to the next file. Banks are looked for under root ("" is the working
    // directory). Pictures are read on up to readAheadThreads threads through
    // the image source's DecodePixelFile (0, or a source without it: each is
    // read when its file is opened); what is printed and which slot gets which
    // file stay the same. scan returns with every slot filled.
    void scan(const PixelSources &sources, const std::string &root, const ConsoleSink &console,
              unsigned readAheadThreads = std::thread::hardware_concurrency());
    // The stage's aspect (width / height) for the sub-banks whose aspect file
    // (bank_aspect.h) asks to fit or fill; set before scan. 0: all stretched.
    void setStageAspect(float aspect) { stageAspect_ = aspect; }
    // The same, but only the movies are opened now: the pictures are read on
    // the threads and come in through applyLoaded (and loadNow) while the
    // show plays; each sub-bank's slots are still given in file order.
    void startScan(const PixelSources &sources, const std::string &root, const ConsoleSink &console,
                   unsigned readAheadThreads = std::thread::hardware_concurrency());
    void setSlotChanged(SlotChanged changed) { slotChanged_ = std::move(changed); }

    // Every display pass: the pictures read since, in the order asked, until
    // one new picture has been uploaded (removals and rejections cost no
    // upload and are applied on the way, at most a few a frame). Never waits.
    void applyLoaded();
    // Start-up: a slot a track is about to show that its sub-bank's pictures
    // may still fill is filled now, waiting for its picture if need be.
    void loadNow(int slot);
    // True until every start-up picture has been applied.
    bool loading() const { return startupPending_ > 0; }
    // Rescans the movs and imgs folders (on a worker): new files take free
    // slots, changed files (modification time) are read (movies opened and
    // their first picture decoded) again, removed files leave their slot
    // empty; the changes arrive through applyLoaded, one new picture or movie
    // a frame. Movies are reloaded when the movie source has DecodePixelFile.
    // Asked while the start-up pictures still come in, it runs once they are in.
    void requestReload();

    // Start-up: every slot marked dirty and refreshed.
    void refreshAll();
    // The first display pass: slots 1 to 127 marked dirty, each movie advanced
    // once, then refreshed.
    void primeMovies(PixelSource *movies);
    // Every display pass: each dirty slot with a moving picture gets the frame
    // time, its movie advanced and its texture refreshed.
    void updateDynamic(PixelSource *movies, float frameTime);

    TextureSlot &slot(int i) { return slots_[static_cast<size_t>(i)]; }
    TextureSlot *slots() { return slots_.data(); }
    PixelFrame &frame(int i) { return frames_[static_cast<size_t>(i)]; }

private:
    // One sub-bank's start-up scan: movies and images share its eight slots,
    // so the count runs on from the movie folder to the image folder.
    struct SubBank {
        std::string folder;
        std::vector<std::string> names;  // the imgs folder's listing
        size_t nextName = 0;             // the next name to ask the loader for
        size_t printed = 0;              // names whose lines are printed
        int offset = 0;
        int count = 0;
        int pending = 0;
        bool done = true;
        BankAspect aspect = BankAspect::Stretch;  // its aspect file's (bank_aspect.h)
    };

    void beginScan(const PixelSources &sources, const std::string &root, const ConsoleSink &console,
                   unsigned readAheadThreads);
    void scanSubBank(int s, const PixelSources &sources, const std::string &root);
    void scanMovies(SubBank &bank, PixelSource &movies);
    void askForPictures(int s);
    void printNames(SubBank &bank, size_t end);
    void finishIfDone(int s);
    // Applies one entry taken from the loader; true when it uploaded a picture.
    bool apply(BankLoader::Entry &entry);
    bool applyStartup(BankLoader::Entry &entry);
    bool applyReload(BankLoader::Entry &entry);
    // Opens the picture in frames_[slot] and uploads it; false when rejected.
    bool openInto(int slot, PixelFrame &picture, int answer);
    // Hands a movie its reader opened to the movie source and the slot; false when refused.
    bool openMovieInto(int slot, PixelFrame &movie);
    void empty(int slot);
    void changed(int slot);

    std::array<TextureSlot, kSlotCount> slots_;
    std::array<PixelFrame, kSlotCount> frames_{};
    std::array<SubBank, kSubBanks> subBanks_;
    int lastFilled_ = 1;
    float stageAspect_ = 0.0f;
    int startupPending_ = 0;
    bool reloadWanted_ = false;
    int picturesLoaded_ = 0;
    PixelSource *images_ = nullptr;
    PixelSource *movies_ = nullptr;
    ConsoleSink console_;
    SlotChanged slotChanged_;
    std::unique_ptr<BankLoader> loader_;
};

}  // namespace morux

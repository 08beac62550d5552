// The 128 texture slots with their pixel frames, the scan that fills them
// from the texture bank folders texture_bank000/subbankNN/{movs,imgs}, and the
// per-frame upkeep of the slots that show moving pictures.
#pragma once

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "console_sink.h"
#include "files_in_path.h"
#include "moruPixelFrame.h"
#include "picture_prefetch.h"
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

    // 128 empty slots and 128 cleared frames (frame time 0).
    TextureBank();
    TextureBank(const TextureBank &) = delete;
    TextureBank &operator=(const TextureBank &) = delete;

    // Slot 0 becomes the empty side x side RGBA texture "Feedback".
    void createFeedbackSlot(int side);

    // Fills each sub-bank's eight slots, movies first, then images, in byte
    // order of the file names; in sub-bank 0 the movie scan keeps slot 0 for
    // the feedback texture (screen source loaded) and the next one for live
    // video (video source loaded). Banks are looked for under root ("" is the
    // working directory). When the image source exports DecodePixelFile, each
    // sub-bank's pictures are read ahead on up to readAheadThreads threads
    // (0: each picture is read when its file is opened, also where the number
    // of CPUs is unknown); what is printed and which slot gets which file stay
    // the same.
    void scan(const PixelSources &sources, const std::string &root, const ConsoleSink &console,
              unsigned readAheadThreads = std::thread::hardware_concurrency());
    // The stage's aspect (width / height) for the sub-banks whose aspect file
    // (bank_aspect.h) asks to fit or fill; set before scan. 0: all stretched.
    void setStageAspect(float aspect) { stageAspect_ = aspect; }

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
    struct SubBankScan;
    void scanFolder(SubBankScan &scan, PixelSource &source, TextureSlot::Kind kind, const ConsoleSink &console);
    bool fillFrame(int slot, const std::string &folder, const std::string &file);
    static std::vector<PixelFrame> filesToOpen(const FilesInPath &listing, const SubBankScan &scan);

    std::array<TextureSlot, kSlotCount> slots_;
    std::array<PixelFrame, kSlotCount> frames_{};
    int lastFilled_ = 1;
    float stageAspect_ = 0.0f;
};

}  // namespace morux

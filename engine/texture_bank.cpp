#include "texture_bank.h"

#include <cstdio>
#include <memory>

#include "bank_aspect.h"
#include "path_join.h"
#include "working_folder.h"

namespace morux {

// One sub-bank's scan: movies and images share its eight slots, so the count
// runs on from the movie folder to the image folder.
struct TextureBank::SubBankScan {
    std::string folder;
    int offset = 0;
    int count = 0;
    MoruPixelDecodeFile readAhead = nullptr;
    unsigned readAheadThreads = 1;
    BankAspect aspect = BankAspect::Stretch;
};

namespace {

// The frame's names for a bank file; false when they do not fit its fields.
// The PixelFrame fields hold 31 characters of name and 255 of path; a longer
// file is left out rather than opened under a cut name.
bool describeFile(PixelFrame &frame, const std::string &path, const std::string &file)
{
    if (file.size() > TextureBank::kMaxFileName || path.size() > TextureBank::kMaxFilePath) return false;
    std::snprintf(frame.name, sizeof frame.name, "%s", file.c_str());
    std::snprintf(frame.title, sizeof frame.title, "%s", file.c_str());
    std::snprintf(frame.path, sizeof frame.path, "%s", path.c_str());
    return true;
}

// Names of 2 characters or fewer ("." and "..") are passed over.
bool isBankFileName(const std::string &file) { return file.size() > 2; }

}  // namespace

TextureBank::TextureBank() = default;

void TextureBank::createFeedbackSlot(int side) { slots_[0].createEmpty("Feedback", side, side, 4); }

void TextureBank::scan(const PixelSources &sources, const std::string &root, const ConsoleSink &console,
                       unsigned readAheadThreads)
{
    PixelSource *images = sources.imageFeed();
    const MoruPixelDecodeFile readAhead = images ? images->decodePixelFile() : nullptr;
    const int bank = 0;
    for (int s = 0; s < kSubBanks; ++s) {
        char relative[64];
        std::snprintf(relative, sizeof relative, "texture_bank%.3d/subbank%.2d", bank, s);
        const std::string subBank = inWorkingFolder(root, relative);
        SubBankScan scan;
        scan.offset = bank * kSlotCount + s * kSlotsPerSubBank;
        scan.readAhead = readAhead;
        scan.readAheadThreads = readAheadThreads;
        const BankAspectSetting aspect = readBankAspect(subBank);
        if (!aspect.warning.empty()) std::fprintf(stderr, "morux: %s\n", aspect.warning.c_str());
        scan.aspect = aspect.mode;
        if (PixelSource *movies = sources.movieFeed()) {
            if (bank == 0 && s == 0) scan.count = (sources.hasScreenFeed() ? 1 : 0) + (sources.hasVideoFeed() ? 1 : 0);
            scan.folder = subBank + "/movs";
            scanFolder(scan, *movies, TextureSlot::kMovie, console);
        }
        if (images) {
            scan.folder = subBank + "/imgs";
            scanFolder(scan, *images, TextureSlot::kStillImage, console);
        }
    }
}

bool TextureBank::fillFrame(int slot, const std::string &folder, const std::string &file)
{
    PixelFrame described{};
    if (!describeFile(described, pathJoin(folder, file), file)) {
        std::printf(" skipped, names hold at most %zu characters and paths %zu\n", kMaxFileName, kMaxFilePath);
        return false;
    }
    described.slot = slot;
    described.layoutsOffered = TextureSlot::compressedLayoutsOffered();
    frames_[static_cast<size_t>(slot)] = described;
    return true;
}

// The files that the image scan opens whatever their sources answer: the
// first ones, in listing order, up to the sub-bank's free slots. (Before file
// k of them is opened at most k - 1 slots were taken after the movies, so the
// sub-bank is not full yet; rejected files only make room for more.)
std::vector<PixelFrame> TextureBank::filesToOpen(const FilesInPath &listing, const SubBankScan &scan)
{
    std::vector<PixelFrame> frames;
    const size_t freeSlots = static_cast<size_t>(kSlotsPerSubBank - scan.count);
    for (const std::string &file : listing.names()) {
        if (frames.size() >= freeSlots) break;
        PixelFrame frame{};
        if (isBankFileName(file) && describeFile(frame, pathJoin(scan.folder, file), file)) frames.push_back(frame);
    }
    return frames;
}

// A file that its source rejects leaves its slot to the next file. The scan
// stops once the sub-bank's eight slots are taken, also when the movies took
// all of them before the images begin.
void TextureBank::scanFolder(SubBankScan &scan, PixelSource &source, TextureSlot::Kind kind,
                             const ConsoleSink &console)
{
    const bool movie = kind == TextureSlot::kMovie;
    const FilesInPath listing(scan.folder + "/*?.?*");
    std::unique_ptr<PicturePrefetch> ahead;
    if (!movie && scan.readAhead && scan.readAheadThreads > 0 && scan.count < kSlotsPerSubBank)
        ahead = std::make_unique<PicturePrefetch>(scan.readAhead, filesToOpen(listing, scan), scan.readAheadThreads);
    size_t aheadTaken = 0;
    for (const std::string &file : listing.names()) {
        if (scan.count >= kSlotsPerSubBank) break;
        std::printf(movie ? "callback::Reading  Movie file ...%s %d" : "callback::Reading RGB Movie file ...%s %d",
                    file.c_str(), static_cast<int>(file.size()));
        if (!isBankFileName(file)) continue;
        const int target = scan.offset + scan.count;
        if (!fillFrame(target, scan.folder, file)) continue;
        PixelFrame &frame = frames_[static_cast<size_t>(target)];
        if (!movie && console) {
            char line[300];
            std::snprintf(line, sizeof line, "Reading RGB Movie file ...%s", frame.path);
            console(line);
        }
        // The files read ahead come in the same order as the files opened here.
        if (ahead && aheadTaken < ahead->size()) ahead->take(aheadTaken++, frame);
        if (source.openPixelFile(&frame) != 0) {
            if (movie)
                std::printf("Error Reading movie file\n");
            else
                std::printf("Error Reading image file %s\n", frame.path);
            continue;
        }
        source.play(&frame);
        TextureSlot &slot = slots_[static_cast<size_t>(target)];
        slot.setAspect(scan.aspect, stageAspect_);
        slot.attachFrame(&frame);
        slot.setKind(kind);
        ++scan.count;
        lastFilled_ = target;
    }
    std::printf(movie ? "numMovies %d imgs\n" : "ImageList %d imgs\n", lastFilled_);
}

void TextureBank::refreshAll()
{
    for (TextureSlot &slot : slots_) {
        slot.markDirty();
        slot.refresh();
    }
}

void TextureBank::primeMovies(PixelSource *movies)
{
    for (int i = 1; i < kSlotCount; ++i) {
        TextureSlot &slot = slots_[static_cast<size_t>(i)];
        slot.markDirty();
        if (movies && slot.holdsMovie()) movies->updateFrame(slot.frame());
        slot.refresh();
    }
}

void TextureBank::updateDynamic(PixelSource *movies, float frameTime)
{
    for (TextureSlot &slot : slots_) {
        if (!slot.needsUpdate()) continue;
        if (movies && slot.holdsMovie()) {
            slot.frame()->frameTime = frameTime;
            movies->updateFrame(slot.frame());
        }
        slot.refresh();
    }
}

}  // namespace morux

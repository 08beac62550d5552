#include "texture_bank.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <malloc.h>

#include "bank_aspect.h"
#include "files_in_path.h"
#include "path_join.h"
#include "working_folder.h"

namespace morux {

namespace {

// The most entries applyLoaded takes in one frame beside its one upload.
constexpr int kEntriesPerFrame = 16;

void printSkipped()
{
    std::printf(" skipped, names hold at most %zu characters and paths %zu\n", TextureBank::kMaxFileName,
                TextureBank::kMaxFilePath);
}

}  // namespace

TextureBank::TextureBank() = default;

// The loader's threads end before the slots and frames go.
TextureBank::~TextureBank() { loader_.reset(); }

void TextureBank::createFeedbackSlot(int side) { slots_[0].createEmpty("Feedback", side, side, 4); }

void TextureBank::scan(const PixelSources &sources, const std::string &root, const ConsoleSink &console,
                       unsigned readAheadThreads)
{
    // Each sub-bank's pictures are in before the next is listed, so the lines
    // come out in the order of a scan that reads each file when it opens it.
    beginScan(sources, root, console, readAheadThreads);
    BankLoader::Entry entry;
    for (int s = 0; s < kSubBanks; ++s) {
        scanSubBank(s, sources, root);
        while (loader_->take(entry, true)) apply(entry);
    }
}

void TextureBank::startScan(const PixelSources &sources, const std::string &root, const ConsoleSink &console,
                            unsigned readAheadThreads)
{
    beginScan(sources, root, console, readAheadThreads);
    for (int s = 0; s < kSubBanks; ++s) scanSubBank(s, sources, root);
}

void TextureBank::beginScan(const PixelSources &sources, const std::string &root, const ConsoleSink &console,
                            unsigned readAheadThreads)
{
    console_ = console;
    images_ = sources.imageFeed();
    movies_ = sources.movieFeed();
    // Every sub-bank's pictures are awaited until its scan is over.
    startupPending_ = images_ ? kSubBanks : 0;
    loader_ = std::make_unique<BankLoader>(images_ ? images_->decodePixelFile() : nullptr, root, readAheadThreads,
                                           movies_ ? movies_->decodePixelFile() : nullptr);
    if (slots_[0].valid()) loader_->setHolds(0, BankLoader::Holds::Other, "", 0);
    if (movies_) loader_->offerMovieLayouts(TextureSlot::compressedLayoutsOffered());
}

void TextureBank::scanSubBank(int s, const PixelSources &sources, const std::string &root)
{
    const int bank = 0;
    char relative[64];
    std::snprintf(relative, sizeof relative, "texture_bank%.3d/subbank%.2d", bank, s);
    SubBank &sub = subBanks_[static_cast<size_t>(s)];
    sub = SubBank{};
    sub.offset = bank * kSlotCount + s * kSlotsPerSubBank;
    const BankAspectSetting aspect = readBankAspect(inWorkingFolder(root, relative));
    if (!aspect.warning.empty()) std::fprintf(stderr, "morux: %s\n", aspect.warning.c_str());
    sub.aspect = aspect.mode;
    if (PixelSource *movies = sources.movieFeed()) {
        if (bank == 0 && s == 0) sub.count = (sources.hasScreenFeed() ? 1 : 0) + (sources.hasVideoFeed() ? 1 : 0);
        sub.folder = movieFolder(root, s);  // the rescan matches its movies by this path
        scanMovies(sub, *movies);
    }
    if (!images_) return;
    sub.folder = stillFolder(root, s);
    sub.names = FilesInPath(sub.folder + "/*?.?*").names();
    sub.done = false;
    askForPictures(s);
    finishIfDone(s);
}

// A file that its source rejects leaves its slot to the next file; the scan
// stops once the sub-bank's eight slots are taken.
void TextureBank::scanMovies(SubBank &sub, PixelSource &movies)
{
    const FilesInPath listing(sub.folder + "/*?.?*");
    for (const std::string &file : listing.names()) {
        if (sub.count >= kSlotsPerSubBank) break;
        std::printf("callback::Reading  Movie file ...%s %d", file.c_str(), static_cast<int>(file.size()));
        if (!isBankFileName(file)) continue;
        const int target = sub.offset + sub.count;
        PixelFrame described{};
        if (!describeBankFile(described, pathJoin(sub.folder, file), file)) {
            printSkipped();
            continue;
        }
        described.slot = target;
        described.layoutsOffered = TextureSlot::compressedLayoutsOffered();
        PixelFrame &frame = frames_[static_cast<size_t>(target)];
        frame = described;
        if (movies.openPixelFile(&frame) != 0) {
            std::printf("Error Reading movie file\n");
            continue;
        }
        movies.play(&frame);
        TextureSlot &slot = slots_[static_cast<size_t>(target)];
        slot.setAspect(sub.aspect, stageAspect_);
        slot.attachFrame(&frame);
        slot.setKind(TextureSlot::kMovie);
        // A movie source that cannot open movies off the frame loop keeps its
        // movies out of the reload.
        const bool reloadable = movies.decodePixelFile() != nullptr;
        loader_->setHolds(target, reloadable ? BankLoader::Holds::Movie : BankLoader::Holds::Other, frame.path,
                          reloadable ? fileModificationTime(frame.path) : 0);
        ++sub.count;
        lastFilled_ = target;
    }
    std::printf("numMovies %d imgs\n", lastFilled_);
}

// Asks for the next files of the listing until the pictures asked for would
// fill the sub-bank's free slots (a rejected one makes room for the next).
void TextureBank::askForPictures(int s)
{
    SubBank &sub = subBanks_[static_cast<size_t>(s)];
    while (sub.count + sub.pending < kSlotsPerSubBank && sub.nextName < sub.names.size()) {
        const size_t index = sub.nextName++;
        const std::string &file = sub.names[index];
        BankLoader::Entry entry;
        if (!isBankFileName(file) || !describeBankFile(entry.frame, pathJoin(sub.folder, file), file)) continue;
        entry.subBank = s;
        entry.nameIndex = static_cast<int>(index);
        entry.frame.slot = -1;
        if (!loader_->submit(entry)) continue;
        ++sub.pending;
        // The console line when the reading starts, as the scan said it
        // before the first frame when it read each file itself: the terminal
        // then shows the show's messages, not pictures arriving frame by frame.
        if (console_) {
            char line[300];
            std::snprintf(line, sizeof line, "Reading RGB Movie file ...%s", entry.frame.path);
            console_(line);
        }
    }
}

// The lines a scan prints for the names before end: each name, and for a name
// too long for the frame why it is skipped.
void TextureBank::printNames(SubBank &sub, size_t end)
{
    for (; sub.printed < end && sub.printed < sub.names.size(); ++sub.printed) {
        const std::string &file = sub.names[sub.printed];
        std::printf("callback::Reading RGB Movie file ...%s %d", file.c_str(), static_cast<int>(file.size()));
        if (!isBankFileName(file)) continue;
        PixelFrame unused{};
        if (!describeBankFile(unused, pathJoin(sub.folder, file), file)) printSkipped();
    }
}

void TextureBank::finishIfDone(int s)
{
    SubBank &sub = subBanks_[static_cast<size_t>(s)];
    if (sub.done || sub.pending > 0) return;
    if (sub.count < kSlotsPerSubBank) printNames(sub, sub.names.size());
    std::printf("ImageList %d imgs\n", lastFilled_);
    sub.done = true;
    sub.names.clear();
    if (--startupPending_ > 0) return;
    std::printf("texture bank: %d pictures loaded\n", picturesLoaded_);
    // The pictures' memory, freed after each upload, goes back to the system:
    // the allocator keeps freed blocks of its arenas otherwise.
    malloc_trim(0);
    std::fflush(stdout);
    if (reloadWanted_) requestReload();
}

bool TextureBank::apply(BankLoader::Entry &entry)
{
    if (entry.work == BankLoader::Work::Rescan) {
        std::printf("reload: %d changes found\n", entry.answer);
        return false;
    }
    return entry.frame.slot < 0 ? applyStartup(entry) : applyReload(entry);
}

// The file takes the sub-bank's next slot, or is rejected with its lines and
// the next file asked for.
bool TextureBank::applyStartup(BankLoader::Entry &entry)
{
    const int s = entry.subBank;
    SubBank &sub = subBanks_[static_cast<size_t>(s)];
    --sub.pending;
    printNames(sub, static_cast<size_t>(entry.nameIndex));
    std::printf("callback::Reading RGB Movie file ...%s %d", entry.frame.name, static_cast<int>(strlen(entry.frame.name)));
    sub.printed = static_cast<size_t>(entry.nameIndex) + 1;
    const int target = sub.offset + sub.count;
    entry.frame.slot = target;
    const bool uploaded = openInto(target, entry.frame, entry.answer);
    if (uploaded) {
        loader_->setHolds(target, BankLoader::Holds::Still, entry.frame.path, entry.mtime);
        ++sub.count;
        lastFilled_ = target;
    } else {
        std::printf("Error Reading image file %s\n", entry.frame.path);
        askForPictures(s);
    }
    finishIfDone(s);
    return uploaded;
}

bool TextureBank::applyReload(BankLoader::Entry &entry)
{
    const int slot = entry.frame.slot;
    if (entry.work == BankLoader::Work::Remove) {
        std::printf("reload: slot %d emptied, %s is gone\n", slot, entry.frame.path);
        std::fflush(stdout);
        // The movie source closes the movie (off the frame loop); nothing
        // writes into its picture buffer any more.
        if (entry.movie && movies_) {
            movies_->finalize(&frames_[static_cast<size_t>(slot)]);
            std::free(frames_[static_cast<size_t>(slot)].pixels);
        }
        empty(slot);
        changed(slot);
        return false;
    }
    // A picture that no longer reads is not opened again on this thread; a
    // movie is only taken as its reader opened it (opening one here would
    // stall the frame).
    const bool opened = entry.movie ? entry.answer == 0 && openMovieInto(slot, entry.frame)
                                    : entry.answer <= 0 && openInto(slot, entry.frame, entry.answer);
    if (!opened) {
        std::fprintf(stderr, "morux: reload: cannot read the %s %s%s\n", entry.movie ? "movie" : "picture",
                     entry.frame.path,
                     entry.replaces ? ", its slot keeps the picture it had" : ", its slot stays empty");
        if (!entry.replaces) loader_->setHolds(slot, BankLoader::Holds::Nothing, "", 0);
        return false;
    }
    std::printf("reload: %s %s slot %d\n", entry.frame.path, entry.replaces ? "read again into" : "in", slot);
    std::fflush(stdout);
    changed(slot);
    return true;
}

// A picture read ahead is handed to OpenPixelFile as such; one that was not
// (kNotRead, or rejected by the reader) is opened and read here, so that the
// source says why it rejects it. Once uploaded, a still picture's pixels are
// freed: the texture holds it.
bool TextureBank::openInto(int slot, PixelFrame &picture, int answer)
{
    picture.slot = slot;
    picture.readAhead = answer == 0 ? MORU_PIXEL_READ_AHEAD : 0;
    if (answer != 0) {
        PixelFrame described{};
        describeBankFile(described, picture.path, picture.name);
        described.slot = slot;
        picture = described;
    }
    if (images_->openPixelFile(&picture) != 0) {
        if (answer == 0) std::free(picture.pixels);
        return false;
    }
    PixelFrame &frame = frames_[static_cast<size_t>(slot)];
    TextureSlot &target = slots_[static_cast<size_t>(slot)];
    frame = picture;
    images_->play(&frame);
    target.setAspect(subBanks_[static_cast<size_t>(slot / kSlotsPerSubBank)].aspect, stageAspect_);
    target.attachFrame(&frame);
    target.setKind(TextureSlot::kStillImage);
    if (!frame.dynamic) {
        std::free(frame.pixels);
        frame.pixels = nullptr;
    }
    ++picturesLoaded_;
    return true;
}

// The movie was opened and its first picture decoded on a reader thread: the
// movie source takes it over without reading, and it plays on from that
// picture (no Play, which would seek back and decode it again here).
bool TextureBank::openMovieInto(int slot, PixelFrame &movie)
{
    movie.slot = slot;
    movie.readAhead = MORU_PIXEL_READ_AHEAD;
    if (!movies_ || movies_->openPixelFile(&movie) != 0) {
        std::free(movie.pixels);
        return false;
    }
    PixelFrame &frame = frames_[static_cast<size_t>(slot)];
    TextureSlot &target = slots_[static_cast<size_t>(slot)];
    // The movie the slot showed is closed: its buffer is free to go.
    if (frame.dynamic) std::free(frame.pixels);
    frame = movie;
    target.setAspect(subBanks_[static_cast<size_t>(slot / kSlotsPerSubBank)].aspect, stageAspect_);
    target.attachFrame(&frame);
    target.setKind(TextureSlot::kMovie);
    target.markDirty();
    target.refresh();
    return true;
}

void TextureBank::empty(int slot)
{
    slots_[static_cast<size_t>(slot)].release();
    frames_[static_cast<size_t>(slot)] = PixelFrame{};
}

void TextureBank::changed(int slot)
{
    if (slotChanged_) slotChanged_(slot);
}

void TextureBank::applyLoaded()
{
    if (!loader_) return;
    if (const unsigned refused = loader_->takeRefused())
        std::fprintf(stderr, "morux: %u bank pictures not read, the loader's queue was full\n", refused);
    BankLoader::Entry entry;
    for (int n = 0; n < kEntriesPerFrame && loader_->take(entry, false); ++n)
        if (apply(entry)) return;
}

void TextureBank::loadNow(int slot)
{
    if (!loader_ || startupPending_ == 0 || slot < 0 || slot >= kSlotCount) return;
    const SubBank &sub = subBanks_[static_cast<size_t>(slot / kSlotsPerSubBank)];
    BankLoader::Entry entry;
    while (!sub.done && !slots_[static_cast<size_t>(slot)].valid() && loader_->take(entry, true)) apply(entry);
}

void TextureBank::requestReload()
{
    if (!loader_) return;
    reloadWanted_ = startupPending_ > 0;
    if (reloadWanted_) return;
    if (!loader_->requestRescan()) std::fprintf(stderr, "morux: reload not done, the loader's queue is full\n");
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

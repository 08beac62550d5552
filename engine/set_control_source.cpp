/*
 * Feeds sets into frames: queue and collect's read from the store both fill messages_ and pass it
 * through checkSlots, then collect pushes from next_ until the frame is full, so count_ and next_
 * carry a long set across frames.
 */
#include "set_control_source.h"

#include <algorithm>
#include <cstdio>

#include "effect_slot.h"
#include "set_file.h"
#include "texture_slot.h"

namespace morux {

namespace {
constexpr int kSlots = 128;
constexpr int kTracks = 16;
}  // namespace

void SetControlSource::queue(const int32_t *messages, int count, const char *path)
{
    // A negative count queues nothing; past kCapacity the rest is cut off.
    count_ = std::clamp(count, 0, SetStore::kCapacity);
    std::copy(messages, messages + count_, messages_.begin());
    next_ = 0;
    checkSlots(path);
}

void SetControlSource::checkSlots(const char *path)
{
    bool effects[kSlots], textures[kSlots], named[kSlots], dropped[kTracks];
    // Only the slots the set names: waiting for a slot the start-up bank
    // still loads waits for its whole sub-bank.
    markTextureSlotsNamed(messages_.data(), count_, named);
    for (int s = 0; s < kSlots; ++s) {
        effects[s] = effectSlots_[s].loaded();
        // Loading first lets a slot still coming in at start-up count as filled in the check
        // below.
        if (named[s] && !textureSlots_[s].valid() && loadTexture_) loadTexture_(s);
        textures[s] = textureSlots_[s].valid();
    }
    // The returned count replaces count_; dropped marks each track left out.
    count_ = dropTracksNamingEmptySlots(messages_.data(), count_, {effects, textures}, dropped);
    for (int t = 0; t < kTracks; ++t)
        if (dropped[t])
            std::fprintf(stderr, "morux: set %s: track %d names a slot no longer filled; the track stays as it is\n",
                         path, t + 1);
}

void SetControlSource::collect(EventList &frame)
{
    if (next_ >= count_ && store_) {
        char path[SetStore::kNameBytes];
        const int count = store_->takeLoaded(messages_.data(), path);
        // A negative count means the store had no set, and the spent queue stays as it is.
        if (count >= 0) {
            count_ = count;
            next_ = 0;
            checkSlots(path);
        }
    }
    while (next_ < count_ && !frame.full()) frame.push(messages_[static_cast<size_t>(next_++)]);
}

}  // namespace morux

// Sets into the frame: the set given at start (--set) and the sets the store
// reads on controller 88 open the next frames, as many messages as the frame
// has room for, the rest in the frames after. Before a set is handed out,
// every track of it that names an effect or texture slot no longer filled is
// left out with one line on stderr, so that track stays as it is. Main thread
// only; no allocation in collect.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "control_source.h"
#include "set_store.h"

namespace morux {

class moruEffect;
class TextureSlot;

class SetControlSource : public ControlSource {
public:
    // The slot tables (128 each) and the store (may be null) are not owned.
    SetControlSource(const moruEffect *effectSlots, const TextureSlot *textureSlots, SetStore *store)
        : effectSlots_(effectSlots), textureSlots_(textureSlots), store_(store)
    {
    }

    // Called for each texture slot the set names that is not filled yet,
    // before the set's slots are checked, so that a picture the bank still
    // loads at start-up is in (TextureBank::loadNow) rather than taken for a
    // slot no longer filled.
    void setTextureLoader(std::function<void(int slot)> loadNow) { loadTexture_ = std::move(loadNow); }

    const char *name() const override { return "sets"; }
    // Queues a set read from path (start-up): its first kCapacity messages.
    void queue(const int32_t *messages, int count, const char *path);
    void collect(EventList &frame) override;

private:
    // Leaves out the tracks naming empty slots and reports them.
    void checkSlots(const char *path);

    const moruEffect *effectSlots_;
    const TextureSlot *textureSlots_;
    SetStore *store_;
    std::function<void(int slot)> loadTexture_;
    std::array<int32_t, SetStore::kCapacity> messages_{};
    int count_ = 0;
    int next_ = 0;
};

}  // namespace morux

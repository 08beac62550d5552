// The engine's control sources: the frame list in registration order, every
// source seeing the routed frame, the fixed room of the list.
#include "control_source_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "moruMidiEvents.h"
#include "posted_control_source.h"

namespace morux {
namespace {

// A posted source that also keeps what it saw after routing.
class SeeingSource : public PostedControlSource {
public:
    using PostedControlSource::PostedControlSource;
    // Keeps a copy of the frame handed on after routing, so the test can compare what each source
    // saw with what was collected; each call replaces the previous copy.
    void frameRouted(const int32_t *messages, int count) override { seen.assign(messages, messages + count); }
    std::vector<int32_t> seen;
};

// Copies the frame's items into a vector so gtest can compare and print them as a whole.
std::vector<int32_t> itemsOf(const EventList &frame) { return {frame.items(), frame.items() + frame.count()}; }

// The frame orders messages by source in registration order (surface, keyboard, midi) and, within
// one source, by post order, not by when they were posted overall: midi posted first yet comes
// last.
TEST(ControlSourceList, TheFrameHoldsEachSourcesMessagesInRegistrationOrderAndAllSeeIt)
{
    SeeingSource surface("surface"), keyboard("keyboard"), midi("midi");
    ControlSourceList sources;
    for (ControlSource *source : {static_cast<ControlSource *>(&surface), static_cast<ControlSource *>(&keyboard),
                                  static_cast<ControlSource *>(&midi)})
        ASSERT_TRUE(sources.add(source));
    midi.post(moruPackMidi(0x90, 60, 1));
    surface.post(moruPackMidi(0xB2, 7, 77));
    keyboard.post(moruPackMidi(0xBF, 25, 127));
    surface.post(moruPackMidi(0xB3, 7, 1));

    EventList frame;
    sources.collect(frame);
    const std::vector<int32_t> expected = {moruPackMidi(0xB2, 7, 77), moruPackMidi(0xB3, 7, 1),
                                           moruPackMidi(0xBF, 25, 127), moruPackMidi(0x90, 60, 1)};
    EXPECT_EQ(itemsOf(frame), expected);
    sources.frameRouted(frame);
    // Each registered source is handed the same whole frame, its own messages and everyone else's.
    for (const SeeingSource *source : {&surface, &keyboard, &midi}) EXPECT_EQ(source->seen, expected) << source->name();

    // Posted messages are handed over once.
    frame.clear();
    // A second collect with nothing new posted yields an empty frame.
    sources.collect(frame);
    EXPECT_EQ(frame.count(), 0);
}

TEST(ControlSourceList, ANinthSourceIsLeftOutWithItsNameOnStderr)
{
    std::vector<std::unique_ptr<PostedControlSource>> owned;
    ControlSourceList sources;
    // Fills the list to kCapacity with sources that are never posted to, so only the refusal below
    // is under test.
    for (int i = 0; i < ControlSourceList::kCapacity; ++i) {
        owned.push_back(std::make_unique<PostedControlSource>("fill"));
        EXPECT_TRUE(sources.add(owned.back().get()));
    }
    PostedControlSource extra("osc");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sources.add(&extra));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "morux: control source osc left out, at most 8\n");
    EXPECT_EQ(sources.count(), ControlSourceList::kCapacity);
}

// Drops are counted at both places a message can be lost: the source's own queue and the frame.
TEST(ControlSourceList, WhatNoLongerFitsIsCountedWhereverItWasDropped)
{
    PostedControlSource keyboard("keyboard");
    // Three past MORU_MAX_EVENTS are refused by the source and counted there.
    for (int i = 0; i < MORU_MAX_EVENTS + 3; ++i) keyboard.post(moruPackMidi(0xBF, 25, 127));
    EXPECT_EQ(keyboard.takeDropped(), 3u);
    EventList frame;
    // With one message already in the frame, only MORU_MAX_EVENTS - 1 of the keyboard's
    // MORU_MAX_EVENTS fit, so the frame counts one drop.
    frame.push(moruPackMidi(0xB0, 7, 1));
    keyboard.collect(frame);
    EXPECT_EQ(frame.count(), MORU_MAX_EVENTS);
    EXPECT_EQ(frame.takeDropped(), 1u);
}

}  // namespace
}  // namespace morux

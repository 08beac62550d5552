/*
 * Tests MidiHost against MIDI libraries loaded at run time: what bind returns and prints for each
 * library, and frames exchanged with the complete fake. FakeMidiport opens the fake again to set
 * the input the library will hand out and to read what the library was last sent. In a frame,
 * collect followed by frameRouted sends the frame's messages and the received ones out together,
 * in the list that is then routed to the tracks and the clock.
 */
#include "midi_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect_slot.h"
#include "event_router.h"
#include "texture_slot.h"

namespace morux {
namespace {

TEST(MidiHostBind, AnswersAndPrintsAsTheLibraryDeserves)
{
    // A missing file fails silently. Without InitializeMidiIn, bind fails and says so. Without
    // CloseMidiOut, InitializeMidiIn still loads and prints, but bind returns 1. The complete fake
    // and the staged library bind with 0.
    const struct {
        const char *path;
        int result;
        const char *printed;
    } cases[] = {
        {MORUX_FAKES "/missing.so", 1, ""},
        {MORUX_FAKES "/midiport_without_initialize.so", 1, "InitializeMidiIn loading failed\n"},
        {MORUX_FAKES "/midiport_without_close_out.so", 1, "InitializeMidiIn successfully loaded\n"},
        {MORUX_FAKES "/midiport_fake.so", 0, "InitializeMidiIn successfully loaded\n"},
        {MORUX_STAGE "/morulib/midiport.so", 0, "InitializeMidiIn successfully loaded\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        MidiHost host;
        ::testing::internal::CaptureStdout();
        const int result = host.bind(c.path);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(result, c.result);
    }
}

// The fake library's own exports, to feed its input and read its output.
class FakeMidiport {
public:
    FakeMidiport()
    {
        // The tests rely on this handle reaching the same input and output lists that the host's
        // handle uses.
        library_.open(MORUX_FAKES "/midiport_fake.so");
        library_.bind("FakeSetInput", setInput_);
        library_.bind("FakeLastOutput", lastOutput_);
    }
    // False if either export could not be bound; SetUp asserts this before any frame test.
    bool ready() const { return setInput_ && lastOutput_; }
    void setInput(const std::vector<int32_t> &messages, int32_t count) { setInput_(messages.data(), count); }
    std::vector<int32_t> lastOutput()
    {
        std::vector<int32_t> out(MORU_MAX_EVENTS);
        out.resize(static_cast<size_t>(lastOutput_(out.data())));
        return out;
    }

private:
    DynamicLibrary library_;
    void (*setInput_)(const int32_t *, int32_t) = nullptr;
    int32_t (*lastOutput_)(int32_t *) = nullptr;
};

class MidiHostFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.ready());
        ::testing::internal::CaptureStdout();
        // The captured stdout only swallows the bind line.
        ASSERT_EQ(host.bind(MORUX_FAKES "/midiport_fake.so"), 0);
        ::testing::internal::GetCapturedStdout();
    }

    // One frame as the engine runs it for this source alone.
    void exchange()
    {
        host.collect(frame);
        host.frameRouted(frame.items(), frame.count());
    }

    FakeMidiport fake;
    MidiHost host;
    EventList frame;
};

TEST_F(MidiHostFrameTest, OpenResultsComeFromTheLibrary)
{
    EXPECT_EQ(host.openIn(), 0);
    // The fake's OpenMidiOut answers 7, so openOut passes the library's result through.
    EXPECT_EQ(host.openOut(), 7);
}

// A panel's control change and the received messages go out together, and
// the same list is then routed: the output carries the panel message in the
// frame in which its track acts on it.
TEST_F(MidiHostFrameTest, PanelMessagesGoOutFirstInTheFrameTheyAreRouted)
{
    const int32_t panelVolume = moruPackMidi(0xB2, 7, 77);
    const std::vector<int32_t> received = {moruPackMidi(0x95, 60, 100), moruPackMidi(0xB0, 22, 30)};
    frame.push(panelVolume);
    fake.setInput(received, 2);

    exchange();

    const std::vector<int32_t> sent = {panelVolume, received[0], received[1]};
    EXPECT_EQ(fake.lastOutput(), sent);
    // The panel message stays first, and the received messages follow it.
    ASSERT_EQ(frame.count(), 3);

    // 16 tracks on channels 0 to 15, sharing tables of 128 slots.
    auto textures = std::make_unique<TextureSlot[]>(128);
    auto effects = std::make_unique<moruEffect[]>(128);
    std::vector<std::unique_ptr<Track>> owned;
    std::vector<Track *> tracks;
    for (int i = 0; i < 16; ++i) {
        owned.push_back(std::make_unique<Track>(i));
        owned.back()->setTables(textures.get(), effects.get());
        tracks.push_back(owned.back().get());
    }
    // The clock's time source always reads 0, and the clock starts at 60 BPM.
    EngineClock clock([] { return 0u; });
    clock.setBpmValue(60.0f);
    SystemState system;
    TextPanel console(32, 3);
    routeEvents(frame.items(), frame.count(), {tracks.data(), 16, clock, system, console});
    // Channel 2's volume controller reaches track 2, and the note on channel 5 reaches track 5.
    // Routing the same list also moves the clock from 60 to 120 BPM.
    EXPECT_EQ(tracks[2]->volume(), 77);
    EXPECT_EQ(tracks[5]->context().msglen, 1);
    EXPECT_FLOAT_EQ(clock.bpm(), 120.0f);
}

TEST_F(MidiHostFrameTest, TrustsTheLibrarysCountNoFurtherThanTheListsRoom)
{
    const std::vector<int32_t> flood(MORU_MAX_EVENTS, moruPackMidi(0x90, 1, 1));
    const struct {
        int32_t claimed;
        int appended;
    } cases[] = {{5000, MORU_MAX_EVENTS}, {-3, 0}, {MORU_MAX_EVENTS, MORU_MAX_EVENTS}, {0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.claimed);
        frame.clear();
        fake.setInput(flood, c.claimed);
        host.collect(frame);
        EXPECT_EQ(frame.count(), c.appended);
        EXPECT_EQ(frame.takeDropped(), 0u);
    }
}

// MIDI input comes after the surface's messages; what no longer fits is
// counted for the engine's once-a-second report.
TEST_F(MidiHostFrameTest, InputBeyondTheFramesRoomIsCountedAsDropped)
{
    // MORU_MAX_EVENTS - 4 surface messages leave room for 4 of the 10 received, so 6 are dropped.
    // The last slot holds the first received message.
    for (int i = 0; i < MORU_MAX_EVENTS - 4; ++i) frame.push(moruPackMidi(0xB0, 7, 1));
    const std::vector<int32_t> received(10, moruPackMidi(0x91, 2, 3));
    fake.setInput(received, 10);
    exchange();
    EXPECT_EQ(frame.count(), MORU_MAX_EVENTS);
    EXPECT_EQ(frame.at(MORU_MAX_EVENTS - 1), received[0]);
    EXPECT_EQ(frame.takeDropped(), 6u);
    EXPECT_EQ(frame.takeDropped(), 0u);
    // The library was sent the full frame.
    EXPECT_EQ(fake.lastOutput().size(), static_cast<size_t>(MORU_MAX_EVENTS));
}

TEST_F(MidiHostFrameTest, AFrameWithoutMessagesStillGoesOutEmpty)
{
    fake.setInput({}, 0);
    frame.push(moruPackMidi(0xB0, 7, 1));
    exchange();
    frame.clear();
    exchange();
    // The second, empty frame is still sent with count 0, so the last output no longer holds the
    // earlier message.
    EXPECT_TRUE(fake.lastOutput().empty());
}

}  // namespace
}  // namespace morux

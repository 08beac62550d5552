// The switcher and the BPM panel driven through their mouse and motion
// entries. Skins are absent, no GL; the BPM panel's clock runs on a time
// source the test sets.
#include <gtest/gtest.h>

#include <cstdint>

#include "bpm_panel.h"
#include "engine_clock.h"
#include "event_router.h"
#include "moruControllers.h"
#include "panel_fixture.h"
#include "skins.h"
#include "switcher_panel.h"
#include "system_state.h"

namespace morux {
namespace {

using morux_test::Message;
using morux_test::messagesOf;
using morux_test::kPress;
using morux_test::kRelease;
using morux_test::record;

// Positions that are multiples of 8 in the 1024-pixel fixture panel, so their fractions convert
// back exactly.
const PixelRect kSlider{64, 64, 256, 32};
const PixelRect kButtonA{64, 128, 64, 64}, kButtonB{192, 128, 64, 64};

std::vector<Message> crossfadeOnEveryChannel(int value)
{
    std::vector<Message> messages;
    // Controller 8 with the same value on channels 0 to 15, in that order.
    for (int channel = 0; channel < 16; ++channel) messages.push_back({channel, 8, value});
    return messages;
}

class SwitcherTest : public ::testing::Test {
protected:
    // The decoder path does not exist, so the skins load no pictures.
    SwitcherTest() : folder_("gui_switcher"), skins_(folder_.path, folder_.path + "/no-decoder.so")
    {
        // sw.lay must be in place before the panel is built, because the panel reads it in its
        // constructor.
        folder_.write("sw.lay", record("SLIDER", kSlider.x, kSlider.y, kSlider.width, kSlider.height) +
                                    record("BTN_A", kButtonA.x, kButtonA.y, kButtonA.width, kButtonA.height) +
                                    record("BTN_B", kButtonB.x, kButtonB.y, kButtonB.width, kButtonB.height) +
                                    record("PREV_A", 512, 512, 256, 256) + record("PREV_B", 768, 512, 256, 256));
        ::testing::internal::CaptureStdout();
        panel_ = std::make_unique<SwitcherPanel>(morux_test::kPanelRect, skins_, tables_.tracks, &system_);
        console_ = ::testing::internal::GetCapturedStdout();
    }
    std::vector<Message> sent() const { return messagesOf(panel_->outgoing()); }

    morux_test::ResourceFolder folder_;
    Skins skins_;
    morux_test::EngineTables tables_;
    SystemState system_;
    std::unique_ptr<SwitcherPanel> panel_;
    std::string console_;
};

TEST_F(SwitcherTest, EchoesEachRecordAndItsFractions)
{
    const std::string slider = "SLIDER 0.062500 0.062500 0.250000 0.031250\n";
    // The output must start with the SLIDER record printed twice: 64 / 1024 = 0.0625 and 32 / 1024
    // = 0.03125.
    EXPECT_EQ(console_.find(slider + slider), 0u) << console_;
}

TEST_F(SwitcherTest, PressAtTheRightEdgeSendsSixteenMessagesInChannelOrder)
{
    // The right edge x = 320 is offset 256 on the slider, which gives the top value 127.
    panel_->mouse(0, kPress, kSlider.x + kSlider.width, kSlider.y + 10);
    EXPECT_EQ(sent(), crossfadeOnEveryChannel(127));
    EXPECT_EQ(panel_->crossfade(), 127);
}

TEST_F(SwitcherTest, EveryDragEventOfTheCrossfaderSendsSixteenHeldAtItsEnds)
{
    // From the press to the release the drag drives the crossfader wherever
    // the pointer goes: off the slider, off the panel, past either end.
    const int y = kSlider.y + 10;
    panel_->mouse(0, kPress, kSlider.x, y);
    panel_->motion(kSlider.x + 128, y);
    panel_->motion(kSlider.x + 64, 500);
    panel_->motion(kSlider.x + kSlider.width + 300, y);
    panel_->motion(kSlider.x - 300, -40);
    panel_->mouse(0, kRelease, kSlider.x + 64, 2000);
    panel_->motion(kSlider.x + 128, y);
    // The value is offset * 127 / 256, truncated and held between 0 and 127. The press gives 0,
    // +128 gives 63, +64 gives 31, the point past the right end gives 127 and the point past the
    // left end gives 0. The release gives 31, and the motion after the release sends nothing.
    std::vector<Message> expected = crossfadeOnEveryChannel(0);
    for (int value : {63, 31, 127, 0, 31}) {
        const std::vector<Message> more = crossfadeOnEveryChannel(value);
        expected.insert(expected.end(), more.begin(), more.end());
    }
    EXPECT_EQ(sent(), expected);
}

TEST_F(SwitcherTest, IncomingCrossfadeOnAnyChannelMovesTheSlider)
{
    // Only control changes to controller 8 count, whatever their channel. Controller 7 and the
    // 0x99 status are ignored, and the later 77 overwrites 40.
    const int32_t frame[] = {moruPackMidi(0xB9, 8, 40), moruPackMidi(0xB3, 7, 1), moruPackMidi(0xB9, 8, 77),
                             moruPackMidi(0x99, 8, 5)};
    panel_->setIncoming(frame, 4);
    // Incoming events take effect only at takeFrame.
    panel_->takeFrame();
    EXPECT_EQ(panel_->slider().value(), 77);
    EXPECT_EQ(panel_->crossfade(), 77);
}

// A press sends the opposite of the switch's routed state (85 bus A, 86 bus
// B, on the system channel); the button follows once it is routed.
TEST_F(SwitcherTest, PreviewButtonsStartOnAndSendTheirSwitch)
{
    EXPECT_TRUE(panel_->previewButton(Bus::A).isOn());
    EXPECT_TRUE(panel_->previewButton(Bus::B).isOn());
    const int x = kButtonB.x + 5, y = kButtonB.y + 5;
    panel_->mouse(0, kPress, x, y);
    panel_->mouse(0, kRelease, x, y);
    // The button was on, so the press sends 0, and it does so from the system channel.
    EXPECT_EQ(sent(), (std::vector<Message>{{MORU_SYSTEM_CHANNEL, MORU_CC_BUS_B_SWITCH, 0}}));
    EXPECT_TRUE(panel_->previewButton(Bus::B).isOn());  // not before it is routed
    EngineClock clock{[] { return 0u; }};
    TextPanel console{32, 3};
    // Routing updates system_. The following takeFrame copies the routed switch state back into
    // the buttons.
    routeEvents(panel_->outgoing().items(), panel_->outgoing().count(), {tables_.tracks, 16, clock, system_, console});
    panel_->takeFrame();
    EXPECT_FALSE(panel_->previewButton(Bus::B).isOn());
    EXPECT_TRUE(panel_->previewButton(Bus::A).isOn());
    panel_->mouse(0, kPress, x, y);
    // With B now off, the next press asks for 127.
    EXPECT_EQ(sent().back(), (Message{MORU_SYSTEM_CHANNEL, MORU_CC_BUS_B_SWITCH, 127}));
}

TEST_F(SwitcherTest, ClicksInThePreviewsDoNothing)
{
    // Both points lie in the preview areas, which start at 512.
    for (const auto &[x, y] : {std::pair{600, 600}, std::pair{900, 700}}) {
        panel_->mouse(0, kPress, x, y);
        panel_->motion(x + 1, y);
        panel_->mouse(0, kRelease, x + 1, y);
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(panel_->previewButton(Bus::A).isOn());
    EXPECT_TRUE(panel_->previewButton(Bus::B).isOn());
}

TEST_F(SwitcherTest, AtMost64SliderEventsFitBetweenTwoFrames)
{
    panel_->mouse(0, kPress, kSlider.x, kSlider.y);
    for (int i = 1; i < 70; ++i) panel_->motion(kSlider.x + i, kSlider.y);
    // The press and 69 motions would be 70 events of 16 messages each, but the list stops at 1024
    // entries, which is 64 events.
    EXPECT_EQ(panel_->outgoing().count(), 1024);
    // The 64th event is the motion at offset 63: 63 * 127 / 256 = 31 on channel 15.
    EXPECT_EQ(sent().back(), (Message{15, 8, (63 * 127) / 256}));
}

// The BPM panel with a millisecond time source the test moves. Its taps are
// routed as the engine routes a frame, right after each click.
class BpmTest : public ::testing::Test {
protected:
    BpmTest() : folder_("gui_bpm"), skins_(folder_.path, folder_.path + "/no-decoder.so")
    {
        // The pad covers x 128 to 256 and y 0 to 128, so taps at (192, 64) fall on it, and resets
        // at (32, 32) fall on the reset button.
        folder_.write("bpm.lay", record("BNTL_TEXT", 0, 512, 256, 64) + record("BNTL_RESET_BTN", 0, 0, 64, 64) +
                                     record("BNTL_PAD", 128, 0, 128, 128));
        ::testing::internal::CaptureStdout();
        panel_ = std::make_unique<BpmPanel>(morux_test::kPanelRect, skins_, &clock_, &system_);
        console_ = ::testing::internal::GetCapturedStdout();
    }
    // Milliseconds from a base of 5000, rounded to the nearest millisecond, so at(0.2) sets 5200.
    void at(double seconds) { now_ = 5000u + static_cast<uint32_t>(seconds * 1000.0 + 0.5); }
    // Routes the messages the panel sent since the last call.
    void routeSent()
    {
        const EventList &sent = panel_->outgoing();
        // The outgoing list keeps growing, so only the entries after `routed_` are new and are
        // routed.
        routeEvents(sent.items() + routed_, sent.count() - routed_,
                    {tables_.tracks, 16, clock_, system_, terminal_});
        routed_ = sent.count();
    }
    void tapAt(double seconds)
    {
        at(seconds);
        panel_->mouse(0, kPress, 192, 64);
        panel_->mouse(0, kRelease, 192, 64);
        routeSent();
    }
    void resetAt(double seconds)
    {
        at(seconds);
        panel_->mouse(0, kPress, 32, 32);
        panel_->mouse(0, kRelease, 32, 32);
        // The reset must send a tap clear on the system channel as its last message.
        EXPECT_EQ(panel_->outgoing().at(panel_->outgoing().count() - 1),
                  moruPackMidi(0xB0 | MORU_SYSTEM_CHANNEL, MORU_CC_TAP_CLEAR, 127));
        routeSent();
    }
    std::string label()
    {
        // The label is refreshed at takeFrame, so it is taken first.
        panel_->takeFrame();
        return panel_->tempoLabel().line(0);
    }

    uint32_t now_ = 5000;
    // The lambda reads now_, which is declared above it, and clock_ is declared before panel_,
    // which keeps a pointer to it.
    EngineClock clock_{[this] { return now_; }};
    SystemState system_;
    morux_test::EngineTables tables_;
    TextPanel terminal_{32, 3};
    int routed_ = 0;
    // folder_ comes before skins_ because skins_ is built from folder_.path.
    morux_test::ResourceFolder folder_;
    Skins skins_;
    std::unique_ptr<BpmPanel> panel_;
    std::string console_;
};

TEST_F(BpmTest, LayoutIsReadWithoutEcho)
{
    EXPECT_EQ(console_.find("BNTL"), std::string::npos) << console_;
    // 120 is the clock's tempo before any tap.
    EXPECT_EQ(label(), "120");
}

TEST_F(BpmTest, FivePressesSetTheTempoFromTheFourBeatsSinceTheFirst)
{
    const struct {
        double interval;
        float bpm;
    } cases[] = {{1.0, 60.0f}, {0.5, 120.0f}, {0.8, 75.0f}, {0.2, 33.0f}};
    for (const auto &c : cases) {
        // The tempo is reset before each case, so an ignored measurement shows as an unchanged 33.
        clock_.setBpmValue(33.0f);
        for (int i = 0; i < 5; ++i) tapAt(10.0 + i * c.interval);
        EXPECT_FLOAT_EQ(clock_.bpm(), c.bpm) << c.interval;
        EXPECT_EQ(panel_->tapCount(), 0) << c.interval;
    }
    clock_.setBpmValue(60.0f);
    EXPECT_EQ(label(), "60");
}

TEST_F(BpmTest, TooFastAMeasurementIsIgnoredAndTheSixthPressRestartsTheClock)
{
    for (int i = 0; i < 5; ++i) tapAt(1.0 + i * 0.2);
    // The 300 measurement is rejected, so the starting 120 remains.
    EXPECT_FLOAT_EQ(clock_.bpm(), 120.0f);
    at(2.5);
    // Taps start the clock from the first of them: 2.5 - 1.0 = 1.5.
    EXPECT_FLOAT_EQ(clock_.secondsSinceStart(), 1.5f);
    tapAt(3.0);
    EXPECT_EQ(panel_->tapCount(), 1);
    EXPECT_FLOAT_EQ(clock_.secondsSinceStart(), 0.0f);
}

TEST_F(BpmTest, ResetStartsTheCountAgain)
{
    for (double t : {0.0, 0.1, 0.2}) tapAt(t);
    EXPECT_EQ(panel_->tapCount(), 3);
    resetAt(0.3);
    EXPECT_EQ(panel_->tapCount(), 0);
    // The first press after the reset restarts the clock: the measurement counts from it.
    for (int i = 0; i < 4; ++i) tapAt(10.0 + i * 0.5);
    EXPECT_FLOAT_EQ(clock_.secondsSinceStart(), 1.5f);
    tapAt(12.0);
    EXPECT_FLOAT_EQ(clock_.bpm(), 120.0f);
}

TEST_F(BpmTest, ReleasesAndDragsOnThePadNeverCount)
{
    at(1.0);
    panel_->mouse(0, kPress, 192, 64);
    // Only the press counts: none of the motions or repeated releases sends anything.
    for (int i = 0; i < 5; ++i) {
        panel_->motion(200, 70 + i);
        panel_->mouse(0, kRelease, 192, 64);
    }
    routeSent();
    EXPECT_EQ(panel_->tapCount(), 1);
    EXPECT_EQ(messagesOf(panel_->outgoing()), (std::vector<Message>{{MORU_SYSTEM_CHANNEL, MORU_CC_TAP_TEMPO, 127}}));
}

TEST_F(BpmTest, APressSendsOneTapThatActsOnlyOnceRouted)
{
    at(1.0);
    // The test ticks the clock once at 1.0 s and then reads its time since start at 2.0 s.
    clock_.tick();
    at(2.0);
    panel_->mouse(0, kPress, 192, 64);
    EXPECT_EQ(panel_->tapCount(), 0);
    EXPECT_FLOAT_EQ(clock_.secondsSinceStart(), 2.0f);
    routeSent();
    // Only routing acts on the tap: it counts and restarts the clock, and the routed event is
    // echoed to the terminal panel.
    EXPECT_EQ(panel_->tapCount(), 1);
    EXPECT_FLOAT_EQ(clock_.secondsSinceStart(), 0.0f);
    EXPECT_STREQ(terminal_.line(0), "bf 24 127");
}

TEST_F(BpmTest, TheTempoSourceShowsBesideTheBpmWhenNotInternal)
{
    const struct {
        int source, peers;
        const char *shown;
    } cases[] = {{MORU_TEMPO_SOURCE_INTERNAL, 4, ""},
                 {MORU_TEMPO_SOURCE_MIDI_CLOCK, 0, "MIDI CLOCK"},
                 {MORU_TEMPO_SOURCE_LINK, 2, "LINK 2"}};
    for (const auto &c : cases) {
        // The source label depends only on system_ and changes at the next takeFrame, which
        // label() calls.
        system_.tempoSource = c.source;
        system_.linkPeers = c.peers;
        EXPECT_EQ(label(), "120");
        EXPECT_STREQ(panel_->sourceLabel().line(0), c.shown);
    }
}

TEST_F(BpmTest, LabelShowsTheTempoTruncated)
{
    // The tempo is truncated, so 127.9 shows as 127.
    clock_.setBpmValue(127.9f);
    EXPECT_EQ(label(), "127");
}

}  // namespace
}  // namespace morux

// The control panel on a test effect whose parameter list each test sets,
// driven through its mouse and motion entries. Skins are absent, no GL.
#include "control_panel.h"

#include <gtest/gtest.h>

#include "dynamic_library.h"
#include "engine_clock.h"
#include "event_router.h"
#include "moruControllers.h"
#include "system_state.h"
#include "text_panel.h"
#include "panel_fixture.h"
#include "skins.h"

namespace morux {
namespace {

using morux_test::Message;
using morux_test::messagesOf;
using morux_test::kPress;
using morux_test::kRelease;
using morux_test::record;
// The effect slot that the constructor loads with the fake library and points all sixteen tracks
// at; a slot left unloaded, such as 20, offers no parameters.
constexpr int kEffectSlot = 1;

// Parameter button j sits in one row at y 896, 64 pixels apart and 56 wide, so j = 4 covers x 256
// to 312; arm clicks 4 pixels inside it.
PixelRect paramRect(int j) { return {64 * j, 896, 56, 32}; }
const PixelRect kReset{0, 768, 64, 64};
// The pad spans x 512 to 768 and y 256 to 512. A value is the offset over 256 times 127,
// truncated: x 576 gives 64 / 256 x 127 = 31.75, sent as 31. The centre gives 63, and the edges
// give 0 or 127.
const PixelRect kPad{512, 256, 256, 256};

// The write order fixes the layout indexes: CNTL_PARAM_1 to CNTL_PARAM_16 take 0 to 15, the reset
// button takes 16, the pad 17 and the channel text 18.
std::string controlLayout()
{
    std::string text;
    for (int j = 0; j < 16; ++j) {
        const PixelRect r = paramRect(j);
        text += record("CNTL_PARAM_" + std::to_string(j + 1), r.x, r.y, r.width, r.height);
    }
    text += record("CNTL_RESET_BTN", kReset.x, kReset.y, kReset.width, kReset.height);
    text += record("CNTL_PAD", kPad.x, kPad.y, kPad.width, kPad.height);
    text += record("CNTL_CHAN_TEXT", 0, 0, 320, 32);
    return text;
}

using Configure = void (*)(int count, int hidden);
using Resets = const int *(*)(int *count);

class ControlPanelTest : public ::testing::Test {
protected:
    // The decoder path names no library, so no skin image loads. cntl.lay is written before the
    // panel is built, and stdout is captured across the effect load and the panel's construction
    // so the layout echo can be checked.
    ControlPanelTest() : folder_("gui_control"), skins_(folder_.path, folder_.path + "/no-decoder.so")
    {
        folder_.write("cntl.lay", controlLayout());
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(tables_.effectSlots[kEffectSlot].load("fake", FAKE_PARAM_EFFECT_PATH), 0);
        panel_ = std::make_unique<ControlPanel>(morux_test::kPanelRect, skins_, tables_.tracks,
                                                tables_.effectSlots.get());
        console_ = ::testing::internal::GetCapturedStdout();
        // The library is opened again only to reach the fake's test hooks. configure(16, -1) then
        // gives sixteen visible parameters and empties the reset record.
        EXPECT_TRUE(effectLibrary_.open(FAKE_PARAM_EFFECT_PATH));
        EXPECT_TRUE(effectLibrary_.bind("fakeConfigure", configure_));
        EXPECT_TRUE(effectLibrary_.bind("fakeResets", resets_));
        configure(16, -1);
        for (int i = 0; i < 16; ++i) tables_.tracks[i]->setEffect(kEffectSlot);
    }

    void configure(int count, int hidden) { configure_(count, hidden); }
    void select(int track) { panel_->setSelectedTrack(track); }
    void click(int x, int y)
    {
        panel_->mouse(0, kPress, x, y);
        panel_->mouse(0, kRelease, x, y);
    }
    void arm(int j) { click(paramRect(j).x + 4, paramRect(j).y + 4); }
    void pressPad(int x, int y) { panel_->mouse(0, kPress, x, y); }
    // Decodes everything the panel has queued so far. Nothing here clears the queue, so messages
    // from successive presses pile up in order.
    std::vector<Message> sent() const { return messagesOf(panel_->outgoing()); }

    // folder_ is declared before skins_ so that it is built first, because skins_ is constructed
    // from its path.
    morux_test::ResourceFolder folder_;
    Skins skins_;
    morux_test::EngineTables tables_;
    std::unique_ptr<ControlPanel> panel_;
    std::string console_;
    DynamicLibrary effectLibrary_;
    Configure configure_ = nullptr;
    Resets resets_ = nullptr;
};

TEST_F(ControlPanelTest, EchoesEachRecordAndItsFractions)
{
    // The pad's record line must appear twice in a row in the captured output.
    const std::string pad = "CNTL_PAD 0.500000 0.250000 0.250000 0.250000\n";
    EXPECT_NE(console_.find(pad + pad), std::string::npos) << console_;
    EXPECT_EQ(panel_->layout()[18].key, "CNTL_CHAN_TEXT");
}

TEST_F(ControlPanelTest, PadAtItsCentreDrivesTheArmedPairOnTheSelectedTrack)
{
    select(3);
    arm(0);
    arm(1);
    EXPECT_TRUE(sent().empty());
    pressPad(640, 384);
    // The channel is track 3. Parameters 0 and 1 map to controllers 102 and 103, and the centre
    // gives 63 on both axes.
    EXPECT_EQ(sent(), (std::vector<Message>{{3, 102, 63}, {3, 103, 63}}));
}

TEST_F(ControlPanelTest, PadEdgesGiveTheEndsOfTheRange)
{
    // Parameter 4 follows the horizontal position; 7, of the pair (6, 7), the vertical one.
    arm(4);
    arm(7);
    // The right edge at the top gives parameter 4 (controller 106) the value 127 and parameter 7
    // (109) the value 0. The left edge at the bottom gives the reverse.
    pressPad(768, 256);
    pressPad(512, 512);
    EXPECT_EQ(sent(), (std::vector<Message>{{0, 106, 127}, {0, 109, 0}, {0, 106, 0}, {0, 109, 127}}));
}

TEST_F(ControlPanelTest, FiveParametersArmedDriveOnlyTheFirstFour)
{
    configure(5, -1);
    for (int j = 0; j < 5; ++j) arm(j);
    EXPECT_TRUE(panel_->paramButton(4).isOn());
    // All five buttons are on, yet the corner press sends 127 only for controllers 102 to 105.
    pressPad(768, 512);
    EXPECT_EQ(sent(), (std::vector<Message>{{0, 102, 127}, {0, 103, 127}, {0, 104, 127}, {0, 105, 127}}));
}

TEST_F(ControlPanelTest, ParametersBeyondTheCountCannotBeArmed)
{
    configure(5, -1);
    arm(5);
    EXPECT_FALSE(panel_->paramButton(5).isOn());
}

TEST_F(ControlPanelTest, StarredParameterHasNeitherButtonNorLabel)
{
    // Index 2 is named "*hidden". Label values are getParamVal(track, k) = track x 16 + k, so on
    // track 1 parameter 1 shows 17 and parameter 15 shows 31.
    configure(16, 2);
    select(1);
    arm(2);
    EXPECT_FALSE(panel_->paramButton(2).isOn());
    panel_->takeFrame();
    EXPECT_STREQ(panel_->paramLabel(2).line(0), "");
    EXPECT_STREQ(panel_->paramLabel(1).line(0), "param1   17");
    EXPECT_STREQ(panel_->paramLabel(15).line(0), "param15   31");
}

// The reset is a message (58, the track, on the system channel); routing it
// resets the track's effect once.
TEST_F(ControlPanelTest, ResetButtonSendsTheResetOfTheSelectedTrackOnPress)
{
    select(6);
    click(kReset.x + 10, kReset.y + 10);
    EXPECT_EQ(sent(), (std::vector<Message>{{MORU_SYSTEM_CHANNEL, MORU_CC_EFFECT_RESET, 6}}));
    int count = 0;
    resets_(&count);
    EXPECT_EQ(count, 0);
    EngineClock clock{[] { return 0u; }};
    SystemState system;
    TextPanel console{32, 3};
    routeEvents(panel_->outgoing().items(), panel_->outgoing().count(), {tables_.tracks, 16, clock, system, console});
    resets_(&count);
    EXPECT_EQ(count, 1);
}

TEST_F(ControlPanelTest, APadDragIsHeldAtThePadsEdgesUntilTheReleaseAndOtherDragsSendNothing)
{
    select(2);
    arm(0);
    arm(1);
    pressPad(576, 300);                       // a quarter across, 44 / 256 up
    panel_->motion(2000, 100);                // beyond the right and the bottom edge
    panel_->motion(100, 900);                 // beyond the left and the top edge
    panel_->mouse(0, kRelease, 900, 5000);    // released far outside the panel
    panel_->motion(600, 300);                 // no button held on the pad any more
    const PixelRect param = paramRect(9);
    panel_->mouse(0, kPress, param.x + 4, param.y + 4);
    panel_->motion(576, 300);                 // a drag from a button across the pad
    panel_->mouse(0, kRelease, 576, 300);
    EXPECT_TRUE(panel_->paramButton(9).isOn());
    // The press gives 31 and 21. The two motions clamp to 127, 0 and then to 0, 127. The release
    // still sends the clamped 127, 127. After that nothing is sent, and the press on button 9 only
    // turns it on.
    EXPECT_EQ(sent(), (std::vector<Message>{{2, 102, 31}, {2, 103, 21}, {2, 102, 127}, {2, 103, 0}, {2, 102, 0},
                                            {2, 103, 127}, {2, 102, 127}, {2, 103, 127}}));
}

TEST_F(ControlPanelTest, ArmedStateSurvivesAChangeOfTrack)
{
    arm(1);
    select(12);
    // Only parameter 1 is armed, on the vertical axis. y 320 is 64 / 256 of the way, so 31 goes
    // out on channel 12.
    pressPad(512, 320);
    EXPECT_EQ(sent(), (std::vector<Message>{{12, 103, 31}}));
}

TEST_F(ControlPanelTest, ChannelLabelShowsTheSelectedTrack)
{
    panel_->takeFrame();
    EXPECT_STREQ(panel_->channelLabel().line(0), " Channel   0");
    select(9);
    panel_->takeFrame();
    EXPECT_STREQ(panel_->channelLabel().line(0), " Channel   9");
}

TEST_F(ControlPanelTest, EmptyEffectSlotOffersNoParameterAndLabelsCarryItsName)
{
    // Slot 20 was never loaded, so track 4 has no parameters: the pad sends nothing and each label
    // shows the placeholder name with 0.
    tables_.tracks[4]->setEffect(20);
    select(4);
    arm(0);
    pressPad(640, 384);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(panel_->paramCount(), 0);
    panel_->takeFrame();
    EXPECT_STREQ(panel_->paramLabel(0).line(0), "--------   0");
    EXPECT_STREQ(panel_->paramLabel(15).line(0), "--------   0");
}

}  // namespace
}  // namespace morux

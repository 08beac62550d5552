// The track view driven through its mouse and motion entries, checked on its
// outgoing list, its widgets and the tracks' selected mark. Skins are absent
// (the image reader library cannot be bound), so no GL is needed.
#include "track_view_panel.h"

#include <gtest/gtest.h>

#include "engine_clock.h"
#include "event_router.h"
#include "moruControllers.h"
#include "panel_fixture.h"
#include "skins.h"
#include "system_state.h"
#include "text_panel.h"

namespace morux {
namespace {

using morux_test::Message;
using morux_test::messagesOf;
using morux_test::kPress;
using morux_test::kRelease;
using morux_test::record;

// Pixel rectangles of the fixture tv.lay (multiples of 8 in a 1024 x 1024 panel).
PixelRect textureRect(int i) { return {64 * i, 960, 48, 48}; }
// Effect buttons form a row at y 896, 64 px apart, just below the texture row at 960.
PixelRect effectRect(int i) { return {64 * i, 896, 48, 48}; }
// Each bank has two arrow buttons at x 576 (down) and 640 (up), on the row of the bank they page.
PixelRect bankRect(int row, int upward) { return {576 + 64 * upward, row, 48, 48}; }
// Track views are 56 x 128 at y 512; the pan and volume strips below them are 16 px high.
PixelRect viewRect(int track) { return {64 * track, 512, 56, 128}; }
PixelRect sideRect(int track) { return {64 * track, 448, 56, 16}; }
PixelRect volumeRect(int track) { return {64 * track, 384, 56, 16}; }

std::string trackViewLayout()
{
    std::string text;
    // Each key is added as one layout record, with its pixel rectangle passed to `record()`.
    auto add = [&](const std::string &key, const PixelRect &r) { text += record(key, r.x, r.y, r.width, r.height); };
    for (int i = 0; i < 8; ++i) add("TEX_" + std::to_string(i + 1), textureRect(i));
    add("TBANK_0", bankRect(960, 0));
    add("TBANK_1", bankRect(960, 1));
    for (int i = 0; i < 8; ++i) add("EFF_" + std::to_string(i + 1), effectRect(i));
    add("EBANK_0", bankRect(896, 0));
    add("EBANK_1", bankRect(896, 1));
    // The 20 bank and button records come before the 48 per-track records, so TR_VOL_16 is record
    // 20 + 47 = 67.
    for (int n = 0; n < 16; ++n) {
        add("TR_VIEW_" + std::to_string(n + 1), viewRect(n));
        add("TR_PAN_" + std::to_string(n + 1), sideRect(n));
        add("TR_VOL_" + std::to_string(n + 1), volumeRect(n));
    }
    return text;
}

struct Point {
    int x, y;
};
// Uses integer halves. For example, `viewRect(4)` = (256, 512, 56, 128) gives the centre (284,
// 576).
Point centre(const PixelRect &r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

class TrackViewTest : public ::testing::Test {
protected:
    // tv.lay is written before the panel is built so the panel can read it. The panel's printed
    // echo of the layout is kept in `console_`.
    TrackViewTest() : folder_("gui_track_view"), skins_(folder_.path, folder_.path + "/no-decoder.so")
    {
        folder_.write("tv.lay", trackViewLayout());
        ::testing::internal::CaptureStdout();
        panel_ = std::make_unique<TrackViewPanel>(morux_test::kPanelRect, skins_, tables_.tracks,
                                                  tables_.textureSlots.get(), tables_.effectSlots.get(), &system_);
        console_ = ::testing::internal::GetCapturedStdout();
    }

    // Every pointer event uses button 0.
    void press(Point p) { panel_->mouse(0, kPress, p.x, p.y); }
    void release(Point p) { panel_->mouse(0, kRelease, p.x, p.y); }
    void click(Point p)
    {
        press(p);
        release(p);
    }
    std::vector<Message> sent() const { return messagesOf(panel_->outgoing()); }
    // A click on a bank arrow, its page routed and shown before the next step.
    void clickPage(Point p)
    {
        click(p);
        routeOutgoing(*panel_);
        // `outgoing()` is const, so it is cast before clearing, so that `sent()` then shows only
        // messages from later steps.
        const_cast<EventList &>(panel_->outgoing()).clear();
    }
    // The panel's messages through routing, as the engine does between frames.
    void routeOutgoing(TrackViewPanel &panel)
    {
        // Routes the panel's events against all 16 tracks, the fixture clock, the system state and
        // the routed console, then lets the panel take the frame's routed state.
        routeEvents(panel.outgoing().items(), panel.outgoing().count(), {tables_.tracks, 16, clock_, system_, routed_});
        panel.takeFrame();
    }

    morux_test::ResourceFolder folder_;
    Skins skins_;
    morux_test::EngineTables tables_;
    // The clock always reads 0.
    EngineClock clock_{[] { return 0u; }};
    SystemState system_;
    TextPanel routed_{32, 3};
    std::unique_ptr<TrackViewPanel> panel_;
    std::string console_;
};

TEST_F(TrackViewTest, EchoesEachRecordAndTheMatchedPixels)
{
    // TEX_4 is at x 192. Dividing by the 1024 panel gives 192/1024 = 0.1875, 960/1024 = 0.9375 and
    // 48/1024 = 0.046875, and the pixel line follows.
    EXPECT_NE(console_.find("\nTEX_4 0.187500 0.937500 0.046875 0.046875\nTEX_4 192 960 48 48\n"),
              std::string::npos)
        << console_;
    EXPECT_NE(console_.find("\nTR_VOL_16 960 384 56 16\n"), std::string::npos) << console_;
    EXPECT_EQ(panel_->layout()[67].key, "TR_VOL_16");
}

TEST_F(TrackViewTest, TextureDroppedOnATrackAssignsItAndTheButtonSpringsBack)
{
    // Each page is routed before the next click, so two up presses reach bank 2.
    clickPage(centre(bankRect(960, 1)));
    clickPage(centre(bankRect(960, 1)));
    ASSERT_EQ(panel_->textureBank(), 2);

    press(centre(textureRect(3)));
    EXPECT_TRUE(panel_->dragging());
    panel_->motion(300, 700);
    // While dragging, the button is drawn one pixel up and left of the pointer, here (300, 700).
    EXPECT_EQ(panel_->textureButton(3).drawRect(), (PixelRect{299, 699, 48, 48}));
    const Point target = centre(viewRect(4));
    panel_->motion(target.x, target.y);
    release(target);

    // Button 3 in bank 2 is slot 2*8 + 3 = 19. Dropping it on track 4 sends channel 4, controller
    // 53, value 19.
    EXPECT_EQ(sent(), (std::vector<Message>{{4, 53, 19}}));
    EXPECT_FALSE(panel_->dragging());
    EXPECT_FALSE(panel_->textureButton(3).isOn());
    EXPECT_EQ(panel_->textureButton(3).drawRect(), textureRect(3));
}

TEST_F(TrackViewTest, EffectDroppedOnATrackAssignsIt)
{
    clickPage(centre(bankRect(896, 1)));
    press(centre(effectRect(2)));
    const Point target = centre(viewRect(15));
    panel_->motion(target.x, target.y);
    release(target);
    // Effect button 2 in bank 1 is slot 8 + 2 = 10; effect drops use controller 52.
    EXPECT_EQ(sent(), (std::vector<Message>{{15, 52, 10}}));
    EXPECT_EQ(panel_->effectButton(2).drawRect(), effectRect(2));
    EXPECT_FALSE(panel_->effectButton(2).isOn());
}

TEST_F(TrackViewTest, PressAndReleaseOnOneTextureButtonSelectsButSendsNothing)
{
    click(centre(textureRect(5)));
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(panel_->selectedTexture(), 5);
    EXPECT_FALSE(panel_->dragging());
    EXPECT_FALSE(panel_->textureButton(5).isOn());
}

TEST_F(TrackViewTest, DragReleasedOutsideThePanelSendsNothingAndSpringsBack)
{
    press(centre(textureRect(1)));
    panel_->motion(500, 700);
    // (2000, 2000) lies outside the panel, so the drop has no target.
    release({2000, 2000});
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(panel_->textureButton(1).isOn());
    EXPECT_EQ(panel_->textureButton(1).drawRect(), textureRect(1));
}

// A bank button sends the page (56 textures, 57 effects) on the system
// channel; the panel shows it once routed.
TEST_F(TrackViewTest, BankButtonsSendThePageClampedToZeroAndFifteen)
{
    const struct {
        int row, upward, presses, bank;
    } cases[] = {{960, 1, 20, 15}, {960, 0, 3, 0}, {896, 1, 20, 15}, {896, 0, 1, 0}};
    for (const auto &c : cases) {
        // Each case starts from a fresh system state and a new panel, so both pages start at 0.
        system_ = SystemState{};
        auto fresh = std::make_unique<TrackViewPanel>(morux_test::kPanelRect, skins_, tables_.tracks,
                                                      tables_.textureSlots.get(), tables_.effectSlots.get(), &system_);
        const Point p = centre(bankRect(c.row, c.upward));
        const int controller = c.row == 960 ? MORU_CC_TEXTURE_PAGE : MORU_CC_EFFECT_PAGE;
        for (int i = 0; i < c.presses; ++i) {
            fresh->mouse(0, kPress, p.x, p.y);
            fresh->mouse(0, kRelease, p.x, p.y);
            ASSERT_EQ(fresh->outgoing().count(), 1);
            // Each press sends exactly one message. Going up, the value is the next page capped at
            // 15; going down from page 0, it is always 0.
            EXPECT_EQ(messagesOf(fresh->outgoing()).back(), (Message{MORU_SYSTEM_CHANNEL, controller,
                                                                     std::min(i + 1, 15) * c.upward}));
            routeOutgoing(*fresh);
            const_cast<EventList &>(fresh->outgoing()).clear();
        }
        EXPECT_EQ(c.row == 960 ? fresh->textureBank() : fresh->effectBank(), c.bank)
            << "row " << c.row << " upward " << c.upward << " presses " << c.presses;
    }
}

TEST_F(TrackViewTest, APanelWithoutTheRoutedStateStepsItsOwnPage)
{
    auto bare = std::make_unique<TrackViewPanel>(morux_test::kPanelRect, skins_, tables_.tracks,
                                                 tables_.textureSlots.get(), tables_.effectSlots.get(), nullptr);
    const Point p = centre(bankRect(960, 1));
    bare->mouse(0, kPress, p.x, p.y);
    // With no system state, the press alone moves the page, without routing or a release.
    EXPECT_EQ(bare->textureBank(), 1);
}

TEST_F(TrackViewTest, LastBankShowsSlots120To127)
{
    // Twenty up presses stop at bank 15, and button 7 there is slot 15*8 + 7 = 127.
    for (int i = 0; i < 20; ++i) clickPage(centre(bankRect(960, 1)));
    click(centre(textureRect(7)));
    EXPECT_EQ(panel_->selectedTexture(), 127);
}

TEST_F(TrackViewTest, DuringADragSlidersDoNotMove)
{
    press(centre(textureRect(0)));
    const Point volume = centre(volumeRect(0)), side = centre(sideRect(2));
    panel_->motion(volume.x, volume.y);
    panel_->motion(side.x, side.y);
    release(side);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(panel_->volumeSlider(0).value(), 0);
    EXPECT_EQ(panel_->sideSlider(2).value(), 0);

    // The next press starts over: the slider follows it.
    press(side);
    // The side strip's centre is 28 of 56 px across, and 127 * 0.5 = 63.5 is truncated to 63 on
    // pan controller 10.
    EXPECT_EQ(sent(), (std::vector<Message>{{2, 10, 63}}));
}

TEST_F(TrackViewTest, VolumeSliderFromLeftToRightSendsRisingValuesEndingAt127)
{
    const PixelRect r = volumeRect(0);
    // A press at the strip's left edge gives 0, and 8 px steps reach its right edge at 127.
    press({r.x, r.y + 8});
    for (int x = r.x + 8; x <= r.x + r.width; x += 8) panel_->motion(x, r.y + 8);
    release({r.x + r.width, r.y + 8});
    const std::vector<Message> messages = sent();
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages.front(), (Message{0, 7, 0}));
    EXPECT_EQ(messages.back(), (Message{0, 7, 127}));
    for (size_t i = 1; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].controller, 7);
        EXPECT_GE(messages[i].value, messages[i - 1].value);
    }
}

TEST_F(TrackViewTest, AVolumeDragBelongsToItsTrackAndIsHeldAtTheEnds)
{
    // Track 5's volume dragged right past its end, then left across track
    // 4's volume and up across track 5's side, released off the panel.
    const PixelRect r = volumeRect(5);
    press(centre(r));
    panel_->motion(r.x + r.width + 40, r.y + 8);
    const Point otherVolume = centre(volumeRect(4)), side = centre(sideRect(5));
    panel_->motion(otherVolume.x, otherVolume.y);
    panel_->motion(side.x, side.y);
    panel_->motion(-100, side.y);
    release({-100, 3000});
    panel_->motion(otherVolume.x, otherVolume.y);  // after the release nothing follows
    // In order, the messages come from: the press at the centre (63), the move past the right end
    // (127), the move over track 4's strip left of track 5 (0), the move up to track 5's side at
    // the same x (63), the move to x -100 (0), and the release there (0).
    EXPECT_EQ(sent(), (std::vector<Message>{{5, 7, 63}, {5, 7, 127}, {5, 7, 0}, {5, 7, 63}, {5, 7, 0}, {5, 7, 0}}));
    EXPECT_EQ(panel_->volumeSlider(4).value(), 0);
    EXPECT_EQ(panel_->sideSlider(5).value(), 0);
    EXPECT_EQ(panel_->volumeSlider(5).value(), 0);
}

// Taking the volume of a track in a beat-locked fade ends the fade first
// (controller 94), so the hand's level is not overwritten; a track without
// a fade gets the level alone.
TEST_F(TrackViewTest, PressingTheVolumeOfAFadingTrackStopsItsFadeFirst)
{
    // A fade target makes track 5 fading, so pressing its volume sends controller 94 with value
    // 127 before the level.
    tables_.tracks[5]->setFadeTarget(0);
    const PixelRect r = volumeRect(5);
    press(centre(r));
    panel_->motion(r.x + r.width, r.y + 8);
    release({r.x + r.width, r.y + 8});
    press(centre(volumeRect(4)));
    EXPECT_EQ(sent(), (std::vector<Message>{{5, 94, 127}, {5, 7, 63}, {5, 7, 127}, {5, 7, 127}, {4, 7, 63}}));
}

TEST_F(TrackViewTest, IncomingControllersMoveTheSlidersOfTheirChannel)
{
    // The frame holds two controller 7 changes on channel 0, a channel 5 controller 10, and a 0x90
    // status. Only the last channel 0 value, 100, stays on the volume slider, and the 0x90 event
    // does not move any slider.
    const int32_t frame[] = {moruPackMidi(0xB0, 7, 90), moruPackMidi(0xB5, 10, 33), moruPackMidi(0x90, 7, 11),
                             moruPackMidi(0xB0, 7, 100)};
    panel_->setIncoming(frame, 4);
    panel_->takeFrame();
    EXPECT_EQ(panel_->volumeSlider(0).value(), 100);
    EXPECT_EQ(panel_->sideSlider(5).value(), 33);
    EXPECT_EQ(panel_->volumeSlider(5).value(), 0);

    // The slider shows the last routed value again at the next frame, whatever the pointer did.
    press(centre(volumeRect(0)));
    // A frame with no events still puts the last routed value, 100, back on the slider that the
    // press had moved.
    panel_->setIncoming(frame, 0);
    panel_->takeFrame();
    EXPECT_EQ(panel_->volumeSlider(0).value(), 100);
}

TEST_F(TrackViewTest, SelectingATrackSendsTheSelectionAndTheRoutedOneMovesTheMark)
{
    press(centre(viewRect(9)));
    release(centre(viewRect(9)));
    EXPECT_EQ(sent(), (std::vector<Message>{{MORU_SYSTEM_CHANNEL, MORU_CC_SELECT_TRACK, 9}}));
    // Clicking sends the selection but moves no mark until routing has run.
    EXPECT_EQ(panel_->selectedTrack(), 0);  // not before it is routed
    routeOutgoing(*panel_);
    EXPECT_EQ(panel_->selectedTrack(), 9);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(tables_.tracks[i]->selected(), i == 9) << i;
}

// The selection routed from controller 20 and a click here are one selection.
TEST_F(TrackViewTest, ARoutedSelectionIsTheOneAClickMovesOn)
{
    // This router gets its own clock, system state and console; only the track table is shared
    // with the panel.
    EngineClock clock{[] { return 0u; }};
    SystemState system;
    TextPanel console{32, 3};
    const int32_t select = moruPackMidi(0xB0 | MORU_SYSTEM_CHANNEL, MORU_CC_SELECT_TRACK, 4);
    routeEvents(&select, 1, {tables_.tracks, 16, clock, system, console});
    EXPECT_EQ(panel_->selectedTrack(), 4);
    press(centre(viewRect(9)));
    release(centre(viewRect(9)));
    routeOutgoing(*panel_);
    EXPECT_EQ(panel_->selectedTrack(), 9);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(tables_.tracks[i]->selected(), i == 9) << i;
}

TEST_F(TrackViewTest, FirstTextureButtonIsOnAtStartUpUntilPressedAndReleased)
{
    EXPECT_TRUE(panel_->textureButton(0).isOn());
    for (int i = 1; i < 8; ++i) EXPECT_FALSE(panel_->textureButton(i).isOn());
    panel_->takeFrame();
    // The label shows slot 0 right-aligned in three characters.
    EXPECT_STREQ(panel_->textureLabel(0).line(0), "  0");
    click(centre(textureRect(0)));
    EXPECT_FALSE(panel_->textureButton(0).isOn());
}

TEST_F(TrackViewTest, LabelsFollowTheBanks)
{
    clickPage(centre(bankRect(960, 1)));
    clickPage(centre(bankRect(896, 1)));
    clickPage(centre(bankRect(896, 1)));
    panel_->takeFrame();
    // Texture bank 1 with button 3 is slot 11, and effect bank 2 with button 7 is slot 23.
    EXPECT_STREQ(panel_->textureLabel(3).line(0), " 11");
    EXPECT_STREQ(panel_->effectLabel(7).line(0), " 23");
}

TEST(TrackViewLabels, TextureAndEffectLabelForms)
{
    TextPanel texture(12, 2), effect(12, 1);
    const struct {
        const char *name;
        bool on;
        const char *upper, *lower, *effectText;
    } cases[] = {
        {"clouds", false, "005", "clouds", "005 clouds"},
        {"clouds", true, "  5", "clouds", "clouds"},
        {nullptr, false, "", "  5", "  5"},
        {nullptr, true, "", "  5", "  5"},
    };
    for (const auto &c : cases) {
        fillTextureLabel(texture, 5, c.name, c.on);
        fillEffectLabel(effect, 5, c.name, c.on);
        EXPECT_STREQ(texture.line(1), c.upper) << (c.name ? c.name : "empty") << c.on;
        EXPECT_STREQ(texture.line(0), c.lower) << (c.name ? c.name : "empty") << c.on;
        EXPECT_STREQ(effect.line(0), c.effectText) << (c.name ? c.name : "empty") << c.on;
    }
    fillTextureLabel(texture, 127, "x", false);
    EXPECT_STREQ(texture.line(1), "127");
}

TEST(TrackViewLayout, MissingLayoutBuildsAPanelThatIgnoresThePointer)
{
    morux_test::ResourceFolder folder("gui_track_view_empty");
    Skins skins(folder.path, folder.path + "/no-decoder.so");
    morux_test::EngineTables tables;
    ::testing::internal::CaptureStdout();
    TrackViewPanel panel(morux_test::kPanelRect, skins, tables.tracks, tables.textureSlots.get(),
                         tables.effectSlots.get(), nullptr);
    ::testing::internal::GetCapturedStdout();
    // With no tv.lay, presses, moves and releases down the whole panel in 64 px steps send nothing
    // and change no selection or page.
    for (int y = 0; y <= 1024; y += 64) {
        panel.mouse(0, kPress, 100, y);
        panel.motion(120, y);
        panel.mouse(0, kRelease, 120, y);
    }
    EXPECT_EQ(panel.outgoing().count(), 0);
    EXPECT_EQ(panel.selectedTrack(), 0);
    EXPECT_EQ(panel.textureBank(), 0);
}

}  // namespace
}  // namespace morux

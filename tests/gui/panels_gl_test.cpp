// The four panels inside the control surface, with skins read through the
// staged image reader: the selected track reaching the control panel at the
// next frame, slot labels of loaded texture slots, and what the texture
// buttons show, read back from the frame buffer.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "control_panel.h"
#include "control_surface.h"
#include "engine_clock.h"
#include "event_router.h"
#include "system_state.h"
#include "text_panel.h"
#include "gl_context.h"
#include "panel_fixture.h"
#include "panel_resources.h"
#include "switcher_panel.h"
#include "track_view_panel.h"

namespace morux {
namespace {

using morux_test::kPress;
using morux_test::kRelease;
using morux_test::kScreenHeight;
using morux_test::kScreenWidth;
using morux_test::Message;
using morux_test::SkinColour;

// The fixture's pixel rectangles, as the track view's layout converted them.
PixelRect keyRect(const Panel &panel, size_t key)
{
    // The panel must be the track view and the key must have a rect, because the optional is
    // dereferenced without a check. As the tests use it, index 20 + n is track n's preview, and
    // indices below 8 are texture buttons.
    return *static_cast<const TrackViewPanel &>(panel).layout()[key].rect;
}

struct Point {
    int x, y;
};
// Integer halves, so odd sizes round toward the lower-left.
Point centre(const PixelRect &r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

bool near(const morux_test::Rgba &p, SkinColour c)
{
    // A match needs every channel to be within 24 of the skin colour.
    return std::abs(p.r - c.r) < 24 && std::abs(p.g - c.g) < 24 && std::abs(p.b - c.b) < 24;
}

class PanelsGlTest : public ::testing::Test {
protected:
    // The texture and effect slots are loaded before surface_.load, so the panels see them when
    // they are built. Standard output is captured across all of it, so the load order and any
    // error text can be checked.
    PanelsGlTest() : folder_("gui_panels_gl")
    {
        morux_test::ensureGlWindow(kScreenWidth, kScreenHeight);
        EXPECT_TRUE(morux_test::writePanelResources(folder_.path));
        EXPECT_TRUE(morux_test::writeSolidPicture(folder_.path + "/clouds.rgb", kClouds));
        ::testing::internal::CaptureStdout();
        tables_.effectSlots[1].load("fake", FAKE_PARAM_EFFECT_PATH);
        // Every track uses effect slot 1, so the control panel has the fake effect's parameters
        // whichever track is selected.
        for (Track *track : tables_.tracks) track->setEffect(1);
        tables_.textureSlots[5].loadImage("clouds", (folder_.path + "/clouds.rgb").c_str(), MORUX_IMGDECODE);
        surface_.load(folder_.path, MORUX_IMGDECODE);
        console_ = ::testing::internal::GetCapturedStdout();
    }

    Panel &trackView() { return *surface_.panel(PanelKind::TrackView); }
    ControlPanel &control() { return static_cast<ControlPanel &>(*surface_.panel(PanelKind::Control)); }
    // Every event uses mouse button 0.
    void mouse(int state, Point p) { surface_.mouse(0, state, p.x, p.y); }
    void click(Point p)
    {
        mouse(kPress, p);
        mouse(kRelease, p);
    }
    // One frame as the engine runs it: collect, route, receive, draw.
    std::vector<Message> frame()
    {
        // The list writes into `items`, which holds at most MORU_MAX_EVENTS entries and starts
        // empty each frame.
        std::vector<int32_t> items(MORU_MAX_EVENTS);
        MidiEventList list{0, items.data()};
        surface_.collectEvents(list);
        // Routing comes between collecting and receiving, so panels react to a selection made this
        // frame only when they receive the same list, which is after the click's own frame.
        routeEvents(items.data(), list.count, {tables_.tracks, 16, clock_, system_, routed_});
        surface_.receiveEvents(list);
        std::vector<Message> messages;
        // Unlike messagesOf, this takes the low nibble as the channel without checking for a
        // control change.
        for (int i = 0; i < list.count; ++i)
            messages.push_back({moruMidiStatus(items[i]) & 0x0F, moruMidiData1(items[i]), moruMidiData2(items[i])});
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        surface_.draw();
        return messages;
    }

    static constexpr SkinColour kClouds{250, 200, 0};
    morux_test::ResourceFolder folder_;
    morux_test::EngineTables tables_;
    // The clock's time source always returns 0.
    EngineClock clock_{[] { return 0u; }};
    SystemState system_;
    TextPanel routed_{32, 3};
    ControlSurface surface_{0, 0, kScreenWidth, kScreenHeight, nullptr, &clock_, tables_.tracks,
                            tables_.textureSlots.get(), tables_.effectSlots.get(), &system_};
    std::string console_;
};

TEST_F(PanelsGlTest, PanelsAreBuiltInOrderWithTheirSkins)
{
    // Each panel prints its background file name as it loads, so the positions of these names in
    // the output give the build order.
    const size_t trackView = console_.find("tv.rgb"), control = console_.find("cntl.rgb"),
                 switcher = console_.find("sw.rgb");
    ASSERT_NE(trackView, std::string::npos) << console_;
    EXPECT_LT(trackView, control);
    EXPECT_LT(control, switcher);
    // The output must not contain the effect loader's failure text.
    EXPECT_EQ(console_.find("load library failour"), std::string::npos) << console_;
    for (int kind = 0; kind < kPanelKinds; ++kind) EXPECT_NE(surface_.panel(static_cast<PanelKind>(kind)), nullptr);
}

TEST_F(PanelsGlTest, SelectedTrackReachesTheControlPanelFromTheNextFrame)
{
    // Click on track 9's preview. Only a message goes out; the selection changes when that message
    // is routed.
    const PixelRect view = keyRect(trackView(), 20 + 9);
    click(centre(view));
    EXPECT_FALSE(tables_.tracks[9]->selected());  // a message, routed with the next frame

    // Before the next frame the control panel still drives track 0.
    const PixelRect pad = *control().layout()[17].rect;
    const PixelRect firstParam = *control().layout()[0].rect;
    click(centre(firstParam));
    mouse(kPress, centre(pad));
    // Channel 15 carries the selection of track 9. The pad press from the same frame still goes to
    // channel 0, because the control panel had not yet seen the selection.
    EXPECT_EQ(frame(), (std::vector<Message>{{15, 20, 9}, {0, 102, 63}}));
    EXPECT_TRUE(tables_.tracks[9]->selected());
    EXPECT_FALSE(tables_.tracks[0]->selected());
    EXPECT_STREQ(control().channelLabel().line(0), " Channel   9");

    // Releasing at the pad's lower-right corner sends 127, now on track 9's channel.
    mouse(kRelease, {pad.x + pad.width, pad.y});
    EXPECT_EQ(frame(), (std::vector<Message>{{9, 102, 127}}));
}

TEST_F(PanelsGlTest, LoadedSlotLabelsShowNumberOverName)
{
    auto &view = static_cast<TrackViewPanel &>(trackView());
    frame();
    EXPECT_STREQ(view.textureLabel(5).line(1), "005");
    EXPECT_STREQ(view.textureLabel(5).line(0), "clouds");
    EXPECT_STREQ(view.textureLabel(1).line(0), "  1");
    EXPECT_STREQ(view.effectLabel(1).line(0), "001 fake");

    const Point button = centre(keyRect(view, 5));
    mouse(kPress, button);
    // While the button is held and dragged, the number line switches to the padded form. After the
    // release it returns to "005".
    surface_.motion(500, 600);
    frame();
    EXPECT_STREQ(view.textureLabel(5).line(1), "  5");
    EXPECT_STREQ(view.textureLabel(5).line(0), "clouds");
    mouse(kRelease, {500, 600});
    frame();
    EXPECT_STREQ(view.textureLabel(5).line(1), "005");
}

TEST_F(PanelsGlTest, TextureButtonsShowTheirPictureOrTheBlankFace)
{
    auto &view = static_cast<TrackViewPanel &>(trackView());
    frame();
    const PixelRect loaded = keyRect(view, 5), empty = keyRect(view, 1), firstButton = keyRect(view, 0);
    std::vector<morux_test::Rgba> pixels = morux_test::readBackBuffer(kScreenWidth, kScreenHeight);
    auto upperPart = [&](const PixelRect &r) {
        // Sampled at three quarters of the height, inside the upper half that shows a button's on
        // colour.
        return morux_test::pixelAt(pixels, kScreenWidth, r.x + r.width / 2, r.y + r.height * 3 / 4);
    };
    EXPECT_TRUE(near(upperPart(loaded), kClouds));
    EXPECT_TRUE(near(upperPart(empty), morux_test::kButtonOff));
    EXPECT_TRUE(near(upperPart(firstButton), morux_test::kButtonOn)) << "on at start-up";

    // A dragged button follows the pointer and is drawn over the track previews.
    mouse(kPress, centre(loaded));
    const PixelRect target = keyRect(view, 20 + 3);
    // Drop over track 3's preview, with a one-pixel offset so the point falls inside it.
    surface_.motion(target.x + 1, target.y + 1);
    frame();
    pixels = morux_test::readBackBuffer(kScreenWidth, kScreenHeight);
    EXPECT_TRUE(near(upperPart({target.x, target.y, loaded.width, loaded.height}), kClouds));
    EXPECT_TRUE(near(upperPart(loaded), morux_test::kBackground)) << "its place is empty while it is dragged";
}

TEST_F(PanelsGlTest, BusPreviewsShowEachTrackOnItsSideWhileTheirButtonIsOn)
{
    const LayoutTable &layout = static_cast<SwitcherPanel &>(*surface_.panel(PanelKind::Switcher)).layout();
    // The preview points come from the raw numbers converted against the switcher's screen
    // rectangle.
    const Point previewA = centre(fractionToPixels(morux_test::kSwitcherPanel, layout[3].numbers));
    const Point previewB = centre(fractionToPixels(morux_test::kSwitcherPanel, layout[4].numbers));
    const Point buttonB = centre(*layout[2].rect);
    // 191 is about halfway between the grey background (128) and white (255), which is what side
    // 64 should show.
    constexpr SkinColour kWhite{255, 255, 255}, kHalf{191, 191, 191}, kGrey = morux_test::kBackground;
    auto shows = [&](SkinColour a, SkinColour b) {
        const std::vector<morux_test::Rgba> pixels = morux_test::readBackBuffer(kScreenWidth, kScreenHeight);
        return near(morux_test::pixelAt(pixels, kScreenWidth, previewA.x, previewA.y), a) &&
               near(morux_test::pixelAt(pixels, kScreenWidth, previewB.x, previewB.y), b);
    };

    Track &track = *tables_.tracks[3];
    // Full volume, so each preview's brightness depends only on the side.
    track.setVolume(127);
    const struct {
        int side;
        SkinColour a, b;
    } cases[] = {{0, kWhite, kGrey}, {127, kGrey, kWhite}, {64, kHalf, kHalf}};
    for (const auto &c : cases) {
        track.setSide(c.side);
        frame();
        EXPECT_TRUE(shows(c.a, c.b)) << "side " << c.side;
    }

    // With side 127 only bus B has the track, so turning B's preview off leaves both previews
    // grey.
    track.setSide(127);
    click(buttonB);
    frame();
    EXPECT_TRUE(shows(kGrey, kGrey)) << "bus B preview off";
    click(buttonB);
    frame();
    EXPECT_TRUE(shows(kGrey, kWhite)) << "bus B preview on again";
}

}  // namespace
}  // namespace morux

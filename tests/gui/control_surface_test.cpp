/*
 * Tests the root control surface against fake panels built by per-kind builder functions. A
 * builder can only reach test state through globals, so each FakePanel appends its calls to
 * callLog, prefixed with its kind number (TrackView 0, Control 1, Switcher 2, Bpm 3, Terminal 4),
 * and registers itself in built. loaded() writes gui1024x768.lay, loads the surface and clears the
 * log, so each test sees only the calls it makes afterwards. Outgoing events are read back through
 * collectEvents, and incoming ones are checked in what each fake saw at its next draw.
 */
#include "control_surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "moruMidiEvents.h"

namespace morux {
namespace {

// Stands in for a panel: records what the root calls and sends what a test asks.
class FakePanel : public Panel {
public:
    // log_ holds a reference to callLog, a global that outlives every panel.
    FakePanel(const PixelRect &rect, PanelKind kind, std::vector<std::string> &log) : Panel(rect), kind_(kind), log_(log) {}

    // Logs how many received events reached this draw and copies them into seen. It then drops
    // anything the panel had queued to send.
    void draw() override
    {
        log_.push_back(name() + " draw " + std::to_string(incomingCount_));
        seen.assign(incoming_, incoming_ + incomingCount_);
        clearOutgoing();
    }
    void mouse(int button, int state, int x, int y) override
    {
        log_.push_back(name() + " mouse " + std::to_string(x) + " " + std::to_string(y));
    }
    void motion(int x, int y) override { log_.push_back(name() + " motion"); }
    int selectedTrack() const override { return selected; }
    void setSelectedTrack(int track) override { selected = track; }

    // Exposes the protected sendControlChange so a test can queue an event on any panel.
    void send(int channel, int controller, int value) { sendControlChange(channel, controller, value); }

    int selected = 0;
    std::vector<int32_t> seen;

private:
    std::string name() const { return std::to_string(static_cast<int>(kind_)); }
    PanelKind kind_;
    std::vector<std::string> &log_;
};

// The builders are plain function pointers without captures, so the log and the built panels live
// in globals that SetUp resets.
std::vector<std::string> callLog;
FakePanel *built[kPanelKinds];

// One instance per kind. The kind is a template argument because a builder cannot carry it any
// other way.
template <PanelKind kind>
std::unique_ptr<Panel> buildFake(const PixelRect &rect, const PanelContext &)
{
    auto panel = std::make_unique<FakePanel>(rect, kind, callLog);
    built[static_cast<int>(kind)] = panel.get();
    return panel;
}

PanelBuilders fakeBuilders()
{
    PanelBuilders builders;
    builders.byKind[0] = buildFake<PanelKind::TrackView>;
    builders.byKind[1] = buildFake<PanelKind::Control>;
    builders.byKind[2] = buildFake<PanelKind::Switcher>;
    builders.byKind[3] = buildFake<PanelKind::Bpm>;
    builders.byKind[4] = buildFake<PanelKind::Terminal>;
    return builders;
}

// Dereferences the registered panel, so a test may call it only for a kind that the loaded
// placement built.
FakePanel &fake(PanelKind kind) { return *built[static_cast<int>(kind)]; }

// Holds all five built kinds plus SELECT and IMGCNTL, which the surface echoes but does not build.
const char *kAllPanels = "SWITCHER 0 0 400 100\n"
                         "SELECT 1 2 3 4\n"
                         "TRACKVIEW 0 100 600 400\n"
                         "CONTROL 500 100 300 300\n"
                         "BPMCONTROL 800 0 100 100\n"
                         "TERMINAL 900 0 100 100\n"
                         "IMGCNTL 5 6 7 8\n";

class ControlSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seed and the test name make the folder distinct per test and run; the shell creates
        // it and TearDown removes it.
        folder_ = ::testing::TempDir() + "gui_root_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::system(("mkdir -p '" + folder_ + "'").c_str());
        callLog.clear();
        for (FakePanel *&p : built) p = nullptr;
    }
    void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

    void write(const std::string &name, const std::string &text) { std::ofstream(folder_ + "/" + name) << text; }

    // An empty placement writes no file, which leaves the placement missing, or keeps whatever an
    // earlier call in the same test wrote.
    ControlSurface &loaded(const std::string &placement)
    {
        if (!placement.empty()) write("gui1024x768.lay", placement);
        surface_.load(folder_, "unused", fakeBuilders());
        callLog.clear();
        return surface_;
    }

    std::string folder_;
    // A 1024 x 768 surface, which is why the placement file is gui1024x768.lay. All the engine
    // pointers are null because the fakes never use them.
    ControlSurface surface_{0, 0, 1024, 768, nullptr, nullptr, nullptr, nullptr, nullptr};
};

// Starts from an empty list with room for MORU_MAX_EVENTS and shrinks the result to the count the
// surface reports.
std::vector<int32_t> collect(ControlSurface &surface)
{
    std::vector<int32_t> items(MORU_MAX_EVENTS);
    MidiEventList list{0, items.data()};
    surface.collectEvents(list);
    items.resize(static_cast<size_t>(list.count));
    return items;
}

TEST_F(ControlSurfaceTest, PlacementFileIsNamedAfterTheScreen)
{
    EXPECT_EQ(ControlSurface::placementFileName(800, 600), "gui800x600.lay");
}

TEST_F(ControlSurfaceTest, SelectAndImageControlAreEchoedButNotBuilt)
{
    write("gui1024x768.lay", kAllPanels);
    ::testing::internal::CaptureStdout();
    surface_.load(folder_, "unused", fakeBuilders());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "SWITCHER 0 0 400 100\n"
                                                         "SELECT 1 2 3 4\n"
                                                         "TRACKVIEW 0 100 600 400\n"
                                                         "CONTROL 500 100 300 300\n"
                                                         "BPMCONTROL 800 0 100 100\n"
                                                         "TERMINAL 900 0 100 100\n"
                                                         "IMGCNTL 5 6 7 8\n");
    // Indexed by kind number: the TRACKVIEW line gives kind 0 and the SWITCHER line gives kind 2,
    // whatever their order in the file.
    const PixelRect expected[kPanelKinds] = {
        {0, 100, 600, 400}, {500, 100, 300, 300}, {0, 0, 400, 100}, {800, 0, 100, 100}, {900, 0, 100, 100}};
    for (int kind = 0; kind < kPanelKinds; ++kind) {
        ASSERT_NE(surface_.panel(static_cast<PanelKind>(kind)), nullptr) << kind;
        EXPECT_EQ(surface_.panel(static_cast<PanelKind>(kind))->rect(), expected[kind]) << kind;
    }
}

TEST_F(ControlSurfaceTest, PanelMissingFromThePlacementIsAbsent)
{
    loaded("TRACKVIEW 0 100 600 400\nTERMINAL 900 0 100 100\n");
    EXPECT_NE(surface_.panel(PanelKind::TrackView), nullptr);
    EXPECT_EQ(surface_.panel(PanelKind::Control), nullptr);
    EXPECT_EQ(surface_.panel(PanelKind::Switcher), nullptr);
    EXPECT_EQ(surface_.panel(PanelKind::Bpm), nullptr);
    surface_.mouse(0, 0, 10, 10);
    surface_.draw();
    // The press reaches only the TrackView fake and not the terminal. Draws run in kind order over
    // the built panels.
    EXPECT_EQ(callLog, (std::vector<std::string>{"0 mouse 10 10", "0 draw 0", "4 draw 0"}));
}

TEST_F(ControlSurfaceTest, MissingPlacementFileBuildsNoPanelAndDefaultsTheColours)
{
    loaded("");
    for (int kind = 0; kind < kPanelKinds; ++kind) EXPECT_EQ(surface_.panel(static_cast<PanelKind>(kind)), nullptr);
    EXPECT_TRUE(collect(surface_).empty());
    surface_.draw();
    surface_.mouse(0, 0, 1, 1);
    EXPECT_TRUE(callLog.empty());
    // These defaults apply when no colour file is read: white for on, grey 0.3 for off.
    const float on[4] = {1, 1, 1, 1}, off[4] = {0.3f, 0.3f, 0.3f, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(surface_.onColour()[i], on[i]);
        EXPECT_FLOAT_EQ(surface_.offColour()[i], off[i]);
    }
}

TEST_F(ControlSurfaceTest, ColoursComeFromTheColourFile)
{
    write("btncol.lay", "OFFCOLOR 0.1 0.2 0.3 0.4\nONCOLOR 0.9 0.8 0.7 0.6\n");
    loaded(kAllPanels);
    const float on[4] = {0.9f, 0.8f, 0.7f, 0.6f}, off[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(surface_.onColour()[i], on[i]);
        EXPECT_FLOAT_EQ(surface_.offColour()[i], off[i]);
    }
}

TEST_F(ControlSurfaceTest, CollectTakesTrackViewThenControlThenSwitcherThenTempo)
{
    loaded(kAllPanels);
    fake(PanelKind::Switcher).send(0, 8, 3);
    fake(PanelKind::Bpm).send(15, 24, 127);
    fake(PanelKind::Control).send(3, 102, 2);
    fake(PanelKind::TrackView).send(0, 7, 1);
    fake(PanelKind::Terminal).send(0, 1, 4);
    // The Terminal's event is never collected. Each packed status is 0xB0 plus the channel, so
    // channel 3 becomes 0xB3 and channel 15 becomes 0xBF.
    EXPECT_EQ(collect(surface_), (std::vector<int32_t>{moruPackMidi(0xB0, 7, 1), moruPackMidi(0xB3, 102, 2),
                                                       moruPackMidi(0xB0, 8, 3), moruPackMidi(0xBF, 24, 127)}));
}

// Another control source may have filled part of the frame list already.
TEST_F(ControlSurfaceTest, CollectAppendsToTheFrameWhileItHasRoom)
{
    loaded(kAllPanels);
    for (int i = 0; i < 3; ++i) fake(PanelKind::TrackView).send(1, 7, i);
    std::vector<int32_t> items(MORU_MAX_EVENTS, moruPackMidi(0x90, 1, 1));
    // Two free places and three queued events: values 0 and 1 fill the list, value 2 is dropped
    // and the earlier items stay as they were.
    MidiEventList list{MORU_MAX_EVENTS - 2, items.data()};
    surface_.collectEvents(list);
    EXPECT_EQ(list.count, MORU_MAX_EVENTS);
    EXPECT_EQ(items[MORU_MAX_EVENTS - 3], moruPackMidi(0x90, 1, 1));
    EXPECT_EQ(items[MORU_MAX_EVENTS - 2], moruPackMidi(0xB1, 7, 0));
    EXPECT_EQ(items[MORU_MAX_EVENTS - 1], moruPackMidi(0xB1, 7, 1));
}

TEST_F(ControlSurfaceTest, CollectKeepsAtMost1024)
{
    loaded(kAllPanels);
    for (int i = 0; i < 1000; ++i) fake(PanelKind::TrackView).send(1, 7, i & 0x7F);
    for (int i = 0; i < 1000; ++i) fake(PanelKind::Control).send(2, 102, i & 0x7F);
    const std::vector<int32_t> items = collect(surface_);
    ASSERT_EQ(items.size(), 1024u);
    // The 1000 TrackView events come first, and the Control events fill only the last 24 places,
    // values 0 to 23.
    EXPECT_EQ(items[999], moruPackMidi(0xB1, 7, 999 & 0x7F));
    EXPECT_EQ(items[1000], moruPackMidi(0xB2, 102, 0));
    EXPECT_EQ(items[1023], moruPackMidi(0xB2, 102, 23));
}

TEST_F(ControlSurfaceTest, CollectCopiesTheSelectedTrackToTheControlPanel)
{
    loaded(kAllPanels);
    fake(PanelKind::TrackView).selected = 9;
    // Collecting copies the TrackView's selected track into the surface, and the next draw hands
    // it to the Control panel.
    collect(surface_);
    EXPECT_EQ(surface_.selectedTrack(), 9);
    surface_.draw();
    EXPECT_EQ(fake(PanelKind::Control).selected, 9);
}

TEST_F(ControlSurfaceTest, ReceivedEventsReachEveryPanelOnceInDrawOrder)
{
    loaded(kAllPanels);
    const int32_t routed[3] = {moruPackMidi(0xB2, 7, 100), moruPackMidi(0xB9, 8, 64), moruPackMidi(0x90, 60, 1)};
    const MidiEventList frame{3, const_cast<int32_t *>(routed)};
    surface_.receiveEvents(frame);
    surface_.draw();
    // The three events are held until the next draw, and every panel gets the same three. The draw
    // then empties the store, so a second draw passes 0.
    EXPECT_EQ(callLog, (std::vector<std::string>{"0 draw 3", "1 draw 3", "2 draw 3", "3 draw 3", "4 draw 3"}));
    EXPECT_EQ(fake(PanelKind::Switcher).seen, std::vector<int32_t>(routed, routed + 3));
    EXPECT_EQ(surface_.eventCount(), 0);
    callLog.clear();
    surface_.draw();
    EXPECT_EQ(callLog.front(), "0 draw 0");
}

TEST_F(ControlSurfaceTest, ReceiveKeepsTheFirst1024)
{
    loaded(kAllPanels);
    std::vector<int32_t> many(1500);
    for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<int32_t>(i);
    surface_.receiveEvents(MidiEventList{1500, many.data()});
    EXPECT_EQ(surface_.eventCount(), 1024);
    surface_.draw();
    EXPECT_EQ(fake(PanelKind::TrackView).seen, std::vector<int32_t>(many.begin(), many.begin() + 1024));
}

TEST_F(ControlSurfaceTest, BothPanelsUnderAnOverlappingPointHearIt)
{
    loaded(kAllPanels);
    surface_.mouse(0, 0, 550, 200);
    surface_.motion(550, 201);
    // The fakes ignore their rectangles. Both the press and the motion go to kinds 0 to 3 in order
    // and never to the terminal.
    EXPECT_EQ(callLog, (std::vector<std::string>{"0 mouse 550 200", "1 mouse 550 200", "2 mouse 550 200",
                                                 "3 mouse 550 200", "0 motion", "1 motion", "2 motion",
                                                 "3 motion"}));
}

TEST_F(ControlSurfaceTest, KeysAreIgnored)
{
    loaded(kAllPanels);
    surface_.key('a', 550, 200);
    surface_.key(27, 10, 10);
    EXPECT_TRUE(callLog.empty());
    EXPECT_TRUE(collect(surface_).empty());
}

TEST(PackMessage, StatusChannelAndDataBytes)
{
    // The status goes in the low byte, OR'd with the channel, then the first and second data
    // bytes: 0xB0 | 3 = 0xB3, 102 = 0x66, 63 = 0x3F. Excess bits are dropped: 0x1B0 becomes B0,
    // channel 0x13 becomes 3, 0x107 becomes 07 and 0x17F becomes 7F.
    EXPECT_EQ(packMessage(0xB0, 3, 102, 63), 0x3F66B3);
    EXPECT_EQ(packMessage(0x1B0, 0x13, 0x107, 0x17F), 0x7F07B3);
}

}  // namespace
}  // namespace morux

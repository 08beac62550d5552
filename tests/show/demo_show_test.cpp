// The bundled demo show: every line parses, times run in order over about two
// minutes, and it plays every effect, movies and pictures, both buses and the
// feedback picture, and every effect of the frei0r and shader banks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "midi_text_format.h"
#include "moruControllers.h"
#include "moruMidiEvents.h"
#include "staged_effect_slots.h"

namespace {

// Every slot the staged bank fills, whatever the effect's kind.
std::set<int> stagedEffectSlots()
{
    std::set<int> slots;
    for (const auto &[name, slot] : morux::stagedEffectSlots(MORUX_STAGE)) slots.insert(slot);
    return slots;
}

morux::MidiScript loadShow()
{
    std::ifstream file(MORUX_DEMO_SHOW);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << MORUX_DEMO_SHOW;
    return morux::parseMidiScript(text.data(), text.size());
}

TEST(DemoShow, EveryLineParsesAndTimesRunInOrder)
{
    const morux::MidiScript show = loadShow();
    EXPECT_TRUE(show.malformedLines.empty()) << "first malformed line " << show.malformedLines.front();
    ASSERT_FALSE(show.messages.empty());
    for (size_t i = 1; i < show.messages.size(); ++i)
        ASSERT_LE(show.messages[i - 1].seconds, show.messages[i].seconds) << "message " << i;
    EXPECT_GE(show.messages.back().seconds, 110.0);
    EXPECT_LE(show.messages.back().seconds, 130.0);
}

TEST(DemoShow, PlaysEveryEffectBothBusesMoviesAndFeedback)
{
    std::set<int> effects, textures, sides, tracksUp;
    for (const auto &timed : loadShow().messages) {
        const int32_t m = timed.message;
        if ((moruMidiStatus(m) & 0xF0) != 0xB0) continue;
        const int channel = moruMidiStatus(m) & 0x0F;
        switch (moruMidiData1(m)) {
        case MORU_CC_EFFECT: effects.insert(moruMidiData2(m)); break;
        case MORU_CC_TEXTURE: textures.insert(moruMidiData2(m)); break;
        case MORU_CC_SIDE: sides.insert(moruMidiData2(m)); break;
        case MORU_CC_VOLUME:
            if (moruMidiData2(m) > 0) tracksUp.insert(channel);
            break;
        default: break;
        }
    }
    const std::set<int> staged = stagedEffectSlots();
    EXPECT_FALSE(staged.empty());
    EXPECT_EQ(effects, staged);
    EXPECT_TRUE(textures.count(0)) << "the feedback picture";
    EXPECT_TRUE(textures.count(8) && textures.count(32)) << "movies of sub-banks 01 and 04";
    EXPECT_TRUE(sides.count(0) && sides.count(127));
    EXPECT_EQ(tracksUp.size(), 16u);
}

// The mixing controls: a blend mode other than alpha over, beat-locked fades
// of a track's volume and of the crossfade, and a cut on the beat.
TEST(DemoShow, UsesBlendModesAndBeatLockedTransitions)
{
    std::set<int> blendValues, used;
    for (const auto &timed : loadShow().messages) {
        const int32_t m = timed.message;
        if ((moruMidiStatus(m) & 0xF0) != 0xB0) continue;
        used.insert(moruMidiData1(m));
        if (moruMidiData1(m) == MORU_CC_BLEND_MODE) blendValues.insert(moruMidiData2(m));
    }
    EXPECT_TRUE(std::any_of(blendValues.begin(), blendValues.end(), [](int v) { return v >= 26; }));
    EXPECT_TRUE(blendValues.count(0)) << "a track set back to alpha over";
    EXPECT_TRUE(used.count(MORU_CC_FADE_VOLUME));
    EXPECT_TRUE(used.count(MORU_CC_FADE_CROSSFADE));
    EXPECT_TRUE(used.count(MORU_CC_TEXTURE_ON_BEAT));
}

}  // namespace

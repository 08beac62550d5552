/*
 * Tests ScriptPlayer. load takes (seconds, message) pairs. Each takeDue(now, out, capacity) copies
 * every message whose time is at most now and that was not yet delivered, up to capacity, and
 * returns how many it copied.
 */
#include "script_player.h"

#include <gtest/gtest.h>

namespace morux {
namespace {

TEST(ScriptPlayer, DeliversEachMessageOnceWhenItsTimeHasCome)
{
    ScriptPlayer player;
    player.load({{0.0, 1}, {0.0, 2}, {0.5, 3}, {2.0, 4}});
    int32_t out[8];
    ASSERT_EQ(player.takeDue(0.0, out, 8), 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(player.takeDue(0.49, out, 8), 0);
    ASSERT_EQ(player.takeDue(1.0, out, 8), 1);
    EXPECT_EQ(out[0], 3);
    ASSERT_EQ(player.takeDue(100.0, out, 8), 1);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(player.takeDue(200.0, out, 8), 0);
}

TEST(ScriptPlayer, KeepsWhatDoesNotFitForTheNextCall)
{
    ScriptPlayer player;
    player.load({{0.0, 1}, {0.1, 2}, {0.2, 3}});
    int32_t out[2];
    // Three messages are due but only two fit. The third stays queued, as remaining shows, and
    // comes out at the next call.
    ASSERT_EQ(player.takeDue(1.0, out, 2), 2);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(player.remaining(), 1u);
    ASSERT_EQ(player.takeDue(1.0, out, 2), 1);
    EXPECT_EQ(out[0], 3);
}

}  // namespace
}  // namespace morux

/*
 * Tests InputQueue, a bounded queue of packed MIDI messages. Pushes go in, and drain copies out at
 * most the given room in arrival order, keeping the rest for later drains. Messages refused at the
 * bound are counted by takeDropped, and byte messages that cannot be packed are counted by
 * takeSkipped; both counters reset when read. The last test has two threads pushing while the test
 * thread drains, and it checks that nothing is lost without being counted.
 */
#include "input_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "moruMidiEvents.h"

namespace morux {
namespace {

TEST(InputQueue, HandsOutAtMostRoomPerDrainAndKeepsTheRestInOrder)
{
    // A bound of 4096 leaves room for all 1500 pushes. The first drain fills the whole frame with
    // values 0 to 1023, so MORU_MAX_EVENTS is 1024 here. The second drain gets the remaining 1500
    // - 1024 = 476.
    InputQueue queue(4096);
    for (int32_t i = 0; i < 1500; ++i) ASSERT_TRUE(queue.push(i));
    std::vector<int32_t> frame(MORU_MAX_EVENTS);
    ASSERT_EQ(queue.drain(frame.data(), MORU_MAX_EVENTS), MORU_MAX_EVENTS);
    EXPECT_EQ(frame.front(), 0);
    EXPECT_EQ(frame.back(), 1023);
    ASSERT_EQ(queue.drain(frame.data(), MORU_MAX_EVENTS), 476);
    EXPECT_EQ(frame[0], 1024);
    EXPECT_EQ(frame[475], 1499);
    // An empty queue drains 0 and leaves the frame untouched.
    EXPECT_EQ(queue.drain(frame.data(), MORU_MAX_EVENTS), 0);
    EXPECT_EQ(queue.takeDropped(), 0u);
}

TEST(InputQueue, DropsAndCountsPastItsBoundThenAcceptsAgainOnceDrained)
{
    InputQueue queue(8);
    // Eleven pushes into a bound of 8 refuse the last 3, so the return values are not asserted
    // here.
    for (int32_t i = 0; i < 11; ++i) queue.push(i);
    EXPECT_EQ(queue.takeDropped(), 3u);
    // Reading the dropped count resets it to zero.
    EXPECT_EQ(queue.takeDropped(), 0u);
    int32_t out[16];
    ASSERT_EQ(queue.drain(out, 16), 8);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[7], 7);
    // Draining frees the bound again, so a push after the drain is accepted.
    EXPECT_TRUE(queue.push(99));
    ASSERT_EQ(queue.drain(out, 16), 1);
    EXPECT_EQ(out[0], 99);
}

TEST(InputQueue, PacksShortMessagesAndCountsLongOnesApart)
{
    InputQueue queue(8);
    // The 1- and 2-byte messages are packed with zeros for the missing data bytes.
    const unsigned char clock[] = {0xF8};
    const unsigned char programChange[] = {0xC4, 12};
    const unsigned char controlChange[] = {0xB1, 7, 100};
    const unsigned char exclusive[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    queue.pushBytes(clock, 1);
    queue.pushBytes(exclusive, sizeof exclusive);
    queue.pushBytes(programChange, 2);
    // A zero-length push adds nothing and is not counted as skipped: only the 6-byte exclusive
    // message makes takeSkipped 1.
    queue.pushBytes(controlChange, 0);
    queue.pushBytes(controlChange, 3);
    int32_t out[8];
    ASSERT_EQ(queue.drain(out, 8), 3);
    EXPECT_EQ(out[0], moruPackMidi(0xF8, 0, 0));
    EXPECT_EQ(out[1], moruPackMidi(0xC4, 12, 0));
    EXPECT_EQ(out[2], moruPackMidi(0xB1, 7, 100));
    EXPECT_EQ(queue.takeSkipped(), 1u);
    EXPECT_EQ(queue.takeDropped(), 0u);
}

// Two input threads flood the queue while the frame drains it: every message
// is either delivered once, in its thread's order, or counted as dropped.
TEST(InputQueue, SurvivesAFloodFromOtherThreads)
{
    // 400000 pushes against a bound of 16384 will likely overflow, so the test accepts drops and
    // checks only that delivered plus dropped covers every push.
    constexpr int32_t kPerThread = 200000;
    InputQueue queue(16384);
    std::atomic<int> running{2};
    auto flood = [&](int32_t base) {
        for (int32_t i = 0; i < kPerThread; ++i) queue.push(base + i);
        --running;
    };
    std::thread first(flood, 0);
    // The second producer's values are offset by 1 << 24. The top bits then name the producer and
    // the low 24 bits hold its sequence, and 200000 fits in 24 bits.
    std::thread second(flood, 1 << 24);

    std::vector<int32_t> frame(MORU_MAX_EVENTS);
    int32_t lastSeen[2] = {-1, -1};
    uint64_t delivered = 0;
    bool ordered = true;
    for (;;) {
        // The flag is read before draining. An empty drain that follows a read of zero therefore
        // means every push had finished before the drain, and nothing is left.
        const bool producersDone = running.load() == 0;
        const int count = queue.drain(frame.data(), MORU_MAX_EVENTS);
        ASSERT_LE(count, MORU_MAX_EVENTS);
        for (int i = 0; i < count; ++i) {
            const int producer = frame[static_cast<size_t>(i)] >> 24;
            const int32_t sequence = frame[static_cast<size_t>(i)] & 0xFFFFFF;
            // The sequences only need to rise strictly for each producer, since gaps left by
            // dropped messages are allowed.
            ordered = ordered && sequence > lastSeen[producer];
            lastSeen[producer] = sequence;
        }
        delivered += static_cast<uint64_t>(count);
        if (producersDone && count == 0) break;
    }
    first.join();
    second.join();
    EXPECT_TRUE(ordered);
    // Delivered plus dropped equals every push, so no message was duplicated or vanished
    // uncounted.
    EXPECT_EQ(delivered + queue.takeDropped(), 2u * kPerThread);
}

}  // namespace
}  // namespace morux

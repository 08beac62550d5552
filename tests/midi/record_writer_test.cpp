/*
 * Tests RecordWriter. It is opened on a path, takes frames of packed messages stamped in
 * milliseconds through append, and writes them as record lines after its own # header, keeping
 * whatever the file held before. The constructor's number caps how many messages it holds before
 * writing. append returns how many it had to drop, and flush or close put the held lines in the
 * file.
 */
#include "record_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "moruMidiEvents.h"

namespace morux {
namespace {

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string tempPath(const char *name)
{
    // The run's random seed in the name keeps runs with different seeds from sharing a file.
    return ::testing::TempDir() + name + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
}

TEST(RecordWriter, AppendsEveryMessageInOrderAfterWhatTheFileHeld)
{
    const std::string path = tempPath("record_order");
    {
        std::ofstream earlier(path);
        earlier << "# an earlier session\n";
    }
    RecordWriter writer(64);
    ASSERT_TRUE(writer.open(path));
    const int32_t firstFrame[] = {moruPackMidi(0xB0, 52, 3), moruPackMidi(0xB0, 53, 1)};
    const int32_t secondFrame[] = {moruPackMidi(0xB0, 7, 127)};
    // Both frames fit in 64 slots, so nothing is dropped; 16 ms is written as 0.016 and 1033 ms as
    // 1.033.
    EXPECT_EQ(writer.append(16, firstFrame, 2), 0u);
    EXPECT_EQ(writer.append(1033, secondFrame, 1), 0u);
    writer.flush();
    const std::string text = readFile(path);
    const std::string expectedTail = "0.016 b0 52 3\n0.016 b0 53 1\n1.033 b0 7 127\n";
    ASSERT_GE(text.size(), expectedTail.size());
    // The earlier content must stay at the start, followed directly by the writer's own # line, so
    // open appends rather than truncates.
    EXPECT_EQ(text.rfind("# an earlier session\n#", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - expectedTail.size()), expectedTail);
    writer.close();
    std::remove(path.c_str());
}

TEST(RecordWriter, DropsWhatItsBufferCannotHoldAndCountsIt)
{
    const std::string path = tempPath("record_full");
    RecordWriter writer(4);
    ASSERT_TRUE(writer.open(path));
    int32_t frame[10];
    for (int i = 0; i < 10; ++i) frame[i] = moruPackMidi(0x90, i, 1);
    // A capacity of 4 against 10 messages keeps notes 0 to 3 and drops and counts the other six.
    EXPECT_EQ(writer.append(0, frame, 10), 6u);
    writer.close();
    const std::string text = readFile(path);
    EXPECT_NE(text.find("0.000 90 3 1\n"), std::string::npos);
    EXPECT_EQ(text.find("0.000 90 4 1\n"), std::string::npos);
    std::remove(path.c_str());
}

TEST(RecordWriter, RefusesAFileItCannotOpen)
{
    RecordWriter writer(4);
    EXPECT_FALSE(writer.open("/nonexistent-folder/record.txt"));
    const int32_t message = moruPackMidi(0xB0, 7, 1);
    // After a failed open, append neither writes nor counts a drop.
    EXPECT_EQ(writer.append(0, &message, 1), 0u);
}

}  // namespace
}  // namespace morux

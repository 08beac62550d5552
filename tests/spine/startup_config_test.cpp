/*
 * Checks two startup readers. readResourceFolder takes the first word of a file as the resource
 * folder, or returns an error text. parseRunOptions reads --frames, --snapshot and the offline
 * render, output and camera options from argv, passing over unknown flags and filling in defaults.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "resource_config.h"
#include "run_options.h"

namespace {

std::string writeTemp(const std::string &text)
{
    char path[] = "/tmp/morux-res-XXXXXX";
    // mkstemp replaces XXXXXX, creates and opens the file and returns its descriptor. fdopen wraps
    // that descriptor, so the fclose below closes it too; each test removes the file itself.
    const int fd = mkstemp(path);
    std::FILE *file = fdopen(fd, "w");
    std::fputs(text.c_str(), file);
    std::fclose(file);
    return path;
}

TEST(ResourceFolder, FirstTokenOnly)
{
    // Leading spaces are skipped, and the rest of the line and all later lines are ignored.
    const std::string path = writeTemp("  myres   other words\nmore\n");
    const auto found = morux::readResourceFolder(path);
    EXPECT_EQ(found.folder, "myres");
    std::remove(path.c_str());
}

TEST(ResourceFolder, Failures)
{
    const struct {
        const char *what;
        std::string text;
        const char *reason;
    } cases[] = {
        {"empty file", "", "names no resource folder"},
        {"blank file", " \n\t\n", "names no resource folder"},
        {"64 characters", std::string(64, 'r'), "longer than 63"},
    };
    for (const auto &c : cases) {
        const std::string path = writeTemp(c.text);
        const auto found = morux::readResourceFolder(path);
        EXPECT_TRUE(found.folder.empty()) << c.what;
        EXPECT_NE(found.error.find(c.reason), std::string::npos) << c.what << ": " << found.error;
        std::remove(path.c_str());
    }
}

TEST(ResourceFolder, SixtyThreeCharactersAreAccepted)
{
    const std::string path = writeTemp(std::string(63, 'r') + "\n");
    EXPECT_EQ(morux::readResourceFolder(path).folder, std::string(63, 'r'));
    std::remove(path.c_str());
}

TEST(ResourceFolder, MissingFileSaysWhy)
{
    const auto found = morux::readResourceFolder("/nonexistent/resource.txt");
    EXPECT_TRUE(found.folder.empty());
    // The error carries the system's own text for a missing file.
    EXPECT_NE(found.error.find("No such file"), std::string::npos) << found.error;
}

TEST(RunOptions, FramesAndSnapshot)
{
    // -other is passed over rather than refused, while --frames and --snapshot each consume the
    // argument after them.
    const char *argv[] = {"morux", "--frames", "10", "-other", "--snapshot", "s.png"};
    const auto o = morux::parseRunOptions(6, const_cast<char **>(argv));
    EXPECT_TRUE(o.error.empty());
    EXPECT_EQ(o.frames, 10);
    EXPECT_EQ(o.snapshot, "s.png");
}

TEST(RunOptions, MalformedValuesAreRefused)
{
    // --frames needs a whole number above zero with nothing after it, so "ten", "0", "-3" and "5x"
    // are all refused.
    const char *bad[][2] = {{"--frames", "ten"}, {"--frames", "0"}, {"--frames", "-3"}, {"--frames", "5x"}};
    for (auto &pair : bad) {
        const char *argv[] = {"morux", pair[0], pair[1]};
        EXPECT_FALSE(morux::parseRunOptions(3, const_cast<char **>(argv)).error.empty()) << pair[1];
    }
    const char *missing[] = {"morux", "--snapshot"};
    // --snapshot as the last argument has no value to take.
    EXPECT_FALSE(morux::parseRunOptions(2, const_cast<char **>(missing)).error.empty());
}

}  // namespace

TEST(RunOptions, OfflineRenderAndCamera)
{
    const char *argv[] = {"morux", "--render", "show.txt", "--fps", "30", "--size", "3840x2160", "--out",
                          "o.mkv", "--duration", "2.5", "--codec", "ffv1", "--v4l2", "/dev/video7"};
    const auto o = morux::parseRunOptions(15, const_cast<char **>(argv));
    EXPECT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(o.renderScript, "show.txt");
    EXPECT_EQ(o.renderFps, 30);
    EXPECT_EQ(o.renderWidth, 3840);
    EXPECT_EQ(o.renderHeight, 2160);
    EXPECT_EQ(o.renderOut, "o.mkv");
    EXPECT_DOUBLE_EQ(o.renderDuration, 2.5);
    EXPECT_EQ(o.outputCodec, "ffv1");
    EXPECT_EQ(o.v4l2Device, "/dev/video7");

    const char *defaults[] = {"morux", "--render", "show.txt"};
    const auto d = morux::parseRunOptions(3, const_cast<char **>(defaults));
    EXPECT_EQ(d.renderFps, 60);
    EXPECT_EQ(d.renderWidth, 1920);
    // Without --out, the script name's extension is swapped for .mp4, so show.txt gives show.mp4;
    // duration defaults to 0.
    EXPECT_EQ(d.renderOut, "show.mp4");
    EXPECT_EQ(d.renderDuration, 0.0);
}

TEST(RunOptions, MalformedOutputValuesAreRefused)
{
    // Each refusal must name the offending option. --fps takes only whole numbers above 0. --size
    // wants width x height with nothing after, and 8x8 is refused too. --duration rejects
    // negatives, units and nan.
    const char *bad[][2] = {{"--fps", "0"},       {"--fps", "60.5"},     {"--size", "1920"},
                            {"--size", "8x8"},    {"--size", "100x100x"}, {"--duration", "-1"},
                            {"--duration", "1s"}, {"--duration", "nan"}};
    for (auto &pair : bad) {
        const char *argv[] = {"morux", pair[0], pair[1]};
        const auto o = morux::parseRunOptions(3, const_cast<char **>(argv));
        EXPECT_NE(o.error.find(pair[0]), std::string::npos) << pair[0] << " " << pair[1] << ": " << o.error;
    }
    // Each of these four needs a value, so giving it as the last argument is an error.
    for (const char *name : {"--render", "--out", "--v4l2", "--codec"}) {
        const char *argv[] = {"morux", name};
        EXPECT_FALSE(morux::parseRunOptions(2, const_cast<char **>(argv)).error.empty()) << name;
    }
}

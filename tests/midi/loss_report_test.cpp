/*
 * Tests LossReport, which adds up counts through add and prints them to stderr through
 * reportIfDue, at most once a second by the time it is given. With nothing pending it stays
 * silent. Counts added while it must stay quiet are kept and printed together once a second has
 * passed since the last print.
 */
#include "loss_report.h"

#include <gtest/gtest.h>

#include <string>

namespace morux {
namespace {

using std::chrono::milliseconds;

std::string reportAt(LossReport &report, LossReport::Clock::time_point when)
{
    ::testing::internal::CaptureStderr();
    report.reportIfDue(when);
    return ::testing::internal::GetCapturedStderr();
}

TEST(LossReport, SpeaksAtMostOnceASecondAndCarriesTheCountOver)
{
    LossReport report("dropped, MIDI input queue full");
    const LossReport::Clock::time_point start{};
    EXPECT_EQ(reportAt(report, start), "");
    report.add(5);
    EXPECT_EQ(reportAt(report, start), "midiport: 5 MIDI messages dropped, MIDI input queue full\n");
    report.add(3);
    EXPECT_EQ(reportAt(report, start + milliseconds(400)), "");
    report.add(4);
    EXPECT_EQ(reportAt(report, start + milliseconds(999)), "");
    // The 3 + 4 = 7 held back are printed once 1000 ms have passed since the print at start.
    EXPECT_EQ(reportAt(report, start + milliseconds(1000)), "midiport: 7 MIDI messages dropped, MIDI input queue full\n");
    // Nothing is pending, so it stays silent even when due.
    EXPECT_EQ(reportAt(report, start + milliseconds(5000)), "");
}

}  // namespace
}  // namespace morux

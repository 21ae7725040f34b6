#include "app/debug/frametime_command.h"
#include "app/pacing/display_pacer.h"
#include "app/pacing/frame_pace.h"

#include "app/virtual_frame_source.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

void hold(FramePace& pace, uint64_t frame, double interval, double waited, int32_t line, double since = 0.0)
{
    FramePace::Sample sample;
    sample.frame = frame;
    sample.intervalMs = interval;
    sample.waitedMs = waited;
    sample.displayLine = line;
    sample.sinceStartMs = since;
    pace.keep(sample);
}

TEST(FrametimeCommandTest, ArgumentsChooseTheReply)
{
    FramePace pace(0);
    test::VirtualFrameSource source;
    DisplayPacer pacer{source};
    const DebugHost::Command command = frametimeCommand(pace, pacer, [] { return std::string("REPORT"); });
    EXPECT_EQ(command.name, "frametime");
    hold(pace, 1, 16.0, 10.0, 0);
    const struct {
        const char* arguments;
        std::string reply;
    } cases[] = {
        {"lock off", "frametime lock off\n"},
        {"schedule off", "frametime schedule off (from the next vblank of the modern pacing)\n"},
        {"lock", "frametime: no paced frames yet (a seek or a pause is not counted)\nREPORT"},
        {"Lock on", "frametime: no paced frames yet (a seek or a pause is not counted)\nREPORT"},
        {"log", "frametime log: no paced frames yet\n"},
    };
    std::string reply;
    ASSERT_TRUE(command.handler("clear", &reply));
    EXPECT_EQ(reply, "frametime cleared\n");
    for (const auto& c : cases) {
        ASSERT_TRUE(command.handler(c.arguments, &reply));
        EXPECT_EQ(reply, c.reply) << c.arguments;
    }
    EXPECT_FALSE(pacer.clock().state().lockOn);
    EXPECT_FALSE(pacer.clock().state().preciseWanted);
}

TEST(FrametimeCommandTest, LogCountsReadFromTheFifthCharacter)
{
    FramePace pace(0);
    for (uint64_t f = 0; f < 200; ++f)
        hold(pace, f, 16.7, 8.0, int32_t(f / 2), double(f) * 16.7);
    const struct {
        int64_t n;
        size_t lines;
    } cases[] = {{0, 1}, {-3, 1}, {120, 120}, {5000, 200}};
    for (const auto& c : cases) {
        const std::string log = frametimeLog(pace, c.n);
        EXPECT_EQ(size_t(std::count(log.begin(), log.end(), '\n')), c.lines + 1) << c.n;
    }
    const std::string newest = frametimeLog(pace, 1);
    EXPECT_NE(newest.find("\n199  3323.300  3323.30  16.70  0.00  8.00  0.00  no  99  -1.00\n"), std::string::npos)
        << newest;
    const std::string last2 = frametimeLog(pace, 2);
    EXPECT_NE(last2.find("  99  -1.00  new 33.40 ms\n"), std::string::npos) << last2;
}

TEST(FrametimeCommandTest, SummaryPercentilesAndNewPictures)
{
    FramePace pace(0);
    hold(pace, 1, 17.5, 7.5, 0, 0.0);
    hold(pace, 2, 34.0, 4.0, 0, 34.0);
    EXPECT_EQ(
        frametimeSummary(pace),
        "frametime over 2 paced frames: interval mean 25.75 ms (38.8 a second), p50 34.00, p95 34.00, p99 34.00, "
        "max 34.00; work mean 20.00 ms, p50 30.00, p95 30.00, p99 30.00, max 30.00; 1 late (over 17.5 ms), 0 over "
        "two ticks (34 ms)\nnew pictures: none shown (the display never changed rectangle)\n");
    hold(pace, 3, 16.0, 0.0, 1, 50.0);
    EXPECT_EQ(newPicturesLine(pace), "new pictures: none shown (the display never changed rectangle)\n");
    hold(pace, 4, 16.0, 0.0, 2, 70.0);
    hold(pace, 5, 16.0, 0.0, 3, 80.0);
    EXPECT_EQ(newPicturesLine(pace),
              "new pictures: 2 gaps, mean 15.00 ms, deviation 5.00, least 10.00, p5 10.00, p95 20.00, most 20.00\n");
}

} // namespace
} // namespace qv

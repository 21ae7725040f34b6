#include "app/recordings/perf_record.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

TEST(PerfRecordTest, EmptyStatusAndPaths)
{
    PerfRecord record;
    EXPECT_EQ(record.status(), "perf: 0 records kept (nothing), 0 presents and 0 events since the start; "
                               "no recording open\n");
    EXPECT_EQ(record.close(), "");
    EXPECT_EQ(perfPathFor("build/gputrace_rec_f001234.psxgpu"), "build/gputrace_rec_f001234.psxperf");
    EXPECT_EQ(perfPathFor("build/a.b/trace"), "build/a.b/trace.psxperf");
}

TEST(PerfRecordTest, KeepsTheNewestLinesAndSavesThem)
{
    test::TempFolder folder;
    PerfRecord record;
    for (uint64_t i = 0; i <= PerfRecord::keptLimit; ++i)
        record.writeEvent(i, 1.0, "x");
    EXPECT_EQ(record.keptCount(), PerfRecord::keptLimit);
    std::string reason;
    ASSERT_TRUE(record.save(folder.path("all.psxperf"), reason)) << reason;
    const std::string text = folder.read("all.psxperf");
    EXPECT_TRUE(text.starts_with("quav-perf 1\ne 1 1.000 x\n")) << text.substr(0, 40);
    EXPECT_TRUE(text.ends_with("e 160000 1.000 x\n"));
    EXPECT_FALSE(record.save(folder.path("no/folder/x"), reason));
    EXPECT_EQ(reason, "cannot write " + folder.path("no/folder/x"));
    EXPECT_EQ(record.status(), "perf: 160000 records kept (160000 records), 0 presents and 160001 events since the "
                               "start; no recording open\n");
}

TEST(PerfRecordTest, SpanFromTheOldestTimedLine)
{
    const struct {
        double paceMs;
        double presentMs;
        const char* span;
    } cases[] = {
        {1000.0, 3500.0, "2.5 s"},
        {-1.0, 3500.0, "3 records"},
    };
    for (const auto& c : cases) {
        PerfRecord record;
        record.writeEvent(0, 0.0, "start");
        record.writePace(1, c.paceMs, 0, 0, false, true, 0, 0);
        PresentLine present;
        present.ms = c.presentMs;
        record.writePresent(present);
        EXPECT_EQ(record.keptSpan(), c.span);
    }
}

TEST(PerfRecordTest, FilesReceiveNotesAndKeptLines)
{
    test::TempFolder folder;
    PerfRecord record;
    record.setNote("host", "brenmar");
    record.writePace(7, 100.0, 0.5, 1.25, true, false, 0.1, 16.6667);
    std::string reason;
    ASSERT_TRUE(record.open(folder.path("a.psxperf"), reason)) << reason;
    record.setNote("title", "SLES_000.00");
    record.setNote("host", "brenmar");
    record.setNote("host", "other");
    ASSERT_TRUE(record.open(folder.path("b.psxperf"), reason)) << reason;
    record.writeKindLine('a', 8, 116.5, "sound");
    PresentLine present;
    present.presentCount = 3;
    present.frame = 8;
    present.ms = 117.0;
    present.kind = PresentKind::world;
    present.interval = 1;
    present.targetMs = 16.6667;
    present.presentMs = 0.25;
    present.gpuMs = 2.5;
    record.writePresent(present);
    const std::string summary = record.close();
    EXPECT_EQ(summary, "[perf] performance from the last 0.0 s to " + folder.path("b.psxperf"));
    EXPECT_EQ(record.close(), "");
    EXPECT_EQ(record.status().substr(record.status().find(';')), "; no recording open\n");

    EXPECT_EQ(folder.read("a.psxperf"), "quav-perf 1\n# host brenmar\nv 7 100.000 0.500 1.250 1 0 0.1000 16.6667\n"
                                        "# title SLES_000.00\ne 7 100.000 host other\n");
    EXPECT_EQ(folder.read("b.psxperf"), "quav-perf 1\n# host other\n# title SLES_000.00\n"
                                        "v 7 100.000 0.500 1.250 1 0 0.1000 16.6667\ne 7 100.000 host other\n"
                                        "a 8 116.500 sound\np 3 8 117.000 w 1 16.6667 0.000 0.250 2.500 0\n");
}

TEST(PerfRecordTest, HostWorkEventFromThreeMilliseconds)
{
    const struct {
        VblankTimes times;
        const char* event;
    } cases[] = {
        {{true, 1.0, 0.9, 1.0, -1.0, 0.0}, nullptr},
        {{true, 1.0, 1.0, 1.0, -1.0, 0.0},
         "the vblank's host work 3.0 ms: the window's messages 1.0, the sound 1.0, the advanced stage and the disc "
         "1.0, the game's frame built 0.0"},
        {{true, 0.5, 0.0, 2.5, 0.0, -1.0, -1.0, 4, 9.0, {0.25, -1.0, 2.0, -1.0}},
         "the vblank's host work 3.0 ms: the window's messages 0.5, the sound 0.0, the advanced stage and the disc 2.5 "
         "(the stage folder's read 0.2, the settings applied 2.0), the world's step 0.0"},
    };
    for (const auto& c : cases) {
        test::TempFolder folder;
        PerfRecord record;
        record.writeHostWork(c.times);
        std::string reason;
        ASSERT_TRUE(record.save(folder.path("t.psxperf"), reason));
        const std::string text = folder.read("t.psxperf");
        EXPECT_TRUE(text.starts_with("quav-perf 1\nt ")) << text;
        const size_t event = text.find("\ne ");
        if (!c.event) {
            EXPECT_EQ(event, std::string::npos) << text;
            continue;
        }
        ASSERT_NE(event, std::string::npos) << text;
        const std::string line = text.substr(event + 1);
        EXPECT_EQ(line.substr(line.find("the vblank")), std::string(c.event) + "\n");
    }
}

} // namespace
} // namespace qv
